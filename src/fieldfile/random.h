#pragma once
// Chance: a draw r is uniform in [0, 1); a pick among n is Int(n × r) + 1.

#include <cstdint>
#include <random>

namespace kz {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0; // uniform in [0, 1)
    // A pick among n: 1..n (n <= 0 gives 1).
    int pick(int n);
};

// The program's generator, seeded from the time of day when a screen loads.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : m_engine(seed) {}
    double next() override;

private:
    std::mt19937_64 m_engine;
};

} // namespace kz
