#pragma once

#include <vector>

namespace bench {

// The middle of the values, or the mean of the two middle ones when their
// number is even. Throws std::invalid_argument when there are none.
double Median(std::vector<double> values);

}  // namespace bench
