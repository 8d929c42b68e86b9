#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the parser found in a text file: byte ranges of the file as stored, [start, end), read back
// later one range at a time.
struct ParseChapter
{
    QString _name;
    qint64 _start = 0;
    qint64 _end = -1; // −1 while the chapter is open

    QString toString() const { return QStringLiteral("ParseChapter{_name: ") + _name + QLatin1Char('}'); }
};

struct ParseVolume
{
    QString _name; // empty for the chapters met before any volume heading
    qint64 _start = 0;
    qint64 _end = -1;
    QList<ParseChapter> _chapters;
    // A named volume's text between its heading and its first chapter (or its end), named after the
    // volume; empty when the range is.
    std::optional<ParseChapter> _opening;

    QString toString() const { return QStringLiteral("ParseVolume{_name: ") + _name + QLatin1Char('}'); }
};

struct ParseBook
{
    QString _name;
    QString _intro;
    std::optional<ParseChapter> _preface; // the text before the first heading, "前言"
    QList<ParseVolume> _volumes; // empty: the file has no recognisable structure

    QString toString() const
    {
        return QStringLiteral("ParseBook{_name: ") + _name + QStringLiteral(", _intro: ") + _intro
            + QLatin1Char('}');
    }
};
