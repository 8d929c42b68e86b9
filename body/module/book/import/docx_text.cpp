#include "module/book/import/docx_text.h"

#include "module/book/import/decoder.h"
#include "util/app_exception.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>

#include <memory>
#include <unzip.h>
#include <utility>

namespace {

struct ZipCloser
{
    void operator()(void *zip) const { unzClose(zip); }
};

QString name(const QString &docx)
{
    return QFileInfo(docx).fileName();
}

AppException damaged(const QString &docx)
{
    return AppException(QStringLiteral("docx文件已损坏：") + name(docx));
}

AppException tooLarge(const QString &docx)
{
    return AppException(QStringLiteral("docx文件内容超过256MB，无法导入：") + name(docx));
}

// The main part is not strict UTF-8: it is read again with each byte taken as one character.
struct NotUtf8
{
};

// XML that does not parse: damaged bytes, when the entry's checksum fails too.
class BrokenXml : public AppException
{
public:
    using AppException::AppException;
};

// Where the lines of a document go as they are made.
class LineSink
{
public:
    virtual ~LineSink() = default;
    virtual void append(QStringView text) = 0;
    virtual void endLine() = 0;
};

class ListSink : public LineSink
{
public:
    void append(QStringView text) override { _line += text; }
    void endLine() override
    {
        lines.append(_line);
        _line.clear();
    }

    QStringList lines;

private:
    QString _line;
};

// UTF-8 lines into a file; a character split between two pieces is written whole.
class FileSink : public LineSink
{
public:
    explicit FileSink(QIODevice &out)
        : _out(out)
    { }
    void append(QStringView text) override { _out.write(_utf8.encode(text)); }
    void endLine() override { _out.write("\n", 1); }

private:
    QIODevice &_out;
    QStringEncoder _utf8 {QStringEncoder::Utf8};
};

// The paragraphs of one document.xml, parsed as its text comes. The outermost open paragraph goes
// straight to the sink; only the text of paragraphs inside it (text boxes) is held, since their
// lines follow the outer line.
class ParagraphScan
{
public:
    explicit ParagraphScan(LineSink &sink)
        : _sink(sink)
    { }

    void feed(const QString &text)
    {
        _xml.addData(text);
        _untokened += text.size();
        pump();
        // The reader holds a token (a tag, a comment, a run of text) until it ends.
        if (_untokened > DocxText::tokenLimit)
            throw AppException(QStringLiteral("docx文件格式不支持：单个文字段或标记超过%1万字")
                                   .arg(DocxText::tokenLimit / 10000));
    }

    // The end of the text: a document left open is broken.
    void finish()
    {
        pump();
        if (!_ended)
            throw BrokenXml(QStringLiteral("docx文件内容无法解析：") + _xml.errorString());
    }

    // Characters and line ends given to the sink or held for it so far.
    qint64 produced() const { return _produced; }

private:
    void pump()
    {
        while (!_ended) {
            const QXmlStreamReader::TokenType token = _xml.readNext();
            if (token != QXmlStreamReader::Invalid)
                _untokened = 0;
            switch (token) {
            case QXmlStreamReader::Invalid:
                if (_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                    return; // more text to come
                throw BrokenXml(QStringLiteral("docx文件内容无法解析：") + _xml.errorString());
            case QXmlStreamReader::EndDocument:
                _ended = true;
                break;
            case QXmlStreamReader::DTD:
                throw AppException(QStringLiteral("docx文件格式不支持：文档含有DTD声明"));
            case QXmlStreamReader::EntityReference:
                throw AppException(QStringLiteral("docx文件格式不支持：文档含有未定义的实体"));
            case QXmlStreamReader::StartElement:
                if (++_depth > DocxText::elementDepthLimit)
                    throw AppException(QStringLiteral("docx文件格式不支持：元素嵌套超过%1层")
                                           .arg(DocxText::elementDepthLimit));
                if (_xml.qualifiedName() == QLatin1String("w:p"))
                    openParagraph();
                else if (_xml.qualifiedName() == QLatin1String("w:t"))
                    ++_inText;
                break;
            case QXmlStreamReader::EndElement:
                --_depth;
                if (_xml.qualifiedName() == QLatin1String("w:p"))
                    closeParagraph();
                else if (_xml.qualifiedName() == QLatin1String("w:t") && _inText > 0)
                    --_inText;
                break;
            case QXmlStreamReader::Characters:
                if (_inText > 0 && _outerOpen)
                    text(_xml.text());
                break;
            default:
                break;
            }
        }
    }

    void openParagraph()
    {
        if (!_outerOpen) {
            _outerOpen = true;
            return;
        }
        if (1 + _openInner.size() >= DocxText::paragraphDepthLimit)
            throw AppException(
                QStringLiteral("docx文件格式不支持：段落嵌套超过%1层").arg(DocxText::paragraphDepthLimit));
        _openInner.append(_innerLines.size());
        _innerLines.append({_inner.size(), -1});
    }

    void closeParagraph()
    {
        if (!_openInner.isEmpty()) {
            _innerLines[_openInner.takeLast()].second = _inner.size();
            return;
        }
        if (!_outerOpen)
            return;
        _outerOpen = false;
        _sink.endLine();
        ++_produced;
        for (const auto &[start, end] : std::as_const(_innerLines)) {
            _sink.append(QStringView(_inner).sliced(start, end - start));
            _sink.endLine();
            _produced += end - start + 1;
        }
        _innerLines.clear();
        _inner.clear();
    }

    void text(QStringView piece)
    {
        QString lineBreaks;
        if (piece.contains(QLatin1Char('\r'))) {
            lineBreaks = piece.toString();
            lineBreaks.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            piece = lineBreaks;
        }
        _sink.append(piece);
        _produced += piece.size();
        if (_openInner.isEmpty())
            return;
        if (_inner.size() + piece.size() > DocxText::innerTextLimit)
            throw AppException(QStringLiteral("docx文件格式不支持：文本框中的文字超过%1万字")
                                   .arg(DocxText::innerTextLimit / 10000));
        _inner += piece;
    }

    LineSink &_sink;
    QXmlStreamReader _xml;
    qsizetype _untokened = 0; // characters given since the reader last made a token
    bool _ended = false;
    int _depth = 0; // elements open
    int _inText = 0; // w:t elements open
    bool _outerOpen = false;
    QString _inner; // the text met inside inner paragraphs of the open outer one
    QList<std::pair<qsizetype, qsizetype>> _innerLines; // their ranges in _inner, in the order they start
    QList<qsizetype> _openInner; // indexes into _innerLines of those still open
    qint64 _produced = 0;
};

// Closes the open entry on every way out; close() tells whether its checksum held.
class OpenEntry
{
public:
    explicit OpenEntry(unzFile zip)
        : _zip(zip)
    { }
    ~OpenEntry()
    {
        if (_zip)
            unzCloseCurrentFile(_zip);
    }
    OpenEntry(const OpenEntry &) = delete;
    OpenEntry &operator=(const OpenEntry &) = delete;

    bool close() { return unzCloseCurrentFile(std::exchange(_zip, nullptr)) == UNZ_OK; }

private:
    unzFile _zip;
};

// Inflates the current entry step by step into the scan; refused past the limits whatever its
// header says. Throws NotUtf8 (reading as UTF-8) at the first byte that is not.
void scanEntry(unzFile zip, const QString &docx, bool latin1, LineSink &sink)
{
    unz_file_info64 info {};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        throw damaged(docx);
    if (info.uncompressed_size > quint64(DocxText::documentLimit))
        throw tooLarge(docx);
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        throw damaged(docx);
    OpenEntry entry(zip);
    ParagraphScan scan(sink);
    Decoder::Utf8Check strict;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    bool started = false;
    qint64 inflated = 0;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const int read = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()));
        if (read < 0)
            throw damaged(docx);
        if (read == 0)
            break;
        inflated += read;
        if (inflated > DocxText::documentLimit)
            throw tooLarge(docx);
        const QByteArrayView bytes(buffer.constData(), read);
        QString text;
        if (latin1) {
            text = QString::fromLatin1(bytes);
        } else {
            if (!strict.feed(bytes))
                throw NotUtf8 {};
            text = utf8.decode(bytes);
            // A byte-order mark before the XML is no character of it.
            if (!started && text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
        }
        started = started || !text.isEmpty();
        try {
            scan.feed(text);
        } catch (const BrokenXml &) {
            // XML cut off or garbled by damage reads as damaged, not as a text to mend.
            int rest = read;
            while (rest > 0)
                rest = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()));
            if (rest < 0 || !entry.close())
                throw damaged(docx);
            throw;
        }
        if (inflated > DocxText::markupAllowance + DocxText::markupPerCharacter * scan.produced())
            throw AppException(
                QStringLiteral("docx文件内容异常：格式标记远多于文字，无法导入：") + name(docx));
    }
    if (!latin1 && !strict.complete())
        throw NotUtf8 {};
    if (!entry.close())
        throw damaged(docx);
    scan.finish();
}

} // namespace

QStringList DocxText::paragraphs(const QByteArray &documentXml)
{
    Decoder::Utf8Check strict;
    strict.feed(documentXml);
    const QString text = strict.complete() ? QStringDecoder(QStringDecoder::Utf8).decode(documentXml)
                                           : QString::fromLatin1(documentXml);
    ListSink sink;
    ParagraphScan scan(sink);
    scan.feed(text);
    scan.finish();
    return sink.lines;
}

void DocxText::docxToTxtSync(const QString &docx, const QString &target)
{
    if (!QFileInfo(docx).isFile())
        throw AppException(QStringLiteral("文件不存在"));
    std::unique_ptr<void, ZipCloser> zip(unzOpen64(QFile::encodeName(docx).constData()));
    if (!zip)
        throw AppException(QStringLiteral("不是有效的docx文件：") + name(docx));
    // Only the first main part counts: the limits hold for the document, not per entry.
    bool found = false;
    int status = unzGoToFirstFile(zip.get());
    while (status == UNZ_OK) {
        char entry[512];
        unz_file_info64 info {};
        if (unzGetCurrentFileInfo64(zip.get(), &info, entry, sizeof entry, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw damaged(docx);
        if (qstrcmp(entry, "word/document.xml") == 0) {
            found = true;
            status = UNZ_END_OF_LIST_OF_FILE;
            break;
        }
        status = unzGoToNextFile(zip.get());
    }
    if (status != UNZ_END_OF_LIST_OF_FILE)
        throw damaged(docx);
    for (const bool latin1 : {false, true}) {
        // A target not committed is left as it was.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly))
            throw AppException(QStringLiteral("无法写入文件：") + out.errorString());
        FileSink sink(out);
        if (found) {
            try {
                scanEntry(zip.get(), docx, latin1, sink);
            } catch (const NotUtf8 &) {
                continue; // read again, byte by byte
            }
        }
        if (!out.commit())
            throw AppException(QStringLiteral("无法写入文件：") + out.errorString());
        return;
    }
}
