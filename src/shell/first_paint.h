#pragma once

namespace fortaklya {

// With FORTAKLYA_REPORT_FIRST_PAINT=1 the program prints "first-paint <µs since the epoch>
// cpu <µs of processor time>" on stderr once its first window has been painted and flushed,
// for scripts/bench-start.sh. With 2 it then ends at once, for profiling the start alone.
void report_first_paint_if_asked();

} // namespace fortaklya
