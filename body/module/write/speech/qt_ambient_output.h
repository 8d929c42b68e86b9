#pragma once

#include "ambient_output.h"

#include <QIODevice>

#include <memory>

class AudioPart;
class AudioPort;

// Reads PCM bytes round and round.
class LoopingPcm : public QIODevice
{
    Q_OBJECT

public:
    explicit LoopingPcm(QByteArray pcm, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray _pcm;
    qint64 _at = 0;
};

// An ambient sound through Qt Multimedia's audio output (loaded with the first sound). Without it,
// without an audio device, or when the device fails, it logs one line and stays silent.
class QtAmbientOutput : public AmbientOutput
{
    Q_OBJECT

public:
    // `part` null: the audio library loaded with the first sound.
    explicit QtAmbientOutput(AudioPart *part = nullptr, QObject *parent = nullptr);
    ~QtAmbientOutput() override;

    void play(const QString &name, const QByteArray &wav, double volume) override;
    void setVolume(double volume) override;
    void stop() override;

    // Whether a sound is on the audio output.
    bool isPlaying() const { return _port != nullptr; }

private:
    void fail(const QString &reason);

    AudioPart *_part = nullptr;
    QString _name;
    std::unique_ptr<AudioPort> _port;
    LoopingPcm *_source = nullptr;
    bool _failureLogged = false;
};
