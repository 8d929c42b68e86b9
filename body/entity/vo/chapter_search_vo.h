#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

// One chapter found by the chapter search.
class ChapterSearchVo
{
public:
    // What a hit keeps of its chapter's text until its snippet is asked for: the stored (UTF-8)
    // stretch that its excerpt lies in, or the excerpt itself.
    using Kept = std::variant<QByteArray, QString>;
    // Makes the snippet of what a hit kept; one for every hit of a search.
    using SnippetMaker = std::function<QString(const Kept &)>;

    std::int64_t chapterId = 0;
    QString title;
    // The stored text, markup included, as read when the hit was first opened; none before. A hit
    // list does not hold the text of every chapter it names.
    std::optional<QString> content;
    // Set by a book-wide search only.
    std::optional<QString> volumeName;
    // Occurrences of the keyword in the content, ignoring case.
    std::int64_t hits = 0;
    // The text the search page wrote back after a replacement; none when read.
    std::optional<QString> editedContent;

    // "<volume>·<title>", or the title alone without a volume name.
    QString name() const { return volumeName ? *volumeName + QStringLiteral("·") + title : title; }

    // The highlighted excerpt without style markup, of the text the search read: made the first
    // time it is asked for (a list asks for the rows it shows). A hit is read on one thread at a time.
    const QString &snippet() const
    {
        if (_maker) {
            _snippet = (*_maker)(_kept);
            _kept = Kept {};
            _maker.reset();
        }
        return _snippet;
    }
    void setSnippet(Kept kept, std::shared_ptr<const SnippetMaker> maker)
    {
        _snippet.clear();
        _kept = std::move(kept);
        _maker = std::move(maker);
    }

private:
    mutable QString _snippet;
    mutable Kept _kept;
    mutable std::shared_ptr<const SnippetMaker> _maker;
};
