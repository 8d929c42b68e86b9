#pragma once

#include <cstring>

class FirstFrameStage;

// The names the program goes by, shared by its two pieces: the small starter (corvane_app) and the
// program it opens (corvane_program.so).
struct ProgramNames
{
    static constexpr const char *application = "corvane";
    static constexpr const char *display = "墨岚创作";
    // The single-instance channel.
    static constexpr const char *channel = "zerapond";
    // The library beside the starter that holds the program.
    static constexpr const char *library = "corvane_program.so";
    static constexpr const char *entry = "corvaneProgramMain";

    // The web-view window service starts the program again to draw a title bar; such a process is
    // marked by this first argument followed by the window id.
    static bool titleBar(int argc, char **argv)
    {
        return argc > 1 && std::strcmp(argv[1], "--webview-titlebar") == 0;
    }
};

// The program: Qt, the window and everything of ours. `picture` is the home page shown before it was
// opened (none shown when it refused); it goes once the main window has painted.
extern "C" __attribute__((visibility("default"))) int corvaneProgramMain(
    int argc, char **argv, FirstFrameStage *picture);
using ProgramMain = int (*)(int argc, char **argv, FirstFrameStage *picture);
