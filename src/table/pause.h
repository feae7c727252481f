#pragma once

namespace fortaklya {

// Waits `seconds` × `scale` on a monotonic clock while the window events keep
// being processed; burns no processor time. With a product of 0 it only
// processes the events already pending.
void pause_for(double seconds, double scale);

} // namespace fortaklya
