#pragma once

#include <functional>
#include <memory>

class QIODevice;

// The rate and channels of 16-bit PCM.
struct AudioPortFormat
{
    int sampleRate = 0;
    int channels = 0;
};

// An output of 16-bit PCM on the default audio device, made by the library corvane_audio_part (Qt
// Multimedia). Deleting it stops it.
class AudioPort
{
public:
    virtual ~AudioPort() = default;

    // Starts reading the source; false when the device failed at once.
    virtual bool start(QIODevice *source) = 0;
    // 0…1.
    virtual void setVolume(double volume) = 0;
    virtual void stop() = 0;
};

// The entry object of corvane_audio_part.
class AudioPart
{
public:
    enum class Check { ok, noDevice, unsupported };

    // The default device's own format for 16-bit sound: its preferred rate with one or two channels,
    // else 44.1 kHz stereo.
    virtual Check preferredFormat(AudioPortFormat *format) = 0;
    virtual Check supports(const AudioPortFormat &format) = 0;
    // An output on the default device with a buffer of `bufferMs` (0: the device's own). `failed` is
    // told when the output fails while it plays (running short of samples is no failure).
    virtual std::unique_ptr<AudioPort> open(
        const AudioPortFormat &format, int bufferMs, std::function<void()> failed)
        = 0;

protected:
    ~AudioPart() = default;
};
