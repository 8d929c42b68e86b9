#include "module/sound/sound_output.h"

namespace {

SoundOutput *&current()
{
    static SoundOutput *output = nullptr;
    return output;
}

} // namespace

SoundOutput *SoundOutput::installed()
{
    return current();
}

void SoundOutput::install(SoundOutput *output)
{
    current() = output;
}
