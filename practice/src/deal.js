// The seeded deal shared with the desktop program: the same seed gives the
// same position here and in the core library.

export function mulberry32(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let z = state;
    z = Math.imul(z ^ (z >>> 15), z | 1);
    z ^= z + Math.imul(z ^ (z >>> 7), z | 61);
    return (z ^ (z >>> 14)) >>> 0;
  };
}

export const PILE_SIZES = [6, 5, 5, 5, 5, 5, 5, 6];

// Suits only colour the pictures; the game itself looks at ranks alone.
export function shuffledDeck(seed) {
  const deck = [];
  for (let suit = 0; suit < 4; suit++) {
    for (let rank = 1; rank <= 13; rank++) deck.push({ rank, suit });
  }
  const next = mulberry32(seed);
  for (let i = 51; i >= 1; i--) {
    const j = Math.floor((next() / 4294967296) * (i + 1));
    const t = deck[i];
    deck[i] = deck[j];
    deck[j] = t;
  }
  return deck;
}

// cells: how many free cells the game has (2, 1 or 0); with one, the left
// cell (cell 1) is the absent one.
export function deal(seed, cells = 2) {
  const deck = shuffledDeck(seed);
  let at = 0;
  const take = () => ({ ...deck[at++], selected: false });
  const piles = PILE_SIZES.map((size) => Array.from({ length: size }, take));
  const stock = Array.from({ length: 52 - at }, take);
  return {
    piles,
    cells: [0, 1].map((k) => ({ rank: 0, suit: 0, selected: false, available: k < cells })),
    stock,
    meter: 0,
  };
}
