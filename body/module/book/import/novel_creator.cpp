#include "module/book/import/novel_creator.h"

#include "util/app_exception.h"
#include "util/novel/writes.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unicode/utf8.h>

NovelCreator::NovelCreator(QString target)
    : _target(std::move(target))
{
    const QString folder = QFileInfo(_target).absolutePath();
    if (!QDir().mkpath(folder))
        throw AppException(QStringLiteral("无法创建文件夹：") + folder);
}

NovelCreator::~NovelCreator() = default;

namespace {

// "无法写入文件：" and why. A short write leaves the file without an error of its own: then the bytes
// written and errno's text (0: none) tell it.
AppException writeFailure(const QFileDevice &file, int code, qint64 written = -1, qint64 wanted = -1)
{
    QString why;
    if (file.error() != QFileDevice::NoError)
        why = file.errorString();
    else if (written >= 0)
        why = QStringLiteral("只写入了%1字节，应为%2字节").arg(written).arg(wanted);
    if (code != 0 && (why.isEmpty() || written >= 0))
        why += (why.isEmpty() ? QString() : QStringLiteral("，"))
            + QString::fromLocal8Bit(std::strerror(code));
    if (why.isEmpty())
        why = QStringLiteral("原因不明");
    return AppException(QStringLiteral("无法写入文件：") + why);
}

} // namespace

void NovelCreator::createBook(const QString &name, const QString &author)
{
    _output = std::make_unique<QSaveFile>(_target);
    // Our own buffer takes the place of the file's.
    errno = 0;
    if (!_output->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw writeFailure(*_output, errno);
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

void NovelCreator::writeChapterUtf8(const QString &volume, QByteArrayView title, QByteArrayView content)
{
    writeVolume(volume);
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(content.data());
    qsizetype keep = content.size();
    while (keep > 0) {
        // The last character: back over at most three continuation bytes to its lead byte.
        qsizetype lead = keep - 1;
        while (lead > 0 && keep - lead < U8_MAX_LENGTH && U8_IS_TRAIL(bytes[lead]))
            --lead;
        const std::int32_t length = std::int32_t(keep - lead);
        std::int32_t read = 0;
        UChar32 c;
        U8_NEXT(bytes + lead, read, length, c);
        // A character past U+FFFF is two UTF-16 units, neither of them white space.
        if (c < 0 || read != length || c > 0xFFFF || !Writes::isWhiteSpace(QChar(char16_t(c))))
            break;
        keep = lead;
    }
    writeUtf8(title);
    writeUtf8("\n");
    writeUtf8(content.first(keep));
    writeUtf8("\n\n");
}

void NovelCreator::finish()
{
    output();
    writeBuffer();
    // commit() does not fail when bytes still buffered cannot be written: the file is unbuffered,
    // and ours went out above.
    errno = 0;
    if (!_output->commit())
        throw writeFailure(*_output, errno);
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

void NovelCreator::writeUtf8(QByteArrayView bytes)
{
    output();
    _buffer.append(bytes);
    if (_buffer.size() >= bufferBytes)
        writeBuffer();
}

void NovelCreator::writeBuffer()
{
    if (_buffer.isEmpty())
        return;
    errno = 0;
    const qint64 written = output().write(_buffer);
    if (written != _buffer.size())
        throw writeFailure(*_output, errno, written, _buffer.size());
    _buffer.resize(0);
}
