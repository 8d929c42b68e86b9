#pragma once

#include "ambient_output.h"

#include <QIODevice>

#include <optional>

class QAudioSink;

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

// An ambient sound through Qt Multimedia's audio output. Without an audio device, or when the device
// fails, it logs one line and stays silent.
class QtAmbientOutput : public AmbientOutput
{
    Q_OBJECT

public:
    explicit QtAmbientOutput(QObject *parent = nullptr);
    ~QtAmbientOutput() override;

    void play(const QString &name, const QByteArray &wav, double volume) override;
    void setVolume(double volume) override;
    void stop() override;

private:
    void fail(const QString &reason);

    QString _name;
    QAudioSink *_sink = nullptr;
    LoopingPcm *_source = nullptr;
    bool _failureLogged = false;
};
