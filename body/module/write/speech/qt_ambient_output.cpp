#include "qt_ambient_output.h"

#include "tool/log/common_log.h"
#include "util/wav_pcm.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>

namespace {

struct Wave
{
    QAudioFormat format;
    QByteArray pcm;
};

// The format and samples of a WAV; none when the bytes are not one.
std::optional<Wave> parseWav(const QByteArray &wav)
{
    const std::optional<WavPcm> read = WavPcm::parse(wav);
    if (!read)
        return std::nullopt;
    Wave wave;
    wave.format.setSampleRate(read->sampleRate);
    wave.format.setChannelCount(read->channels);
    wave.format.setSampleFormat(QAudioFormat::Int16);
    wave.pcm = read->samples;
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
