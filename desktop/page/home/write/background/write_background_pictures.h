#pragma once

#include "util/global_slate.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

// The background pictures, decoded once on a pool thread and kept for every painter on the UI thread
// (the few last used). A file that is missing or no picture is remembered as failed until it is asked
// for again after `forget`.
class WriteBackgroundPictures : public QObject
{
    Q_OBJECT

public:
    // Pictures are decoded at most this large on their longer side.
    static constexpr int maxSide = 3840;
    static constexpr int kept = 3;

    static WriteBackgroundPictures &instance();

    // The decoded picture; none while it is decoded (`decoded` follows) or when it failed (`failed`).
    std::optional<QImage> picture(const QString &path);
    bool failed(const QString &path) const { return _failed.contains(path); }
    bool decoding(const QString &path) const { return _decoding.contains(path); }
    // Drops what is kept of a file (a picture deleted or written again).
    void forget(const QString &path);
    // Decodes done since start (a picture is decoded once however often it is painted).
    int decodeCount() const { return _decodeCount; }

signals:
    // The picture of the path is ready, or failed.
    void decoded(const QString &path);

private:
    friend class GlobalSlate::Lazy<WriteBackgroundPictures>;
    WriteBackgroundPictures() = default;
    QCoro::Task<> decode(QString path);

    QHash<QString, QImage> _images;
    QStringList _recent;
    QSet<QString> _decoding;
    QSet<QString> _failed;
    int _decodeCount = 0;
};
