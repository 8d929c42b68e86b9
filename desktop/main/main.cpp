#include "desktop/main/program_main.h"
#include "desktop/main/program_names.h"
#include "desktop/platform/home_picture/home_picture_stage.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// The folder this program was started from; nothing when it cannot be known. Never the working folder,
// from which a library of anyone's would be opened.
std::string ownFolder()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || size_t(length) >= sizeof path)
        return {};
    const std::string self(path, size_t(length));
    const size_t slash = self.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : self.substr(0, slash);
}

} // namespace

// Starts the program in two steps: the home page as the last start left it is put on screen first,
// with nothing loaded but libxcb, then the program itself (Qt and everything of ours) is opened from
// the library beside this one, which takes most of the time before Qt can draw.
int main(int argc, char **argv)
{
    // A second start, which only hands over its arguments, the title bar's process and a start told to
    // draw elsewhere show nothing.
    HomePictureStage picture;
    if (!ProgramNames::titleBar(argc, argv) && !ProgramNames::drawsElsewhere(argc, argv))
        picture.show(HomePictureStage::fromEnvironment(
            argv[0], ProgramNames::application, ProgramNames::display, ProgramNames::channel));

    const std::string folder = ownFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "corvane: the program's own folder is unknown (/proc/self/exe)\n");
        return 127;
    }
    const std::string library = folder + "/" + ProgramNames::library;
    // Bound lazily, as the libraries of a program are.
    void *program = dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!program) {
        std::fprintf(stderr, "corvane: %s\n", dlerror());
        return 127;
    }
    const auto run = reinterpret_cast<ProgramMain>(dlsym(program, ProgramNames::entry));
    if (!run) {
        std::fprintf(stderr, "corvane: %s\n", dlerror());
        return 127;
    }
    // The library stays open to the end: its objects are destroyed at exit.
    return run(argc, argv, &picture);
}
