// Reading the program's trace (--trace FILE): a line per locating cycle, "time | status | position |
// ...", the position "-" while none was read.

// The positions the trace says were read, in order; `trace` is its text or its lines.
export function positionsRead(trace) {
  const lines = Array.isArray(trace) ? trace : trace.split('\n');
  return lines.map((line) => line.split(' | ')[2]).filter((p) => p && p !== '-');
}
