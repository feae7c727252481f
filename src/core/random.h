#pragma once
// The program's one pseudo-random generator. Seeded once; every random choice of
// the game (shuffle, backgrounds, start picture, the bot's guesses, music) draws from it.
#include <cstdint>
#include <random>

namespace fortaklya {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : engine_(seed) {}
    static std::uint64_t random_seed();

    // r with 0 <= r < 1, 53 random bits.
    double next() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    // A whole number in lo..hi, every value equally likely.
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }

private:
    std::mt19937_64 engine_;
};

} // namespace fortaklya
