#pragma once

#include <QString>

// One chapter as the book preview's reader holds it.
struct ReaderChapter
{
    qint64 id = 0;
    qint64 wordCount = 0;
    QString volumeName;
    QString title;

    bool operator==(const ReaderChapter &) const = default;
};

// An entry of the preview's table of contents: a chapter, and whether it opens its volume.
struct ContentsPreviewVo
{
    ReaderChapter chapter;
    bool isFirst = false;

    bool operator==(const ContentsPreviewVo &) const = default;
};
