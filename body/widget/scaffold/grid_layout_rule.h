#pragma once

#include <optional>

// The regular tile layout of the book and card grids.
struct GridTileLayout
{
    int crossAxisCount = 1;
    double tileWidth = 0;
    double tileHeight = 0;
    double mainAxisStride = 0;
    double crossAxisStride = 0;
};

// Columns as wide as possible but never narrower than the minimum once the grid is that wide; a grid
// narrower than one tile gets one column of its own width.
struct SliverGridDelegateWithMinCrossAxisExtent
{
    int minCrossAxisExtent = 1;
    double mainAxisSpacing = 0;
    double crossAxisSpacing = 20;
    double childAspectRatio = 1;
    std::optional<double> mainAxisExtent;

    GridTileLayout getLayout(double crossAxisExtent) const;
};

// As many columns as fit tiles of at most the maximum width; the tiles share the width left after
// the spacing.
struct SliverGridDelegateWithMaxCrossAxisExtent
{
    double maxCrossAxisExtent = 1;
    double mainAxisSpacing = 0;
    double crossAxisSpacing = 0;
    double childAspectRatio = 1;

    GridTileLayout getLayout(double crossAxisExtent) const;
};
