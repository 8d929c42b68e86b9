#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// One chapter found by the chapter search.
class ChapterSearchVo
{
public:
    std::int64_t chapterId = 0;
    QString title;
    // The stored text, markup included, as read when the hit was first opened; none before. A hit
    // list does not hold the text of every chapter it names.
    std::optional<QString> content;
    // The highlighted excerpt without style markup.
    QString snippet;
    // Set by a book-wide search only.
    std::optional<QString> volumeName;
    // Occurrences of the keyword in the content, ignoring case.
    std::int64_t hits = 0;
    // The text the search page wrote back after a replacement; none when read.
    std::optional<QString> editedContent;

    // "<volume>·<title>", or the title alone without a volume name.
    QString name() const { return volumeName ? *volumeName + QStringLiteral("·") + title : title; }
};
