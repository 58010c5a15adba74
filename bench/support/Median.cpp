/*
 * Sorts its own copy of the values, so the caller's order stays as it was.
 */
#include "bench/support/Median.h"

#include <algorithm>
#include <stdexcept>

namespace bench {

double Median(std::vector<double> values) {
    if (values.empty()) {
        throw std::invalid_argument("the median of no values");
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Of four sorted values, those at 1 and 2 are averaged.
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace bench
