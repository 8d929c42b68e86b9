#pragma once

#include <QSaveFile>
#include <QString>

#include <memory>
#include <optional>

// Writes a book as one UTF-8 text file in the layout the parser reads back: "《name》", "作者：author",
// an empty line, then volume lines and chapters. The file replaces the target only when finish()
// succeeds.
class NovelCreator
{
public:
    // Creates missing parent folders of the target.
    explicit NovelCreator(QString target);
    ~NovelCreator();

    void createBook(const QString &name, const QString &author);
    // A volume line when the volume differs from the one written last, the title line, the content
    // without trailing white space, and one empty line.
    void writeChapter(const QString &volume, const QString &title, const QString &content);
    // The volume line alone, when the volume differs from the one written last (a volume without
    // chapters).
    void writeVolume(const QString &volume);
    void finish();

    const QString &target() const { return _target; }

private:
    QSaveFile &output();
    void write(const QString &text);

    QString _target;
    std::unique_ptr<QSaveFile> _output;
    std::optional<QString> _volume;
};
