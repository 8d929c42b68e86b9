/*
 * Gives a path text its own type, built only explicitly from a string. Equality and qHash both use
 * the unchanged text, so two spellings of one location are two different hash keys.
 */
#pragma once

#include <QFileInfo>
#include <QHash>
#include <QString>

// A path text; two values are equal when their texts are.
class PlatformPath
{
public:
    PlatformPath() = default;
    explicit PlatformPath(QString source)
        : _source(std::move(source))
    { }

    const QString &source() const { return _source; }
    QFileInfo file() const { return QFileInfo(_source); }
    QString toString() const { return _source; }

    friend bool operator==(const PlatformPath &, const PlatformPath &) = default;

private:
    QString _source;
};

inline size_t qHash(const PlatformPath &path, size_t seed = 0)
{
    return qHash(path.source(), seed);
}
