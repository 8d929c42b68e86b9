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
    // Our own buffer takes the place of the file's.
    if (!_output->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw AppException(QStringLiteral("无法写入文件：") + _output->errorString());
    _buffer.reserve(bufferBytes + bufferBytes / 8);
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
    qsizetype keep = content.size();
    while (keep > 0 && Writes::isWhiteSpace(content.at(keep - 1)))
        --keep;
    write(title);
    write(u"\n");
    write(QStringView(content).first(keep));
    write(u"\n\n");
}

void NovelCreator::finish()
{
    output();
    writeBuffer();
    // commit() does not fail when bytes still buffered cannot be written: they went out above.
    if (!_output->flush() || !_output->commit())
        throw AppException(QStringLiteral("无法写入文件：") + _output->errorString());
    _output.reset();
}

QSaveFile &NovelCreator::output()
{
    if (!_output)
        throw AppException(QStringLiteral("请先调用createBook方法"));
    return *_output;
}

void NovelCreator::write(QStringView text)
{
    output();
    _buffer.append(text.toUtf8());
    if (_buffer.size() >= bufferBytes)
        writeBuffer();
}

void NovelCreator::writeBuffer()
{
    if (_buffer.isEmpty())
        return;
    if (output().write(_buffer) != _buffer.size())
        throw AppException(QStringLiteral("无法写入文件：") + _output->errorString());
    _buffer.resize(0);
}
