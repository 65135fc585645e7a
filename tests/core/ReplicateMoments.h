// Mean and standard error of a quantity over the replicates of a verification test.
#pragma once

#include <cmath>

namespace vandrel::test {

struct Moments {
    double sum = 0, sumSquares = 0;
    int count = 0;
    void add(double x) {
        sum += x;
        sumSquares += x * x;
        ++count;
    }
    double mean() const { return sum / count; }
    double standardError() const {
        const double variance = (sumSquares - sum * sum / count) / (count - 1);
        return std::sqrt(variance / count);
    }
};

}  // namespace vandrel::test
