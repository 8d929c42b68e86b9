#pragma once

#include <thread>

// Fontconfig reads its configuration and the font caches once per process, when Qt first looks a
// font up: the home page's first text, on the UI thread. This reads them on a thread of its own
// while the UI thread reads the settings and opens the stores; the destructor waits for it.
class FontConfigWarmUp
{
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

private:
    std::thread _thread;
};
