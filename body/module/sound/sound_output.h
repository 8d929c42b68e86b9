#pragma once

#include <QString>

#include <memory>

// One player of one sound file.
class SoundVoice
{
public:
    virtual ~SoundVoice() = default;
    virtual bool isPlaying() const = 0;
    virtual void play() = 0;
};

struct VoiceSettings
{
    double volume = 1.0;
    double rate = 1.0;
    // The player lets go of its file once the sound has finished (previews); otherwise it stops
    // and keeps it for the next press.
    bool releaseOnFinish = false;
};

// Where sounds are played: the audio device in the program. Installed once by the desktop front
// end; without one, nothing sounds.
class SoundOutput
{
public:
    virtual ~SoundOutput() = default;
    virtual std::unique_ptr<SoundVoice> createVoice(const QString &file, const VoiceSettings &settings) = 0;

    static SoundOutput *installed();
    static void install(SoundOutput *output);
};
