#include "module/book/import/novel_creator.h"

#include "util/app_exception.h"
#include "util/novel/writes.h"

#include <QDir>
#include <QFileInfo>

NovelCreator::NovelCreator(QString target)
    : _target(std::move(target))
{
    const QString folder = QFileInfo(_target).absolutePath();
    if (!QDir().mkpath(folder))
        throw AppException(QStringLiteral("无法创建文件夹：") + folder);
}

NovelCreator::~NovelCreator() = default;

void NovelCreator::createBook(const QString &name, const QString &author)
{
    _output = std::make_unique<QSaveFile>(_target);
    if (!_output->open(QIODevice::WriteOnly))
        throw AppException(QStringLiteral("无法写入文件：") + _output->errorString());
    write(QStringLiteral("《") + name + QStringLiteral("》\n作者：") + author + QStringLiteral("\n\n"));
}

void NovelCreator::writeVolume(const QString &volume)
{
    output(); // fails before createBook
    if (!_volume || *_volume != volume) {
        _volume = volume;
        write(volume + QLatin1Char('\n'));
    }
}

void NovelCreator::writeChapter(const QString &volume, const QString &title, const QString &content)
{
    writeVolume(volume);
    QString text;
    qsizetype keep = content.size();
    while (keep > 0 && Writes::isWhiteSpace(content.at(keep - 1)))
        --keep;
    text += title + QLatin1Char('\n');
    text += QStringView(content).first(keep);
    text += QStringLiteral("\n\n");
    write(text);
}

void NovelCreator::finish()
{
    // commit() does not fail when the bytes still buffered cannot be written: they go out first.
    if (!output().flush() || !_output->commit())
        throw AppException(QStringLiteral("无法写入文件：") + _output->errorString());
    _output.reset();
}

QSaveFile &NovelCreator::output()
{
    if (!_output)
        throw AppException(QStringLiteral("请先调用createBook方法"));
    return *_output;
}

void NovelCreator::write(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (output().write(bytes) != bytes.size())
        throw AppException(QStringLiteral("无法写入文件：") + _output->errorString());
}
