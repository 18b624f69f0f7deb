#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

/** The value that a share p (0..1) of the measurements stays at or below (the nearest-rank
    percentile: p = 0.5 the median, 1.0 the largest); -1 when nothing was measured. */
inline double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return -1.0;
    std::sort (values.begin(), values.end());
    const auto index = (size_t) std::min ((double) values.size() - 1.0, std::ceil (p * (double) values.size()) - 1.0);
    return values[index];
}
