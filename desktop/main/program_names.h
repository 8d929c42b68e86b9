#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>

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

    // Qt is told where to draw (-display, -platform, with one dash or two): the starter, which does
    // not read Qt's arguments, cannot tell where the window will be.
    static bool drawsElsewhere(int argc, char **argv)
    {
        for (int i = 1; i < argc; ++i) {
            const char *argument = argv[i];
            if (argument[0] != '-')
                continue;
            argument += argument[1] == '-' ? 2 : 1;
            for (const char *option : {"display", "platform"}) {
                const size_t length = std::strlen(option);
                if (std::strncmp(argument, option, length) == 0
                    && (argument[length] == '\0' || argument[length] == '='))
                    return true;
            }
        }
        return false;
    }
};
