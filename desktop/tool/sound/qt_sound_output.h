#pragma once

#include "module/sound/sound_output.h"

// Sounds through Qt Multimedia. Without an audio device every player is silent and one log line
// says so; nothing fails.
class QtSoundOutput : public SoundOutput
{
public:
    std::unique_ptr<SoundVoice> createVoice(const QString &file, const VoiceSettings &settings) override;

private:
    bool _reportedNoDevice = false;
};
