#pragma once

#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

class NovelReader;

// One laid-out line at its place on the page.
struct TextLine
{
    QString text;
    double dx = 0;
    double dy = 0;
    std::optional<double> letterSpacing; // stretches a full line to the column edge
    bool isTitle = false;
};

// One page of a chapter; equal when chapter and page index are.
struct TextPage
{
    const NovelReader *_reader = nullptr;
    int chapterIndex = 0;
    int pageIndex = 0;
    QList<TextLine> lines;

    bool operator==(const TextPage &other) const
    {
        return chapterIndex == other.chapterIndex && pageIndex == other.pageIndex;
    }
    QString toString() const
    {
        return QStringLiteral("TextPage{chapterIndex: %1, pageIndex: %2}").arg(chapterIndex).arg(pageIndex);
    }
};

inline size_t qHash(const TextPage &page, size_t seed = 0)
{
    return seed ^ (::qHash(page.chapterIndex) ^ ::qHash(page.pageIndex));
}

// One chapter of the book being read; equal when the ids are.
struct NovelChapter
{
    qint64 id = 0;
    qint64 words = 0;
    QString volume; // "无名卷" outside volumes
    QString title;
    std::optional<QString> content; // loaded on demand, without markup
    std::optional<QList<TextPage>> pages; // laid out for the current size

    bool operator==(const NovelChapter &other) const { return id == other.id; }
};

// The page geometry and its text styles.
struct PageStyle
{
    struct Text
    {
        QFont font;
        std::optional<double> height; // line height as a factor of the font size
    };

    QSizeF size;
    Text title;
    Text content;
    Text info;
    double titleSpacing = 40;
    double paragraphSpacing = 10;
    int columnCount = 1;
    double columnSpacing = 0;
    double margin = 24;
    double columnWidth = 0;

    static PageStyle preview();

    // Stores a different size and recomputes the column width; answers whether it changed.
    bool setSize(QSizeF value);
    bool hasSize() const { return !size.isEmpty(); }
};
