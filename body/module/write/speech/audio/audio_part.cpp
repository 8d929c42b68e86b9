/*
 * Answers format questions and opens sinks on whatever output device is the default at the moment
 * of each call, all through one object behind a C entry point. An opened sink pulls its samples
 * from the caller's QIODevice and reports trouble through its state signal. Opening checks neither
 * device nor format, so the caller has to ask first.
 */
#include "audio_port.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>

namespace {

QAudioFormat qtFormat(const AudioPortFormat &format)
{
    QAudioFormat made;
    made.setSampleFormat(QAudioFormat::Int16);
    made.setSampleRate(format.sampleRate);
    made.setChannelCount(format.channels);
    return made;
}

class SinkPort : public AudioPort
{
public:
    SinkPort(
        const QAudioDevice &device, const QAudioFormat &format, int bufferMs, std::function<void()> failed)
        : _sink(device, format)
    {
        // Qt counts the duration in microseconds, hence the factor 1000. For 44.1 kHz stereo, 100
        // ms come to 17640 bytes. The size has to be set before the start to take effect.
        if (bufferMs > 0)
            _sink.setBufferSize(format.bytesForDuration(qint64(bufferMs) * 1000));
        QObject::connect(
            &_sink, &QAudioSink::stateChanged, &_sink, [this, failed = std::move(failed)](QAudio::State) {
                if (_sink.error() != QAudio::NoError && _sink.error() != QAudio::UnderrunError && failed)
                    failed();
            });
    }

    // The qualified name makes plain that no override further down is reached from a destructor.
    ~SinkPort() override { SinkPort::stop(); }

    bool start(QIODevice *source) override
    {
        _sink.start(source);
        return _sink.error() == QAudio::NoError;
    }

    void setVolume(double volume) override { _sink.setVolume(volume); }

    void stop() override
    {
        // Disconnecting comes first, so that the state change caused by stopping is not passed on
        // to the failure callback.
        _sink.disconnect();
        _sink.stop();
    }

private:
    QAudioSink _sink;
};

class MultimediaAudioPart final : public AudioPart
{
public:
    Check preferredFormat(AudioPortFormat *format) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return Check::noDevice;
        const QAudioFormat preferred = device.preferredFormat();
        // A device without a preferred rate counts as 44100 Hz, and one that prefers six channels
        // is asked for two. The result is written to `format` only once the device has accepted
        // it.
        AudioPortFormat wanted {preferred.sampleRate() > 0 ? preferred.sampleRate() : 44100,
            std::clamp(preferred.channelCount(), 1, 2)};
        if (device.isFormatSupported(qtFormat(wanted))) {
            *format = wanted;
            return Check::ok;
        }
        wanted = {44100, 2};
        if (device.isFormatSupported(qtFormat(wanted))) {
            *format = wanted;
            return Check::ok;
        }
        return Check::unsupported;
    }

    Check supports(const AudioPortFormat &format) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return Check::noDevice;
        return device.isFormatSupported(qtFormat(format)) ? Check::ok : Check::unsupported;
    }

    std::unique_ptr<AudioPort> open(
        const AudioPortFormat &format, int bufferMs, std::function<void()> failed) override
    {
        return std::make_unique<SinkPort>(
            QMediaDevices::defaultAudioOutput(), qtFormat(format), bufferMs, std::move(failed));
    }
};

} // namespace

extern "C" Q_DECL_EXPORT void *corvane_part_entry()
{
    // Static, so the returned pointer stays good between calls. The caller does not own it, and
    // the protected destructor of AudioPart keeps it from being deleted through the interface.
    static MultimediaAudioPart part;
    return &part;
}
