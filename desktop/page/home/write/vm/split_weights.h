#pragma once

#include <QList>

// One column of the writing page's split view.
struct SplitArea
{
    enum Kind { contents, centre, plugin };
    Kind kind = centre;
    double weight = 0;
    // Logical pixels the column keeps at least.
    int minSize = 0;

    bool operator==(const SplitArea &) const = default;
};

// The columns of the writing page and their shares of the width: the contents tree (when shown),
// the centre area and the plug-in panel (when shown). The centre always keeps at least its minimum
// share: side weights that would squeeze it are scaled down together, keeping their ratio.
class SplitWeights
{
public:
    static constexpr double defaultContents = 0.21;
    static constexpr double defaultPlugin = 0.14;
    static constexpr double centreMinimum = 0.14;
    static constexpr double generalPlugin = 0.14;
    static constexpr double outlinePlugin = 0.26;
    static constexpr int contentsMinSize = 212;
    static constexpr int pluginMinSize = 140;

    static QList<SplitArea> areas(double contents, double plugin, bool contentsVisible, bool pluginVisible);
};
