/*
 * Plays WAV bytes by parsing them, asking the audio library about the format and letting a port
 * pull samples from an endless in-memory device. A new sound tears down the previous one first,
 * and a refusal before the port is opened logs and returns with nothing playing. The port reads
 * the source through a raw pointer, so teardown drops the port before the source.
 */
#include "qt_ambient_output.h"

#include "module/write/speech/audio/audio_port.h"
#include "tool/log/common_log.h"
#include "tool/part/part_library.h"
#include "util/app_exception.h"
#include "util/wav_pcm.h"

#include <QPointer>

#include <algorithm>

LoopingPcm::LoopingPcm(QByteArray pcm, QObject *parent)
    : QIODevice(parent)
    , _pcm(std::move(pcm))
{ }

qint64 LoopingPcm::bytesAvailable() const
{
    // An endless source has no remainder to count, so the whole buffer is reported wherever the
    // read position stands.
    return _pcm.isEmpty() ? 0 : _pcm.size() + QIODevice::bytesAvailable();
}

qint64 LoopingPcm::readData(char *data, qint64 maxSize)
{
    // Without this the loop below would make no progress and then divide by zero.
    if (_pcm.isEmpty())
        return 0;
    qint64 written = 0;
    while (written < maxSize) {
        // Copies up to the end of the buffer, then wraps. With 10 bytes, position 8 and 15 wanted,
        // the chunks are 2, 10 and 3, and the position ends at 3.
        const qint64 chunk = std::min(maxSize - written, qint64(_pcm.size()) - _at);
        std::copy_n(_pcm.constData() + _at, chunk, data + written);
        written += chunk;
        _at = (_at + chunk) % _pcm.size();
    }
    return written;
}

QtAmbientOutput::QtAmbientOutput(AudioPart *part, QObject *parent)
    : AmbientOutput(parent)
    , _part(part)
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
    const std::optional<WavPcm> wave = WavPcm::parse(wav);
    if (!wave) {
        fail(QStringLiteral("不是可播放的声音"));
        return;
    }
    // A part given to the constructor wins; otherwise the library is asked at each start, so a
    // failed load is tried again with the next sound.
    AudioPart *part = _part;
    if (!part) {
        try {
            part = &PartLibrary::entry<AudioPart>(
                QStringLiteral("corvane_audio_part"), QStringLiteral("声音"));
        } catch (const AppException &error) {
            fail(error.message());
            return;
        }
    }
    const AudioPortFormat format {wave->sampleRate, wave->channels};
    const AudioPart::Check check = part->supports(format);
    if (check == AudioPart::Check::noDevice) {
        fail(QStringLiteral("没有音频输出设备"));
        return;
    }
    if (check == AudioPart::Check::unsupported) {
        fail(QStringLiteral("音频输出设备不支持此格式"));
        return;
    }
    // The callback holds a weak pointer, so a report that comes after this object is gone is
    // ignored.
    QPointer<QtAmbientOutput> self = this;
    _port = part->open(format, 0, [self] {
        if (self)
            self->fail(QStringLiteral("音频输出失败"));
    });
    // Set before the start so that the first samples already have the right loudness.
    _port->setVolume(volume);
    _source = new LoopingPcm(wave->samples, this);
    _source->open(QIODevice::ReadOnly);
    if (!_port->start(_source)) {
        // If the callback has already reported during the start, the flag in fail() keeps it to
        // one log line.
        stop();
        fail(QStringLiteral("音频输出失败"));
    }
}

void QtAmbientOutput::setVolume(double volume)
{
    if (_port)
        _port->setVolume(volume);
}

void QtAmbientOutput::stop()
{
    _port.reset();
    delete _source;
    _source = nullptr;
}
