/*
 * Works out column shares that add up to 1: stored side weights are limited to 0 to 1, both are
 * shrunk when the centre would fall short, and the centre takes the rest.
 */
#include "split_weights.h"

#include <cmath>

namespace {

// A stored weight from another version or edited by hand: nothing outside 0..1 is a share.
double share(double weight)
{
    if (!std::isfinite(weight) || weight < 0)
        return 0;
    return weight > 1 ? 1 : weight;
}

} // namespace

QList<SplitArea> SplitWeights::areas(double contents, double plugin, bool contentsVisible, bool pluginVisible)
{
    double b = contentsVisible ? share(contents) : 0;
    double c = pluginVisible ? share(plugin) : 0;
    const double sides = b + c;
    if (1 - sides < centreMinimum && sides > 0) {
        // Sides of 0.6 and 0.4 are scaled by 0.86 to 0.516 and 0.344, which leaves the centre
        // 0.14.
        const double scale = (1 - centreMinimum) / sides;
        b *= scale;
        c *= scale;
    }
    const double d = 1 - b - c;
    QList<SplitArea> result;
    if (b > 0)
        result.append({SplitArea::contents, b, contentsMinSize});
    result.append({SplitArea::centre, d, 0});
    if (c > 0)
        result.append({SplitArea::plugin, c, pluginMinSize});
    return result;
}
