/*
 * Maps uniform draws to 1-based picks, using a seeded 64-bit Mersenne Twister.
 */
#include "fieldfile/random.h"

namespace kz {

int RandomSource::pick(int n)
{
    if (n <= 0)
        return 1;
    int k = int(double(n) * next()) + 1;
    return k > n ? n : k;
}

double SeededRandom::next()
{
    return std::generate_canonical<double, 53>(m_engine) * (1.0 - 1e-16);
}

} // namespace kz
