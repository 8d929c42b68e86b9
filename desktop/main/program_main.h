#pragma once

#include "desktop/main/program_names.h"

class HomePictureStage;

// The program: Qt, the window and everything of ours. `picture` is the home page shown before it was
// opened (none shown when it refused); it goes once the main window has painted.
extern "C" __attribute__((visibility("default"))) int corvaneProgramMain(
    int argc, char **argv, HomePictureStage *picture);
using ProgramMain = int (*)(int argc, char **argv, HomePictureStage *picture);
