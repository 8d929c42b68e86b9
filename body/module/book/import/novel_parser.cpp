#include "module/book/import/novel_parser.h"

#include "util/app_exception.h"
#include "util/novel/writes.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace {

const QString numerals = QStringLiteral("[0-9零一二两三四五六七八九十百千万壹贰叁肆伍陆柒捌玖拾佰仟]");
const QString unnamedHeading = QStringLiteral("未命名章节");
constexpr qsizetype leadBytes = 4; // bytes that hold a line's first character in UTF-8 or GBK

// A heading pattern with what its first character has to be, so that most lines are passed over
// without running the expression.
struct HeadingPattern
{
    enum class Lead { di, space, digit };

    HeadingPattern(QString text, Lead lead, QChar needs = QChar())
        : lead(lead)
        , needs(needs)
    {
        text.replace(QStringLiteral("\\s"), Writes::whiteSpaceClass());
        text.replace(QStringLiteral("{N}"), numerals);
        regex = QRegularExpression(text);
    }

    bool canStart(const QString &line) const
    {
        if (line.isEmpty())
            return false;
        if (!needs.isNull() && !line.contains(needs))
            return false;
        return leads(line.at(0));
    }

    // Whether a line starting with `first` can match.
    bool leads(QChar first) const
    {
        switch (lead) {
        case Lead::di:
            return first == QChar(0x7B2C); // 第
        case Lead::space:
            return Writes::isWhiteSpace(first);
        case Lead::digit:
            return first >= QLatin1Char('0') && first <= QLatin1Char('9');
        }
        return false;
    }

    QRegularExpressionMatch match(const QString &line) const
    {
        return canStart(line) ? regex.match(line) : QRegularExpressionMatch();
    }

    QRegularExpression regex;
    Lead lead;
    QChar needs; // a character every match holds, or none
};

using Lead = HeadingPattern::Lead;

// Chapter headings, in the order tried; group 1 is the title.
const QList<HeadingPattern> &chapterPatterns()
{
    static const QList<HeadingPattern> patterns {
        {QStringLiteral("^第.{0,29} (第{N}{1,10}[章回节集期篇部].{0,37})"), Lead::di},
        {QStringLiteral("^(第{N}{1,10}[章回节集期篇部].{0,37})"), Lead::di},
        {QStringLiteral("^\\s+(第{N}{1,10}[章回节集期篇部].{0,37})"), Lead::space},
        {QStringLiteral("^([0-9]{1,10}[章回节集期篇部].{0,38})"), Lead::digit},
        {QStringLiteral("^([0-9]{1,10} .{0,38})"), Lead::digit},
    };
    return patterns;
}

// Volume headings, in the order tried; group 1 is the name.
const QList<HeadingPattern> &volumePatterns()
{
    static const QList<HeadingPattern> patterns {
        {QStringLiteral("^(第{N}{1,5}卷.{0,27}) 第"), Lead::di, QChar(0x5377)}, // 卷
        {QStringLiteral("^(第{N}{1,5}卷.{0,27})"), Lead::di, QChar(0x5377)},
        {QStringLiteral("^(第{N}{1,5}篇.{0,27}( 第{N}{1,5}集.{0,27}){0,1})"), Lead::di, QChar(0x7BC7)}, // 篇
    };
    return patterns;
}

// The state of one whole-book parse: the heading forms chosen by the first headings, the book so far
// and the open chapter list.
class BookScan
{
public:
    explicit BookScan(QString name) { _book._name = std::move(name); }

    // One line (L = offset of its first byte, E = offset after its terminator).
    void examine(const QString &line, qint64 lineStart, qint64 lineEnd)
    {
        const bool unnamed = line == unnamedHeading;
        if (unnamed)
            _unnamedSeen = true;
        if (!_volume)
            _volume = firstMatch(volumePatterns(), line);
        if (!_chapter)
            _chapter = firstMatch(chapterPatterns(), line);
        if (!_volume && !_chapter && !_unnamedSeen) {
            header(line, lineStart, lineEnd);
        } else if (_book._preface && _book._preface->_end == -1) {
            _book._preface->_end = lineStart;
        }
        if (_volume) {
            const QRegularExpressionMatch match = _volume->match(line);
            if (match.hasMatch())
                volumeHeading(match.captured(1), lineStart, lineEnd);
        }
        if (unnamed)
            chapterHeading(unnamedHeading, lineStart, lineEnd);
        if (_chapter) {
            const QRegularExpressionMatch match = _chapter->match(line);
            if (match.hasMatch())
                chapterHeading(match.captured(1), lineStart, lineEnd);
        }
    }

    // Whether a line starting with `first` (null: not known) can change the book: every line can
    // until the first heading; after it, only one that a heading form still tried can start with,
    // or the unnamed heading. The others need not be decoded.
    bool examines(QChar first) const
    {
        if (first.isNull() || (!_volume && !_chapter && !_unnamedSeen) || first == unnamedHeading.at(0))
            return true;
        const auto leads = [first](const HeadingPattern &pattern) { return pattern.leads(first); };
        const auto anyLeads = [&leads](const QList<HeadingPattern> &patterns) {
            return std::any_of(patterns.cbegin(), patterns.cend(), leads);
        };
        return (_volume ? leads(*_volume) : anyLeads(volumePatterns()))
            || (_chapter ? leads(*_chapter) : anyLeads(chapterPatterns()));
    }

    ParseBook finish(qint64 length)
    {
        if (!_book._volumes.isEmpty()) {
            ParseVolume &last = _book._volumes.last();
            last._end = length;
            if (last._opening && last._opening->_end == -1)
                last._opening->_end = length;
        }
        // Only a chapter still open runs to the end: one closed by a volume heading on the last
        // line keeps its end.
        if (!_chapters.isEmpty() && _chapters.last()._end == -1)
            _chapters.last()._end = length;
        // Each chapter goes into the last volume that starts at or before it. (An empty chapter
        // right before a volume heading ends after that volume's range; it still belongs to it, and
        // the chapters after it to theirs.)
        qsizetype index = 0;
        for (const ParseChapter &chapter : std::as_const(_chapters)) {
            if (_book._volumes.isEmpty())
                break;
            while (index + 1 < _book._volumes.size() && _book._volumes.at(index + 1)._start <= chapter._start)
                ++index;
            _book._volumes[index]._chapters.append(chapter);
        }
        return std::move(_book);
    }

private:
    static const HeadingPattern *firstMatch(const QList<HeadingPattern> &patterns, const QString &line)
    {
        for (const HeadingPattern &candidate : patterns) {
            if (candidate.match(line).hasMatch())
                return &candidate;
        }
        return nullptr;
    }

    // A line before the first heading: the book's name, its author, or the start of the preface. A
    // line "前言" (how an exported book titles its preface) starts the preface after it.
    void header(const QString &line, qint64 lineStart, qint64 lineEnd)
    {
        if (line.size() >= 3 && line.startsWith(QStringLiteral("《"))
            && line.endsWith(QStringLiteral("》"))) {
            _book._name = line.mid(1, line.size() - 2);
        } else if (line.size() >= 4 && line.startsWith(QStringLiteral("作者："))) {
            _book._intro = line.mid(3);
        } else if (line == QStringLiteral("前言") && !_book._preface) {
            _book._preface = ParseChapter {line, lineEnd, -1};
        } else if (line != QStringLiteral("无名卷") && !_book._preface) {
            _book._preface = ParseChapter {QStringLiteral("前言"), lineStart, -1};
        }
    }

    // A named volume's text before its first chapter is kept as a chapter named after it.
    static ParseVolume namedVolume(const QString &name, qint64 lineEnd)
    {
        return ParseVolume {name, lineEnd, -1, {}, ParseChapter {name, lineEnd, -1}};
    }

    void closeOpening(qint64 lineStart)
    {
        if (_book._volumes.isEmpty())
            return;
        std::optional<ParseChapter> &opening = _book._volumes.last()._opening;
        if (opening && opening->_end == -1)
            opening->_end = std::max(opening->_start, lineStart);
    }

    void volumeHeading(const QString &name, qint64 lineStart, qint64 lineEnd)
    {
        if (_book._volumes.isEmpty()) {
            _book._volumes.append(namedVolume(name, lineEnd));
            return;
        }
        // Only a chapter still open ends here: one closed by an earlier volume heading (before a
        // volume without chapters) keeps its end.
        if (!_chapters.isEmpty() && _chapters.last()._end == -1) {
            ParseChapter &last = _chapters.last();
            last._end = std::max(last._start, lineStart - 1);
        }
        ParseVolume &current = _book._volumes.last();
        current._end = std::max(current._start, lineStart - 1);
        if (name != current._name) {
            closeOpening(lineStart);
            _book._volumes.append(namedVolume(name, lineEnd));
        } else if (current._opening && current._opening->_start == lineStart) {
            // The heading repeated right after itself (an exported volume whose first chapter is
            // named after it): the opening starts after the repeat.
            current._opening->_start = lineEnd;
        }
    }

    void chapterHeading(const QString &name, qint64 lineStart, qint64 lineEnd)
    {
        closeOpening(lineStart);
        if (!_chapters.isEmpty() && _chapters.last()._end == -1)
            _chapters.last()._end = std::max(_chapters.last()._start, lineStart - 1);
        if (_chapters.isEmpty() && _book._volumes.isEmpty())
            _book._volumes.append(ParseVolume {QString(), lineEnd, -1, {}, std::nullopt});
        _chapters.append(ParseChapter {name, lineEnd, -1});
    }

    ParseBook _book;
    QList<ParseChapter> _chapters;
    const HeadingPattern *_volume = nullptr;
    const HeadingPattern *_chapter = nullptr;
    bool _unnamedSeen = false;
};

} // namespace

NovelParser::NovelParser(QString file)
    : _file(std::move(file))
{
    const QFileInfo info(_file);
    if (!info.exists() || !info.isFile())
        throw AppException(QStringLiteral("文件不存在"));
    _size = info.size();
    if (_size == 0)
        throw AppException(QStringLiteral("文件大小为0"));
}

QString NovelParser::baseName() const
{
    QString name = QFileInfo(_file).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    name.remove(QStringLiteral(".utf8"));
    return name;
}

std::unique_ptr<QFile> NovelParser::openReader() const
{
    auto reader = std::make_unique<QFile>(_file);
    if (!reader->open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("无法读取文件：") + reader->errorString());
    return reader;
}

void NovelParser::chooseCharset(qint64 sampleSize, qint64 limit)
{
    if (_decoder.charset() != Decoder::Charset::none)
        return;
    std::unique_ptr<QFile> reader = openReader();
    const QByteArray sample = reader->read(std::min(sampleSize, limit));
    if (sample.startsWith("\xEF\xBB\xBF")) {
        _decoder.choose(Decoder::Charset::utf8);
        return;
    }
    // The first bytes decide when they hold anything but ASCII; a stray byte further on then only
    // spoils its own character.
    const bool ascii = std::all_of(sample.cbegin(), sample.cend(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        _decoder.check(sample);
        return;
    }
    // An ASCII start says nothing: the rest of the range decides.
    reader->seek(0);
    Decoder::Utf8Check utf8;
    qint64 left = limit;
    while (left > 0 && utf8.valid()) {
        const QByteArray block = reader->read(std::min(left, blockSize));
        if (block.isEmpty())
            break;
        utf8.feed(block);
        left -= block.size();
    }
    _decoder.choose(utf8.valid() ? Decoder::Charset::utf8 : Decoder::Charset::gbk);
}

ParseBook NovelParser::parseBook()
{
    chooseCharset(charsetSample, _size);
    std::unique_ptr<QFile> reader = openReader();
    BookScan scan(baseName());
    QByteArray line;
    line.reserve(lineLimit);
    bool cut = false;
    qint64 consumed = 0;
    qint64 lineStart = 0;
    const auto endLine = [&](qint64 lineEnd) {
        if (!line.isEmpty()) {
            const QByteArrayView bytes = cut ? _decoder.completeCharacters(line) : QByteArrayView(line);
            // Most lines are text: their first character, decoded alone, says so.
            const QString lead = _decoder.decode(
                _decoder.completeCharacters(bytes.first(std::min<qsizetype>(bytes.size(), leadBytes))));
            if (scan.examines(lead.isEmpty() ? QChar() : lead.at(0)))
                scan.examine(_decoder.decode(bytes), lineStart, lineEnd);
        }
        line.truncate(0);
        cut = false;
        lineStart = lineEnd;
    };
    // A "\r" that ends a block waits for the next block's first byte: "\r\n" is one terminator
    // wherever the border falls.
    bool carriageReturn = false;
    // One buffer for every block: it stays in the cache, and its pages are touched once.
    QByteArray block(blockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = reader->read(block.data(), blockSize);
        if (got <= 0) {
            if (got < 0 || reader->error() != QFileDevice::NoError)
                throw AppException(QStringLiteral("无法读取文件：") + reader->errorString());
            break;
        }
        const char *data = block.constData();
        const qsizetype n = qsizetype(got);
        qsizetype i = 0;
        // Where the next "\n" and the next "\r" lie at or after i (n: none in the block); each is
        // searched for again only once i has passed it, so every byte is searched once.
        qsizetype lineFeed = -1;
        qsizetype carriage = -1;
        const auto nextOf = [&](char c, qsizetype &at) {
            if (at < i) {
                const void *found = std::memchr(data + i, c, size_t(n - i));
                at = found ? static_cast<const char *>(found) - data : n;
            }
            return at;
        };
        if (carriageReturn) {
            carriageReturn = false;
            if (data[0] == '\n') {
                ++consumed;
                ++i;
            }
            endLine(consumed);
        }
        while (i < n) {
            // The bytes up to the next terminator: only the first lineLimit of a line are kept.
            const qsizetype t = std::min(nextOf('\n', lineFeed), nextOf('\r', carriage));
            const qsizetype length = t - i;
            const qsizetype room = lineLimit - line.size();
            if (length > room)
                cut = true;
            line.append(data + i, std::min(length, room));
            consumed += length;
            if (t == n)
                break;
            ++consumed;
            i = t + 1;
            if (data[t] == '\r') {
                if (i == n) {
                    carriageReturn = true;
                    break;
                }
                if (data[i] == '\n') {
                    ++i;
                    ++consumed;
                }
            }
            endLine(consumed);
        }
    }
    if (carriageReturn)
        endLine(consumed);
    return scan.finish(consumed);
}

ParseChapter NovelParser::parseChapter()
{
    const qint64 end = std::min(_size, chapterLimit);
    chooseCharset(chapterCharsetSample, end);
    return ParseChapter {baseName(), 0, end};
}

void NovelParser::readSteps(
    QFile &reader, qint64 start, qint64 end, const std::function<bool(QString)> &take) const
{
    if (end <= start)
        return;
    if (!reader.seek(start))
        throw AppException(QStringLiteral("无法读取文件：") + reader.errorString());
    QByteArray bytes;
    qint64 left = end - start;
    bool first = true;
    while (left > 0) {
        const QByteArray step = reader.read(std::min(left, readStep));
        if (step.isEmpty())
            throw AppException(QStringLiteral("无法读取文件：文件在读取时被改动"));
        left -= step.size();
        bytes += step;
        // A character cut by the step's end waits for the next step.
        const QByteArrayView whole = left > 0 ? _decoder.completeCharacters(bytes) : QByteArrayView(bytes);
        QString text = _decoder.decode(whole, first);
        first = false;
        bytes.remove(0, whole.size());
        text.remove(QLatin1Char('\r'));
        if (!take(std::move(text)))
            return;
    }
}

namespace {

void trimEnd(QString &text)
{
    qsizetype keep = text.size();
    while (keep > 0 && Writes::isWhiteSpace(text.at(keep - 1)))
        --keep;
    text.truncate(keep);
}

// Where the next piece of at most `limit` units ends: after the last line break within the limit,
// else at the limit (one unit earlier when that would part a surrogate pair).
qsizetype pieceEnd(QStringView text, qsizetype limit)
{
    const qsizetype lineEnd = text.first(limit).lastIndexOf(QLatin1Char('\n'));
    if (lineEnd > 0)
        return lineEnd + 1;
    return text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
}

// The units of a text before its trailing white space.
qsizetype textEnd(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && Writes::isWhiteSpace(text.at(end - 1)))
        --end;
    return end;
}

// Cuts a text into pieces as it comes; only the unfinished piece and the next step are held.
class PieceCutter
{
public:
    explicit PieceCutter(qsizetype limit)
        : _limit(limit)
    { }

    void add(QStringView text)
    {
        _text += text;
        while (_text.size() - _at > _limit) {
            const qsizetype cut = pieceEnd(QStringView(_text).sliced(_at), _limit);
            _pieces.append(_text.sliced(_at, cut));
            _at += cut;
        }
        if (_at > 0 && _at >= _text.size() / 2) {
            _text.remove(0, _at);
            _at = 0;
        }
    }

    QStringList finish()
    {
        _pieces.append(_text.sliced(_at));
        return std::move(_pieces);
    }

private:
    qsizetype _limit;
    QString _text;
    qsizetype _at = 0; // where the unfinished piece begins in _text
    QStringList _pieces;
};

} // namespace

QString NovelParser::getContent(QFile &reader, qint64 start, qint64 end, qsizetype limit) const
{
    QString text;
    readSteps(reader, start, end, [&](QString step) {
        text += step;
        return limit < 0 || text.size() <= limit;
    });
    trimEnd(text);
    return text;
}

QStringList NovelParser::getPieces(QFile &reader, qint64 start, qint64 end, qsizetype pieceLimit) const
{
    // White space is held back until text follows it, so that the white space at the end (left out)
    // is never collected. A run too long to hold is let go; when text follows it after all, the range
    // is read again: once to find where its text ends, once for the pieces up to there.
    const qsizetype holdLimit = readStep;
    PieceCutter cutter(pieceLimit);
    QString held;
    bool letGo = false;
    bool again = false;
    readSteps(reader, start, end, [&](QString step) {
        const qsizetype last = textEnd(step);
        if (last > 0 && letGo) {
            again = true;
            return false;
        }
        if (last > 0) {
            cutter.add(held);
            cutter.add(QStringView(step).first(last));
            held = step.sliced(last);
        } else if (!letGo) {
            held += step;
        }
        if (held.size() > holdLimit) {
            letGo = true;
            held = QString();
        }
        return true;
    });
    if (!again)
        return cutter.finish();

    qint64 units = 0;
    qint64 textUnits = 0;
    readSteps(reader, start, end, [&](QString step) {
        if (const qsizetype last = textEnd(step); last > 0)
            textUnits = units + last;
        units += step.size();
        return true;
    });
    PieceCutter whole(pieceLimit);
    qint64 taken = 0;
    readSteps(reader, start, end, [&](QString step) {
        const qsizetype take = qsizetype(std::min<qint64>(step.size(), textUnits - taken));
        whole.add(QStringView(step).first(take));
        taken += take;
        return taken < textUnits;
    });
    return whole.finish();
}
