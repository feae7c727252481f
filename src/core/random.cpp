/*
 * Builds a 64-bit seed from two std::random_device draws, one shifted high.
 */
#include "core/random.h"

namespace fortaklya {

std::uint64_t Rng::random_seed()
{
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

} // namespace fortaklya
