// The game's flow: start screen, dealing, the table, prompts, pop-ups and the
// end of a game. It knows nothing of the page: presses come in as game-area
// points and the time from an injected clock, so tests can drive it.

import { deal } from './deal.js';
import { formatPosition } from './notation.js';
import { BOARD_DX, POPUP_SCREENS, screenButtonAt, tablePlaceAt } from './layout.js';
import {
  applyMove, canStillRemove, clearSelection, countCards, exposedCard, findSelected, isCleared, kingMove,
  pairMove, placeMove, samePlace,
} from './rules.js';

export const DEAL_MS = 1000;
export const END_DELAY_MS = 800;
// With pop-ups on, one appears after these many moves and every 12 moves more.
export const FIRST_POPUP_MOVE = 4;
export const POPUP_EVERY = 12;

function placeName(place) {
  if (place.kind === 'pile') return `pile (${place.side}, ${place.row})`;
  if (place.kind === 'cell') return `cell ${place.k}`;
  return 'stock';
}

function moveWords(move) {
  if (move.cellPair) return 'pair the two free cells';
  return `move ${move.fromStock} ${move.fromSide} ${move.fromRow} ${move.toSide} ${move.toRow}`;
}

export class Game {
  constructor({ seed = 1, cells = 2, autostart = false, time = 0, popups = false, screen = 0, position = null, now = () => 0 } = {}) {
    this.now = now;
    this.cells = cells;
    this.timeLimit = time;
    this.popups = popups;
    this.log = [];
    this.history = [];
    this.fixedScreen = screen > 0;
    this.newGame(seed, position);
    if (screen > 0) this.screen = screen;
    else if (autostart) this.showTable();
    else this.screen = 13;
    this.recordHistory();
  }

  newGame(seed, position = null) {
    this.seed = seed;
    this.position = position ?? deal(seed, this.cells);
    this.status = 'playing';
    this.moves = 0;
    this.popupCount = 0;
    this.endPending = null;
    this.endText = '';
    this.roundEndsAt = null;
    this.dealingUntil = null;
  }

  showTable() {
    this.screen = 0;
    if (this.timeLimit > 0 && this.roundEndsAt === null) this.roundEndsAt = this.now() + this.timeLimit * 1000;
  }

  startDealing(seed) {
    this.newGame(seed);
    this.screen = 11;
    this.dealingUntil = this.now() + DEAL_MS;
  }

  positionText() {
    return formatPosition(this.position);
  }

  title() {
    return `Twinfold Solitaire | ${this.positionText()} | ${this.status} | moves ${this.moves}`;
  }

  recordHistory() {
    const text = this.positionText();
    if (this.history[this.history.length - 1] !== text) this.history.push(text);
  }

  timeLeft() {
    if (this.timeLimit <= 0) return null;
    if (this.roundEndsAt === null) return this.timeLimit;
    return Math.max(0, Math.ceil((this.roundEndsAt - this.now()) / 1000));
  }

  scene() {
    return {
      screen: this.screen,
      position: this.position,
      moves: this.moves,
      seed: this.seed,
      timeLeft: this.timeLeft(),
      endText: this.endText,
      cardsLeft: countCards(this.position),
    };
  }

  state() {
    return {
      title: this.title(),
      position: this.positionText(),
      status: this.status,
      moves: this.moves,
      screen: this.screen,
      seed: this.seed,
      log: this.log.map((e) => ({ ...e })),
      history: [...this.history],
    };
  }

  // Moves the game on in time: the dealing screen, the end of a game shown
  // after a short look at the final table, and the round clock.
  tick() {
    if (this.fixedScreen) return;
    const t = this.now();
    if (this.screen === 11 && this.dealingUntil !== null && t >= this.dealingUntil) {
      this.dealingUntil = null;
      this.showTable();
    }
    if (this.endPending && t >= this.endPending.at) {
      const { won } = this.endPending;
      this.endPending = null;
      this.screen = won ? 1 : 12;
    }
    if (this.status === 'playing' && this.roundEndsAt !== null && t >= this.roundEndsAt && [0, 3, 4, 5, 6].includes(this.screen)) {
      this.status = 'lost';
      this.endText = 'TIME IS UP';
      this.endPending = null;
      clearSelection(this.position);
      this.screen = 12;
    }
    this.recordHistory();
  }

  // A press at game-area point (x, y); returns what it did.
  press(x, y) {
    this.tick();
    const did = this.screen === 0 ? this.pressTable(x, y) : this.pressScreen(x, y);
    this.log.push({ x: x + BOARD_DX, y, did: did.text, ...(did.move ? { move: did.move } : {}) });
    this.recordHistory();
    return did.text;
  }

  pressScreen(x, y) {
    const button = screenButtonAt(this.screen, x, y);
    if (!button) return { text: 'ignored' };
    this.fixedScreen = false;
    switch (button.action) {
      case 'play':
        this.screen = 11;
        this.dealingUntil = this.now() + DEAL_MS;
        return { text: 'play' };
      case 'cleared-ok':
        this.screen = 12;
        return { text: 'ok' };
      case 'close':
        this.screen = this.status === 'playing' ? 0 : 12;
        if (this.screen === 0) this.showTable();
        return { text: 'close' };
      case 'new-game':
        this.startDealing(this.seed + 1);
        return { text: 'new game' };
      case 'play-again':
        this.startDealing(this.seed + 1);
        return { text: 'play again' };
      default:
        return { text: 'ignored' };
    }
  }

  pressTable(x, y) {
    if (this.status !== 'playing' || this.endPending) return { text: 'ignored' };
    const place = tablePlaceAt(x, y);
    if (!place) return { text: 'ignored' };
    const pos = this.position;
    const selected = findSelected(pos);
    const card = exposedCard(pos, place);
    if (!selected) {
      const king = kingMove(pos, place);
      if (king) return this.play(king, `remove the king from the ${placeName(place)}`);
      if (!card) return { text: 'ignored' };
      card.selected = true;
      return { text: `select ${placeName(place)}` };
    }
    if (samePlace(selected, place)) {
      clearSelection(pos);
      return { text: 'deselect' };
    }
    const move = card ? pairMove(pos, selected, place) : placeMove(pos, selected, place);
    if (!move) {
      if (!card && place.kind === 'cell' && !pos.cells[place.k].available) return { text: 'ignored' };
      clearSelection(pos);
      return { text: 'deselect' };
    }
    return this.play(move, moveWords(move));
  }

  play(move, text) {
    clearSelection(this.position);
    applyMove(this.position, move);
    this.moves++;
    if (isCleared(this.position)) {
      this.status = 'won';
      this.endText = 'YOU CLEARED THE TABLE!';
      this.endPending = { at: this.now() + END_DELAY_MS, won: true };
    } else if (!canStillRemove(this.position)) {
      this.status = 'lost';
      this.endText = 'NO MORE MOVES';
      this.endPending = { at: this.now() + END_DELAY_MS, won: false };
    } else if (this.popups && this.moves >= FIRST_POPUP_MOVE && (this.moves - FIRST_POPUP_MOVE) % POPUP_EVERY === 0) {
      this.screen = POPUP_SCREENS[this.popupCount++ % POPUP_SCREENS.length];
    }
    const five = move.cellPair ? null : [move.fromStock, move.fromSide, move.fromRow, move.toSide, move.toRow];
    return { text, move: five ?? 'cell pair' };
  }
}
