#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Where an ambient sound is played: the platform's audio output, or a recording in tests.
class AmbientOutput : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Plays the WAV bytes in a loop at the volume (0…1). A failure is logged, never raised.
    virtual void play(const QString &name, const QByteArray &wav, double volume) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void stop() = 0;
};
