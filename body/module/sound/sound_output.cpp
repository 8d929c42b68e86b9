/*
 * Keeps one non-owning pointer to the installed output, null until install() is called, and gives
 * the slate a callback that nulls it.
 */
#include "module/sound/sound_output.h"

#include "util/global_slate.h"

namespace {

SoundOutput *&current()
{
    static SoundOutput *output = nullptr;
    static const GlobalSlate::Member joined("SoundOutput", [] { output = nullptr; });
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
