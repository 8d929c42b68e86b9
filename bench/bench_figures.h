#pragma once

#include <QString>

#include <algorithm>
#include <vector>

// What the benchmarks share: about 5 KB of a chapter (2,560 UTF-16 units of Chinese prose with
// punctuation and line breaks, after an optional prefix that tells saves apart) and the p50 and p99
// of a list of times in nanoseconds, in microseconds.
inline QString benchChapterText(const QString &prefix = {})
{
    const QString paragraph
        = QStringLiteral("　　夜色如墨，长街尽头的灯火一盏接一盏熄灭。她收起伞，抬头看了看天，"
                         "雨丝落在睫毛上，凉得像一句没说出口的话。“走吧。”他说。\n");
    QString text = prefix;
    while (text.size() < 2560)
        text += paragraph;
    text.truncate(2560);
    return text;
}

struct Percentiles
{
    double p50;
    double p99;
};

inline Percentiles percentiles(std::vector<qint64> nanos)
{
    std::sort(nanos.begin(), nanos.end());
    const auto at
        = [&nanos](double q) { return double(nanos[size_t(q * double(nanos.size() - 1))]) / 1000.0; };
    return {at(0.50), at(0.99)};
}
