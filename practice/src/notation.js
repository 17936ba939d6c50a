// The one-line position notation shared with the desktop program:
//   P0/P1/.../P7 C0C1 STOCK METER
// Piles in element order (row * 2 + side), each from the card farthest from
// the middle to the top; cell 0 (right) before cell 1 (left).

const RANKS = 'A23456789TJQK';

export function rankChar(rank) {
  return RANKS[rank - 1];
}

function cardsText(cards) {
  if (cards.length === 0) return '-';
  return cards.map((c) => rankChar(c.rank) + (c.selected ? '*' : '')).join('');
}

function cellText(cell) {
  if (!cell.available) return 'x';
  if (cell.rank === 0) return '.';
  return rankChar(cell.rank) + (cell.selected ? '*' : '');
}

export function formatPosition(pos) {
  return [
    pos.piles.map(cardsText).join('/'),
    cellText(pos.cells[0]) + cellText(pos.cells[1]),
    cardsText(pos.stock),
    String(pos.meter),
  ].join(' ');
}

export class NotationError extends Error {}

// Cards parsed from text get suits by order of appearance so that the
// pictures still show four suits of each rank.
function parseCards(text, what, column, suits) {
  const cards = [];
  if (text === '-') return cards;
  if (text === '') throw new NotationError(`${what} at column ${column} is empty (write - for none)`);
  for (let i = 0; i < text.length; i++) {
    const rank = RANKS.indexOf(text[i]) + 1;
    if (rank === 0) {
      throw new NotationError(`${what}: '${text[i]}' at column ${column + i} is not a rank (A23456789TJQK)`);
    }
    const card = { rank, suit: suits[rank]++ % 4, selected: false };
    if (text[i + 1] === '*') {
      card.selected = true;
      i++;
    }
    cards.push(card);
  }
  return cards;
}

export function parsePosition(text) {
  if (typeof text !== 'string') throw new NotationError('position is not text');
  const fields = text.split(' ');
  if (fields.length !== 4 || fields.some((f) => f === '')) {
    throw new NotationError(`expected 4 fields separated by single spaces (piles, cells, stock, meter), found ${fields.length}`);
  }
  const [pilesText, cellsText, stockText, meterText] = fields;
  const suits = new Array(14).fill(0);
  const pileTexts = pilesText.split('/');
  if (pileTexts.length !== 8) {
    throw new NotationError(`expected 8 piles separated by /, found ${pileTexts.length}`);
  }
  let column = 1;
  const piles = pileTexts.map((p, i) => {
    const cards = parseCards(p, `pile ${i}`, column, suits);
    column += p.length + 1;
    return cards;
  });
  const cellColumn = pilesText.length + 2;
  const cells = [];
  let i = 0;
  for (let k = 0; k < 2; k++) {
    const ch = cellsText[i];
    const where = `cell ${k} at column ${cellColumn + i}`;
    if (ch === undefined) throw new NotationError(`${where} is missing`);
    i++;
    if (ch === 'x') cells.push({ rank: 0, suit: 0, selected: false, available: false });
    else if (ch === '.') cells.push({ rank: 0, suit: 0, selected: false, available: true });
    else {
      const rank = RANKS.indexOf(ch) + 1;
      if (rank === 0) throw new NotationError(`${where}: '${ch}' is not a rank, . or x`);
      const selected = cellsText[i] === '*';
      if (selected) i++;
      cells.push({ rank, suit: suits[rank]++ % 4, selected, available: true });
    }
  }
  if (i !== cellsText.length) {
    throw new NotationError(`cells at column ${cellColumn}: unexpected '${cellsText.slice(i)}' after two cells`);
  }
  const stock = parseCards(stockText, 'stock', cellColumn + cellsText.length + 1, suits);
  if (!/^[0-3]$/.test(meterText)) {
    throw new NotationError(`meter '${meterText}' at column ${text.length - meterText.length + 1} is not a digit 0..3`);
  }
  return { piles, cells, stock, meter: Number(meterText) };
}
