// The rules of Twinfold Solitaire as the table enforces them. Moves use the
// desktop program's five integers (fromStock, fromSide, fromRow, toSide,
// toRow): a pile is (side, row), free cell k is (k, -1), the stock (-1, -1).

export const KING = 13;

export function pileIndex(side, row) {
  return row * 2 + side;
}

export function clonePosition(pos) {
  return {
    piles: pos.piles.map((p) => p.map((c) => ({ ...c }))),
    cells: pos.cells.map((c) => ({ ...c })),
    stock: pos.stock.map((c) => ({ ...c })),
    meter: pos.meter,
  };
}

function top(cards) {
  if (cards.length === 0) throw new RangeError('no card on an empty pile or stock');
  return cards[cards.length - 1];
}

function fits(target, card) {
  return target.rank === 0 || target.rank + card.rank === 13;
}

function advance(pos) {
  pos.meter = pos.meter + 1 >= 4 ? 0 : pos.meter + 1;
}

function emptyCell(cell) {
  cell.rank = 0;
  cell.suit = 0;
  cell.selected = false;
}

function fillCell(cell, card) {
  cell.rank = card.rank;
  cell.suit = card.suit;
  cell.selected = card.selected;
}

// Changes pos in place; a move whose pairing condition fails changes nothing.
// cellPair (both free cells pair with each other) is the table's one move
// beyond the five-integer shapes.
export function applyMove(pos, move) {
  if (move.cellPair) {
    const [a, b] = pos.cells;
    if (a.rank !== 0 && b.rank !== 0 && a.rank + b.rank === 13) {
      emptyCell(a);
      emptyCell(b);
      advance(pos);
    }
    return;
  }
  const { fromStock, fromSide, fromRow, toSide, toRow } = move;
  if (fromStock) {
    const card = top(pos.stock);
    if (toSide === -1 && toRow === -1) {
      pos.stock.pop();
      if (card.rank === KING) pos.meter = 0;
    } else if (toRow === -1) {
      const cell = pos.cells[toSide];
      if (cell.rank === 0) {
        fillCell(cell, card);
        pos.stock.pop();
      } else if (cell.rank + card.rank === 13) {
        emptyCell(cell);
        pos.stock.pop();
        advance(pos);
      }
    } else {
      const pile = pos.piles[pileIndex(toSide, toRow)];
      if (pile.length > 0 && fits(top(pile), card)) {
        pile.pop();
        pos.stock.pop();
        advance(pos);
      }
    }
    return;
  }
  if (fromRow === -1) {
    const cell = pos.cells[fromSide];
    const pile = pos.piles[pileIndex(toSide, toRow)];
    if (pile.length === 0) {
      pile.push({ rank: cell.rank, suit: cell.suit, selected: cell.selected });
      emptyCell(cell);
      advance(pos);
    } else if (fits(top(pile), cell)) {
      pile.pop();
      emptyCell(cell);
      advance(pos);
    }
    return;
  }
  const source = pos.piles[pileIndex(fromSide, fromRow)];
  if (fromSide === toSide && fromRow === toRow) {
    if (source.length > 0) source.pop();
    pos.meter = 0;
    return;
  }
  const card = top(source);
  if (toRow === -1) {
    const cell = pos.cells[toSide];
    if (cell.rank === 0) {
      fillCell(cell, card);
      source.pop();
    } else if (fits(cell, card)) {
      emptyCell(cell);
      source.pop();
      advance(pos);
    }
    return;
  }
  const target = pos.piles[pileIndex(toSide, toRow)];
  if (target.length === 0) {
    target.push({ ...card });
    source.pop();
  } else if (fits(top(target), card)) {
    target.pop();
    source.pop();
    if (fromRow === toRow) pos.meter = 0;
    else advance(pos);
  }
}

// A place on the table: { kind: 'pile', side, row }, { kind: 'cell', k } or
// { kind: 'stock' }.
export function exposedCard(pos, place) {
  if (place.kind === 'pile') {
    const pile = pos.piles[pileIndex(place.side, place.row)];
    return pile.length ? pile[pile.length - 1] : null;
  }
  if (place.kind === 'stock') return pos.stock.length ? pos.stock[pos.stock.length - 1] : null;
  const cell = pos.cells[place.k];
  return cell.available && cell.rank !== 0 ? cell : null;
}

export function samePlace(a, b) {
  if (!a || !b || a.kind !== b.kind) return false;
  if (a.kind === 'pile') return a.side === b.side && a.row === b.row;
  if (a.kind === 'cell') return a.k === b.k;
  return true;
}

export function findSelected(pos) {
  for (let row = 0; row < 4; row++) {
    for (let side = 0; side < 2; side++) {
      const place = { kind: 'pile', side, row };
      if (exposedCard(pos, place)?.selected) return place;
    }
  }
  if (exposedCard(pos, { kind: 'stock' })?.selected) return { kind: 'stock' };
  for (let k = 0; k < 2; k++) if (exposedCard(pos, { kind: 'cell', k })?.selected) return { kind: 'cell', k };
  return null;
}

export function clearSelection(pos) {
  for (const pile of pos.piles) for (const c of pile) c.selected = false;
  for (const c of pos.stock) c.selected = false;
  for (const c of pos.cells) c.selected = false;
}

function placeCoords(place) {
  if (place.kind === 'pile') return [place.side, place.row];
  if (place.kind === 'cell') return [place.k, -1];
  return [-1, -1];
}

// The move that pairs the exposed cards of two places (in either order of
// selection), or null when they do not pair or cannot pair.
export function pairMove(pos, a, b) {
  const ca = exposedCard(pos, a);
  const cb = exposedCard(pos, b);
  if (!ca || !cb || samePlace(a, b) || ca.rank + cb.rank !== 13) return null;
  if (a.kind === 'cell' && b.kind === 'cell') return { cellPair: true };
  // The stock top is always the card that moves, whichever was pressed first.
  if (b.kind === 'stock') [a, b] = [b, a];
  const [fromSide, fromRow] = placeCoords(a);
  const [toSide, toRow] = placeCoords(b);
  return { fromStock: a.kind === 'stock' ? 1 : 0, fromSide, fromRow, toSide, toRow };
}

// The move of the selected card onto an empty place, or null when it may not go
// there: pile tops and the stock top park in an empty free cell, pile tops and
// free-cell cards go onto an empty pile.
export function placeMove(pos, from, to) {
  if (!exposedCard(pos, from) || exposedCard(pos, to)) return null;
  if (to.kind === 'cell') {
    if (!pos.cells[to.k].available || from.kind === 'cell') return null;
    if (from.kind === 'stock') return { fromStock: 1, fromSide: -1, fromRow: -1, toSide: to.k, toRow: -1 };
    return { fromStock: 0, fromSide: from.side, fromRow: from.row, toSide: to.k, toRow: -1 };
  }
  if (to.kind !== 'pile' || from.kind === 'stock') return null;
  const [fromSide, fromRow] = placeCoords(from);
  return { fromStock: 0, fromSide, fromRow, toSide: to.side, toRow: to.row };
}

export function kingMove(pos, place) {
  const card = exposedCard(pos, place);
  if (!card || card.rank !== KING || place.kind === 'cell') return null;
  if (place.kind === 'stock') return { fromStock: 1, fromSide: -1, fromRow: -1, toSide: -1, toRow: -1 };
  return { fromStock: 0, fromSide: place.side, fromRow: place.row, toSide: place.side, toRow: place.row };
}

// Every place a card can be pressed on: the piles in element order, the two cells, the stock.
export const PLACES = [
  ...[0, 1, 2, 3].flatMap((row) => [0, 1].map((side) => ({ kind: 'pile', side, row }))),
  { kind: 'cell', k: 0 },
  { kind: 'cell', k: 1 },
  { kind: 'stock' },
];

// Every move a player can make now: Kings, pairs, parking and moves onto empty piles.
export function legalMoves(pos) {
  const moves = [];
  for (const a of PLACES) {
    const k = kingMove(pos, a);
    if (k) moves.push(k);
    for (const b of PLACES) {
      const m = pairMove(pos, a, b) ?? placeMove(pos, a, b);
      if (m) moves.push(m);
    }
  }
  return moves;
}

export function countCards(pos) {
  let n = pos.stock.length;
  for (const p of pos.piles) n += p.length;
  for (const c of pos.cells) if (c.rank !== 0) n++;
  return n;
}

export function isCleared(pos) {
  return countCards(pos) === 0;
}

// The search below works on ranks alone: piles as arrays of ranks, the
// available free cells as ranks (0 = empty) and the stock as its length, since
// only its top can leave it.
function canRemoveNow(state, stock) {
  const ranks = [];
  for (const p of state.piles) if (p.length) ranks.push(p[p.length - 1]);
  if (state.stockLength) ranks.push(stock[state.stockLength - 1]);
  if (ranks.includes(KING)) return true;
  for (const r of state.cells) if (r) ranks.push(r);
  const seen = new Set();
  for (const r of ranks) {
    if (seen.has(13 - r)) return true;
    seen.add(r);
  }
  return false;
}

// Pile order and which free cell holds a card do not change what can still be
// removed, so positions that differ only in those count as one.
function canonicalKey(state) {
  const piles = state.piles.map((p) => p.join(',')).sort();
  return `${piles.join('/')}|${[...state.cells].sort().join(',')}|${state.stockLength}`;
}

function rearrangements(state, stock) {
  const out = [];
  const park = state.cells.indexOf(0);
  const empty = state.piles.findIndex((p) => p.length === 0);
  const derive = (change) => {
    const next = { piles: state.piles.slice(), cells: state.cells.slice(), stockLength: state.stockLength };
    change(next);
    out.push(next);
  };
  state.piles.forEach((pile, i) => {
    if (!pile.length) return;
    const top = pile[pile.length - 1];
    if (park >= 0) {
      derive((n) => {
        n.piles[i] = pile.slice(0, -1);
        n.cells[park] = top;
      });
    }
    if (empty >= 0 && pile.length > 1) {
      derive((n) => {
        n.piles[i] = pile.slice(0, -1);
        n.piles[empty] = [top];
      });
    }
  });
  if (state.stockLength && park >= 0) {
    derive((n) => {
      n.stockLength--;
      n.cells[park] = stock[state.stockLength - 1];
    });
  }
  state.cells.forEach((rank, k) => {
    if (rank && empty >= 0) {
      derive((n) => {
        n.piles[empty] = [rank];
        n.cells[k] = 0;
      });
    }
  });
  return out;
}

// True while some sequence of moves can still remove a card: the search walks
// every way of parking cards and moving them onto empty piles. The limit only
// guards against a pathological position; reaching it counts as "can still".
export function canStillRemove(pos, limit = 50000) {
  const stock = pos.stock.map((c) => c.rank);
  const start = {
    piles: pos.piles.map((p) => p.map((c) => c.rank)),
    cells: pos.cells.filter((c) => c.available).map((c) => c.rank),
    stockLength: stock.length,
  };
  const seen = new Set([canonicalKey(start)]);
  const queue = [start];
  for (let at = 0; at < queue.length; at++) {
    const state = queue[at];
    if (canRemoveNow(state, stock)) return true;
    for (const next of rearrangements(state, stock)) {
      const key = canonicalKey(next);
      if (seen.has(key)) continue;
      if (seen.size >= limit) return true;
      seen.add(key);
      queue.push(next);
    }
  }
  return false;
}
