#pragma once

#include <QString>

// A library of the program's own holding what only some pages use (the sign-in web view, the charts,
// speech and sound), so that the Qt modules behind it are loaded when first used rather than at
// start. It sits in the program's folder (the build's program folder also serves a program started
// from the build tree) and exports `corvane_part_entry`, answering its entry object, and
// `corvane_part_build`, the id of the build it belongs to: a part of another build is refused before
// its object is touched. The object lives as long as the process, and the library is never unloaded.
class PartLibrary
{
public:
    // The entry object of the library `name` (without prefix and suffix, "corvane_chart_part"). `part`
    // names what it holds for the author ("统计图表"). Throws an AppException the author can read when
    // the library is missing, not ours or of another build, and logs why.
    template<typename Entry> static Entry &entry(const QString &name, const QString &part)
    {
        return *static_cast<Entry *>(resolve(name, part));
    }

    // The message of a missing part, as the author reads it.
    static QString missingText(const QString &part);

private:
    static void *resolve(const QString &name, const QString &part);
};
