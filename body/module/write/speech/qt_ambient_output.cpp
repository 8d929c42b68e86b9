#include "qt_ambient_output.h"

#include "tool/log/common_log.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QtEndian>

#include <algorithm>

namespace {

struct Wave
{
    QAudioFormat format;
    QByteArray pcm;
};

// The format and samples of a 16-bit PCM WAV; none when the bytes are not one.
std::optional<Wave> parseWav(const QByteArray &wav)
{
    if (wav.size() < 44 || !wav.startsWith("RIFF") || wav.mid(8, 8) != "WAVEfmt ")
        return std::nullopt;
    const char *d = wav.constData();
    const quint16 kind = qFromLittleEndian<quint16>(d + 20);
    const quint16 channels = qFromLittleEndian<quint16>(d + 22);
    const quint32 rate = qFromLittleEndian<quint32>(d + 24);
    const quint16 bits = qFromLittleEndian<quint16>(d + 34);
    const quint32 size = qFromLittleEndian<quint32>(d + 40);
    if (kind != 1 || bits != 16 || channels < 1 || channels > 2 || rate < 8000 || rate > 192000
        || wav.mid(36, 4) != "data" || size == 0 || size > quint32(wav.size() - 44))
        return std::nullopt;
    Wave wave;
    wave.format.setSampleRate(int(rate));
    wave.format.setChannelCount(channels);
    wave.format.setSampleFormat(QAudioFormat::Int16);
    wave.pcm = wav.mid(44, int(size));
    return wave;
}

} // namespace

LoopingPcm::LoopingPcm(QByteArray pcm, QObject *parent)
    : QIODevice(parent)
    , _pcm(std::move(pcm))
{ }

qint64 LoopingPcm::bytesAvailable() const
{
    return _pcm.isEmpty() ? 0 : _pcm.size() + QIODevice::bytesAvailable();
}

qint64 LoopingPcm::readData(char *data, qint64 maxSize)
{
    if (_pcm.isEmpty())
        return 0;
    qint64 written = 0;
    while (written < maxSize) {
        const qint64 chunk = std::min(maxSize - written, qint64(_pcm.size()) - _at);
        std::copy_n(_pcm.constData() + _at, chunk, data + written);
        written += chunk;
        _at = (_at + chunk) % _pcm.size();
    }
    return written;
}

QtAmbientOutput::QtAmbientOutput(QObject *parent)
    : AmbientOutput(parent)
{ }

QtAmbientOutput::~QtAmbientOutput()
{
    stop();
}

void QtAmbientOutput::fail(const QString &reason)
{
    if (_failureLogged)
        return;
    _failureLogged = true;
    CommonLog::logWarn(QStringLiteral("环境音 ") + _name + QStringLiteral(": ") + reason);
}

void QtAmbientOutput::play(const QString &name, const QByteArray &wav, double volume)
{
    stop();
    _name = name;
    _failureLogged = false;
    const std::optional<Wave> wave = parseWav(wav);
    if (!wave) {
        fail(QStringLiteral("不是可播放的声音"));
        return;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        fail(QStringLiteral("没有音频输出设备"));
        return;
    }
    if (!device.isFormatSupported(wave->format)) {
        fail(QStringLiteral("音频输出设备不支持此格式"));
        return;
    }
    _sink = new QAudioSink(device, wave->format, this);
    _sink->setVolume(volume);
    connect(_sink, &QAudioSink::stateChanged, this, [this](QAudio::State) {
        if (_sink && _sink->error() != QAudio::NoError && _sink->error() != QAudio::UnderrunError)
            fail(QStringLiteral("音频输出失败"));
    });
    _source = new LoopingPcm(wave->pcm, this);
    _source->open(QIODevice::ReadOnly);
    _sink->start(_source);
    if (_sink->error() != QAudio::NoError)
        fail(QStringLiteral("音频输出失败"));
}

void QtAmbientOutput::setVolume(double volume)
{
    if (_sink)
        _sink->setVolume(volume);
}

void QtAmbientOutput::stop()
{
    if (_sink) {
        _sink->stop();
        delete _sink;
        _sink = nullptr;
    }
    delete _source;
    _source = nullptr;
}
