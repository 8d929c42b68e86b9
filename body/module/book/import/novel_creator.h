#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

// Writes a book as one UTF-8 text file in the layout the parser reads back: "《name》", "作者：author",
// an empty line, then volume lines and chapters. The file replaces the target only when finish()
// succeeds. The text is encoded into a buffer of its own and goes out in writes of about
// bufferBytes.
class NovelCreator
{
public:
    static constexpr qsizetype bufferBytes = 1024 * 1024;

    // Creates missing parent folders of the target.
    explicit NovelCreator(QString target);
    ~NovelCreator();

    void createBook(const QString &name, const QString &author);
    // A volume line when the volume differs from the one written last, the title line, the content
    // without trailing white space, and one empty line.
    void writeChapter(const QString &volume, const QString &title, const QString &content);
    // The same from title and content in UTF-8 that the caller has checked (utf8_text::isValid): they
    // go out as they are, without a round trip through UTF-16.
    void writeChapterUtf8(const QString &volume, QByteArrayView title, QByteArrayView content);
    // The volume line alone, when the volume differs from the one written last (a volume without
    // chapters).
    void writeVolume(const QString &volume);
    void finish();

    const QString &target() const { return _target; }

private:
    QSaveFile &output();
    // Appends the text in UTF-8 (a lone surrogate half gives '?') to the buffer, which goes out once it
    // holds bufferBytes.
    void write(QStringView text);
    void writeUtf8(QByteArrayView bytes);
    void writeBuffer();

    QString _target;
    std::unique_ptr<QSaveFile> _output;
    QByteArray _buffer;
    std::optional<QString> _volume;
};
