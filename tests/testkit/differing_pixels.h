#pragma once

#include <QImage>

#include <algorithm>

namespace testkit {

// How many pixels of two pictures of one size differ (all of them when the sizes differ).
inline int differingPixels(const QImage &first, const QImage &second)
{
    if (first.size() != second.size())
        return std::max(first.width() * first.height(), second.width() * second.height());
    int differing = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x)
            differing += first.pixel(x, y) != second.pixel(x, y);
    }
    return differing;
}

} // namespace testkit
