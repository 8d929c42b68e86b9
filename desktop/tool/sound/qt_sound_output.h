#pragma once

#include "module/sound/sound_output.h"

#include <QHash>
#include <QPointer>

#include <memory>

class SoundStream;

// Typing sounds through Qt Multimedia: every sound file is read once (off the UI thread) into PCM,
// and all sounds play through one audio stream that adds them together, at most `maxVoices` at a
// time (a press beyond that cuts the oldest sound short). The stream closes after a few quiet
// seconds. Without an audio device, or when it fails, sounds are silent and one log line says why;
// nothing fails.
class QtSoundOutput : public SoundOutput
{
public:
    static constexpr int maxVoices = 8;

    QtSoundOutput();
    ~QtSoundOutput() override;

    std::unique_ptr<SoundVoice> createVoice(const QString &file, const VoiceSettings &settings) override;

    // How many sounds the stream is playing now.
    int sounding() const;
    // Whether the audio stream is open.
    bool isStreaming() const;

    struct Clip;

private:
    SoundStream *stream();

    QPointer<SoundStream> _stream;
    bool _reportedNoDevice = false;
    QHash<QString, std::weak_ptr<Clip>> _clips;
};
