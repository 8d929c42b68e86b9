/*
 * Two rules that turn an available width into a column count, a tile size and strides. Each result
 * depends only on the rule's fields and the width passed in. A stride is the tile size plus the
 * spacing, so column n starts at n times crossAxisStride.
 */
#include "widget/scaffold/grid_layout_rule.h"

#include <algorithm>
#include <cmath>

GridTileLayout SliverGridDelegateWithMinCrossAxisExtent::getLayout(double crossAxisExtent) const
{
    const double width = std::max(0.0, crossAxisExtent);
    const int minimum = std::max(1, minCrossAxisExtent);
    int count = static_cast<int>(std::floor(width / minimum));
    // The floor ignores the gaps. With minimum 300 and spacing 20, width 1000 leaves 100 for two
    // gaps and keeps 3 columns of 320; width 920 leaves only 20, so it drops to 2 columns of 450.
    if (count > 1 && width - double(minimum) * count < (count - 1) * crossAxisSpacing)
        --count;
    count = std::max(1, count);

    GridTileLayout layout;
    layout.crossAxisCount = count;
    layout.tileWidth = (width - (count - 1) * crossAxisSpacing) / count;
    const double ratio = childAspectRatio > 0 ? childAspectRatio : 1;
    layout.tileHeight = mainAxisExtent ? *mainAxisExtent : layout.tileWidth / ratio;
    layout.mainAxisStride = layout.tileHeight + mainAxisSpacing;
    layout.crossAxisStride = layout.tileWidth + crossAxisSpacing;
    return layout;
}

GridTileLayout SliverGridDelegateWithMaxCrossAxisExtent::getLayout(double crossAxisExtent) const
{
    const double width = std::max(0.0, crossAxisExtent);
    const double extent = std::max(1.0, maxCrossAxisExtent);
    // With maximum 300 and spacing 20, width 1000 gives 1000 / 320, rounded up to 4 columns of
    // 235.
    const int count = std::max(1, static_cast<int>(std::ceil(width / (extent + crossAxisSpacing))));
    GridTileLayout layout;
    layout.crossAxisCount = count;
    layout.tileWidth = std::max(0.0, width - crossAxisSpacing * (count - 1)) / count;
    const double ratio = childAspectRatio > 0 ? childAspectRatio : 1;
    layout.tileHeight = layout.tileWidth / ratio;
    layout.mainAxisStride = layout.tileHeight + mainAxisSpacing;
    layout.crossAxisStride = layout.tileWidth + crossAxisSpacing;
    return layout;
}
