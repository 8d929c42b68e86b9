// Opening the program library: what the starter's dlopen of corvane_program.so costs before Qt can
// start (mapping it and the libraries it needs, the loader's symbol lookups and relocations, the
// static constructors), beside the baseline of opening the Qt widgets library alone, which is what a
// minimal Qt program (startup_baseline) loads before its main().
//
// Each opening runs in a fresh process (this program started again with "open <library>"), as the
// starter opens it, lazily bound and local; the two alternate, so that both meet the same load of
// the machine. Prints the median and the spread of the wall and CPU time of each and their ratio,
// and, from one more opening of each under LD_DEBUG=statistics, the loader's symbol lookups (those
// not answered by its cache of the last one) and the relocations answered from that cache.
//
//   bench_program_open [runs]   (default 21)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

double milliseconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The child: opens the library and prints the wall and CPU time it took.
int openOnce(const char *library)
{
    const double wall = milliseconds(CLOCK_MONOTONIC);
    const double cpu = milliseconds(CLOCK_PROCESS_CPUTIME_ID);
    if (!dlopen(library, RTLD_LAZY | RTLD_LOCAL)) {
        std::fprintf(stderr, "bench_program_open: %s\n", dlerror());
        return 1;
    }
    std::printf(
        "%.3f %.3f\n", milliseconds(CLOCK_MONOTONIC) - wall, milliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpu);
    return 0;
}

std::string selfPath()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        std::fprintf(stderr, "bench_program_open: /proc/self/exe unreadable\n");
        std::exit(1);
    }
    return std::string(path, size_t(length));
}

// Runs this program again on `library` with `extraEnvironment` added; answers what it printed.
std::string runChild(const std::string &library, const std::vector<std::string> &extraEnvironment)
{
    char outName[] = "/tmp/bench_program_open_XXXXXX";
    const int out = mkstemp(outName);
    if (out < 0) {
        std::perror("bench_program_open: mkstemp");
        std::exit(1);
    }
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string self = selfPath();
    std::string open = "open";
    std::string target = library;
    char *argv[] = {const_cast<char *>(self.c_str()), open.data(), target.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
        std::perror("bench_program_open: posix_spawn");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(child, &status, 0);
    close(out);
    std::ifstream in(outName);
    std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(outName);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_program_open: opening %s failed\n", library.c_str());
        std::exit(1);
    }
    return printed;
}

struct Runs
{
    std::vector<double> wall;
    std::vector<double> cpu;

    void add(const std::string &printed)
    {
        double w = 0;
        double c = 0;
        if (std::sscanf(printed.c_str(), "%lf %lf", &w, &c) != 2) {
            std::fprintf(stderr, "bench_program_open: unreadable child output: %s\n", printed.c_str());
            std::exit(1);
        }
        wall.push_back(w);
        cpu.push_back(c);
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void print(const char *name, const Runs &runs)
{
    std::printf("%-34s wall median %6.1f ms (%5.1f-%6.1f)   CPU median %6.1f ms (%5.1f-%6.1f)\n", name,
        median(runs.wall), *std::min_element(runs.wall.begin(), runs.wall.end()),
        *std::max_element(runs.wall.begin(), runs.wall.end()), median(runs.cpu),
        *std::min_element(runs.cpu.begin(), runs.cpu.end()),
        *std::max_element(runs.cpu.begin(), runs.cpu.end()));
}

// The loader's own count, printed at exit under LD_DEBUG=statistics into a file named after the process.
void printLookups(const char *name, const std::string &library)
{
    char folderName[] = "/tmp/bench_program_open_XXXXXX";
    if (!mkdtemp(folderName)) {
        std::perror("bench_program_open: mkdtemp");
        std::exit(1);
    }
    const fs::path folder(folderName);
    runChild(library, {"LD_DEBUG=statistics", "LD_DEBUG_OUTPUT=" + (folder / "statistics").string()});
    long lookups = -1;
    long cached = -1;
    for (const fs::directory_entry &file : fs::directory_iterator(folder)) {
        std::ifstream in(file.path());
        std::string line;
        while (std::getline(in, line)) {
            const size_t colon = line.rfind(':');
            if (colon == std::string::npos)
                continue;
            const long value = std::atol(line.c_str() + colon + 1);
            if (line.find("final number of relocations from cache") != std::string::npos)
                cached = value;
            else if (line.find("final number of relocations:") != std::string::npos)
                lookups = value;
        }
    }
    fs::remove_all(folder);
    std::printf("%-34s symbol lookups %ld, relocations answered from the loader's cache %ld\n", name, lookups,
        cached);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "open")
        return openOnce(argv[2]);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const std::string program
        = selfPath().substr(0, selfPath().rfind('/')) + "/" + CORVANE_PROGRAM_LIBRARY_PATH;
    const std::string baseline = QT_WIDGETS_LIBRARY_PATH;
    std::printf(
        "opening the program library: %d openings of each, alternating, each in a fresh process\n", runs);
    std::printf("  program  %s\n  baseline %s (what a minimal Qt program loads)\n", program.c_str(),
        baseline.c_str());
    Runs ours;
    Runs bare;
    for (int i = 0; i < runs; ++i) {
        ours.add(runChild(program, {}));
        bare.add(runChild(baseline, {}));
    }
    print("corvane_program.so", ours);
    print("Qt widgets library alone", bare);
    std::printf("ratio of the medians: wall %.2f, CPU %.2f\n", median(ours.wall) / median(bare.wall),
        median(ours.cpu) / median(bare.cpu));
    printLookups("corvane_program.so", program);
    printLookups("Qt widgets library alone", baseline);
    return 0;
}
