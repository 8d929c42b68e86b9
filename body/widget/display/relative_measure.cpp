/*
 * Adds up heights through the panels above, and takes the deepest branch of those below.
 */
#include "widget/display/relative_measure.h"

#include "util/app_exception.h"

#include <algorithm>

double RelativeMeasure::getTop() const
{
    if (!above)
        return 0;
    if (!above->shown())
        return above->getTop();
    if (above->height <= 0)
        throw AppException(QStringLiteral("依赖的组件高度不能为0"));
    return above->getTop() + above->height;
}

double RelativeMeasure::getBottom() const
{
    // Branches of 30 and 50 give 50; with nothing below, the answer stays 0.
    double bottom = 0;
    for (const RelativeMeasure *panel : below)
        bottom = std::max(bottom, panel->getBottom() + (panel->shown() ? panel->height : 0));
    return bottom;
}
