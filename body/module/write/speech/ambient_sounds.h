#pragma once

#include <QByteArray>
#include <QStringList>

// The ambient sounds that come with the program, made here rather than shipped: a few seconds of
// shaped noise or tone, as 16-bit mono WAV, meant to be looped.
class AmbientSounds
{
public:
    static constexpr int sampleRate = 16000;

    static inline const QString rain = QStringLiteral("rain");
    static inline const QString wind = QStringLiteral("wind");
    static inline const QString stream = QStringLiteral("stream");

    static QStringList names();
    // The WAV bytes of a sound; empty for a name that is not ours. The same name gives the same bytes.
    static QByteArray wav(const QString &name);
};
