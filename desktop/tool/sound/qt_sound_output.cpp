/*
 * Plays short sound files through one audio port that reads from a mixer. Creating a voice makes
 * the stream on first need, then finds the clip for its file and rate or starts a background load
 * of it. Playing hands the clip's samples to the stream, which opens its port if closed and puts
 * off the quiet timer that closes it. Presses that come before the clip is loaded wait in the clip
 * and start when the load ends. Without a usable device the voices are silent ones.
 */
#include "desktop/tool/sound/qt_sound_output.h"

#include "desktop/tool/sound/sound_mixer.h"
#include "module/write/speech/audio/audio_port.h"
#include "tool/log/common_log.h"
#include "tool/part/part_library.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"
#include "util/wav_pcm.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <vector>

// The audio stream of the typing sounds: the mixer and the sink that reads it. It belongs to the
// application object, so that it goes before Qt Multimedia does.
class SoundStream : public QObject
{
public:
    SoundStream(AudioPart &part, const AudioPortFormat &format)
        : QObject(QCoreApplication::instance())
        , _part(part)
        , _format(format)
        , _mixer(format.sampleRate, format.channels, QtSoundOutput::maxVoices, this)
    {
        _quiet.setSingleShot(true);
        _quiet.setInterval(quietMs);
        // Sounds longer than the interval get another round: a single 4-second sound is still
        // playing when the timer fires at 3 seconds, so the port closes at about 6.
        connect(&_quiet, &QTimer::timeout, this, [this] {
            if (_mixer.playing() > 0)
                _quiet.start();
            else
                close();
        });
    }
    // The port reads from the mixer, so it goes first, while the mixer still lives.
    ~SoundStream() override { close(); }

    const SoundMixer &mixer() const { return _mixer; }
    bool isOpen() const { return _port != nullptr; }

    // Returns the playback's id, or 0 when the port cannot be opened or there are no samples. Each
    // call with an open port restarts the quiet timer, so steady typing keeps the port open. After
    // a failure the next press tries to open it again.
    quint64 start(std::shared_ptr<const QByteArray> samples, double volume)
    {
        if (!_port && !open())
            return 0;
        _quiet.start();
        return _mixer.start(std::move(samples), volume);
    }

private:
    static constexpr int quietMs = 3000;
    static constexpr int latencyMs = 60;

    bool open()
    {
        // The failure notice may come after this object has gone, so it holds a guarded pointer.
        QPointer<SoundStream> self = this;
        _port = _part.open(_format, latencyMs, [self] {
            if (self)
                self->fail();
        });
        if (!_port->start(&_mixer)) {
            fail();
            return false;
        }
        return true;
    }

    void fail()
    {
        // A second notice of the same failure, or one that follows a close, finds no port and does
        // nothing.
        if (!_port)
            return;
        // One log line for the stream's lifetime, although later presses may fail again.
        if (!_failureLogged) {
            _failureLogged = true;
            CommonLog::logWarn(
                QStringLiteral("QtSoundOutput: the audio output failed, typing sounds are silent"));
        }
        // Deleted later: this may run inside the output's own notice.
        _port->stop();
        // Given up before it is deleted: isOpen() is false at once, and a new press can open
        // another port while this one waits for the event loop.
        AudioPort *failed = _port.release();
        QTimer::singleShot(0, QCoreApplication::instance(), [failed] { delete failed; });
    }

    void close() { _port.reset(); }

    AudioPart &_part;
    AudioPortFormat _format;
    SoundMixer _mixer;
    std::unique_ptr<AudioPort> _port;
    QTimer _quiet;
    bool _failureLogged = false;
};

// A voice's press that waits for its clip, and the playback it started.
struct VoiceState
{
    // Owned by the voice and only weakly known to the clip, so a voice destroyed while its clip
    // loads takes its waiting press with it. A playback of 0 means that none was started.
    double volume = 1.0;
    bool waiting = false;
    quint64 playback = 0;
};

// One sound file in the stream's format; read once and shared by every voice that plays it.
struct QtSoundOutput::Clip
{
    // Set when the reading is over, also when it failed; a loaded clip without samples stays
    // silent and is not read again.
    bool loaded = false;
    std::shared_ptr<const QByteArray> samples; // none when the file cannot be played
    std::vector<std::weak_ptr<VoiceState>> waiting;
};

namespace {

class SilentVoice : public SoundVoice
{
public:
    bool isPlaying() const override { return false; }
    void play() override { }
};

class StreamVoice : public SoundVoice
{
public:
    StreamVoice(QPointer<SoundStream> stream, std::shared_ptr<QtSoundOutput::Clip> clip, double volume)
        : _stream(std::move(stream))
        , _clip(std::move(clip))
        , _state(std::make_shared<VoiceState>())
    {
        _state->volume = volume;
    }
    bool isPlaying() const override
    {
        // A press still waiting for its clip counts as playing, though nothing sounds yet.
        return _state->waiting
            || (_stream && _state->playback != 0 && _stream->mixer().isPlaying(_state->playback));
    }
    void play() override
    {
        if (!_clip->loaded) {
            // The first press of a sound still being read plays once it is ready.
            if (!_state->waiting) {
                // Entered once: three presses during the load give one sound when it is ready.
                _state->waiting = true;
                _clip->waiting.push_back(_state);
            }
            return;
        }
        // Only the newest playback's id is kept. An earlier one from the same voice sounds on to
        // its end, but isPlaying() no longer follows it.
        if (_stream && _clip->samples)
            _state->playback = _stream->start(_clip->samples, _state->volume);
    }

private:
    QPointer<SoundStream> _stream;
    std::shared_ptr<QtSoundOutput::Clip> _clip;
    std::shared_ptr<VoiceState> _state;
};

// Reads, decodes and fits a sound file on a pool thread; empty when it is no playable WAV.
QCoro::Task<> loadClip(QPointer<SoundStream> stream, std::weak_ptr<QtSoundOutput::Clip> clip, QString file,
    double rate, int sampleRate, int channels)
{
    // Runs on another thread, so it captures copies and touches neither the clip nor the stream.
    auto reading = [file, rate, sampleRate, channels] {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return QByteArray();
        const std::optional<WavPcm> wav = WavPcm::parse(in.readAll());
        return wav ? SoundMixer::fit(*wav, rate, sampleRate, channels) : QByteArray();
    };
    const QByteArray samples = co_await runInBackground(std::move(reading));
    // The clip is held weakly during the load: when the last voice using it has gone, the result
    // is dropped.
    const std::shared_ptr<QtSoundOutput::Clip> ready = clip.lock();
    if (!ready)
        co_return;
    ready->loaded = true;
    if (samples.isEmpty())
        CommonLog::logWarn(QStringLiteral("QtSoundOutput: %1 is no playable WAV file").arg(file));
    else
        ready->samples = std::make_shared<const QByteArray>(samples);
    // Taken out of the clip first, so the list there is empty again and the loop runs over one
    // that nothing else can change.
    std::vector<std::weak_ptr<VoiceState>> waiting;
    waiting.swap(ready->waiting);
    for (const std::weak_ptr<VoiceState> &weak : waiting) {
        const std::shared_ptr<VoiceState> state = weak.lock();
        if (!state)
            continue;
        state->waiting = false;
        if (stream && ready->samples)
            state->playback = stream->start(ready->samples, state->volume);
    }
}

} // namespace

QtSoundOutput::QtSoundOutput() = default;

QtSoundOutput::~QtSoundOutput()
{
    // The application object owns the stream too and may have deleted it already; the guarded
    // pointer is then null, and deleting null does nothing.
    delete _stream.data();
}

// Gives the stream, made on first use, or null. A failed look for a device is remembered, so this
// object does not try again and logs the reason once.
SoundStream *QtSoundOutput::stream()
{
    if (_stream)
        return _stream;
    if (_reportedNoDevice)
        return nullptr;
    AudioPart *part = nullptr;
    AudioPortFormat format;
    AudioPart::Check check = AudioPart::Check::noDevice;
    try {
        part = &PartLibrary::entry<AudioPart>(QStringLiteral("corvane_audio_part"), QStringLiteral("声音"));
        check = part->preferredFormat(&format);
    } catch (const AppException &error) {
        _reportedNoDevice = true;
        CommonLog::logWarn(QStringLiteral("QtSoundOutput: ") + error.message()
            + QStringLiteral(", typing sounds are silent"));
        return nullptr;
    }
    if (check != AudioPart::Check::ok) {
        _reportedNoDevice = true;
        CommonLog::logWarn(check == AudioPart::Check::noDevice
                ? QStringLiteral("QtSoundOutput: no audio output device, typing sounds are silent")
                : QStringLiteral("QtSoundOutput: the audio output device takes no 16-bit sound, typing "
                                 "sounds are silent"));
        return nullptr;
    }
    _stream = new SoundStream(*part, format);
    return _stream;
}

std::unique_ptr<SoundVoice> QtSoundOutput::createVoice(const QString &file, const VoiceSettings &settings)
{
    SoundStream *output = stream();
    if (!output)
        return std::make_unique<SilentVoice>();
    // The rate is part of the key because the samples are resampled for it; the volume is not,
    // since the mixer applies it at each start. One file at rates 1 and 1.5 makes two clips, at
    // two volumes just one.
    const QString key = file + QLatin1Char('|') + QString::number(settings.rate);
    std::shared_ptr<Clip> clip = _clips.value(key).lock();
    if (!clip) {
        clip = std::make_shared<Clip>();
        // The map holds its clips weakly, so entries whose voices have gone are swept out whenever
        // a new clip is added.
        _clips.removeIf([](const auto &entry) { return entry.value().expired(); });
        _clips.insert(key, clip);
        const int sampleRate = output->mixer().sampleRate();
        const int channels = output->mixer().channels();
        detachLogged(loadClip(output, clip, file, settings.rate, sampleRate, channels),
            QStringLiteral("QtSoundOutput.load"));
    }
    return std::make_unique<StreamVoice>(output, std::move(clip), settings.volume);
}

int QtSoundOutput::sounding() const
{
    return _stream ? _stream->mixer().playing() : 0;
}

bool QtSoundOutput::isStreaming() const
{
    return _stream && _stream->isOpen();
}
