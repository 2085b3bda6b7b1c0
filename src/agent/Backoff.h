#pragma once
// The pause before the next try after a failure: doubling from first up to last.

#include <algorithm>

inline int nextBackoffMs(int previousMs, int firstMs, int lastMs)
{
    return previousMs <= 0 ? firstMs : std::min(lastMs, previousMs * 2);
}
