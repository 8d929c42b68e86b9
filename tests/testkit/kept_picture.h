#pragma once

#include "desktop/platform/first_frame/first_frame_file.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>

namespace testkit {

// The picture of the home page kept in `file` for the next start, as that start shows it; a null image
// when the file holds none.
inline QImage keptPicture(const QString &file)
{
    QFile kept(file);
    if (!kept.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = kept.readAll();
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    const auto header = FirstFrameFile::parseHeader(data, size_t(bytes.size()));
    if (!header)
        return {};
    return QImage(
        data + FirstFrameFile::headerSize, int(header->width), int(header->height), QImage::Format_RGB32)
        .copy();
}

// What `window` shows now, in the kept picture's pixel format.
inline QImage shownPicture(QWidget *window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace testkit
