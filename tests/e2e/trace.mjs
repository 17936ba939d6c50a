// Reading the program's trace (--trace FILE): a line per locating cycle, "time | status | position |
// ...", the position "-" while none was read.
import assert from 'node:assert/strict';

// The positions the trace says were read, in order; `trace` is its text or its lines.
export function positionsRead(trace) {
  const lines = Array.isArray(trace) ? trace : trace.split('\n');
  return lines.map((line) => line.split(' | ')[2]).filter((p) => p && p !== '-');
}

// The trace read more than `atLeast` positions, and each of them is one of `history`, the positions the
// table showed.
export function assertReadAsShown(trace, history, atLeast) {
  const shown = new Set(history);
  const recognised = positionsRead(trace);
  assert.ok(recognised.length > atLeast, `the trace holds ${recognised.length} recognised positions`);
  assert.deepEqual(recognised.filter((p) => !shown.has(p)), [], 'every recognised position is one the table showed');
}
