#pragma once

#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

// Runs every registered benchmark in a process of its own, so that no figure depends on what an
// earlier benchmark left in the process (its heap above all). With none chosen by the arguments
// (no --benchmark_filter, no --benchmark_list_tests), the program runs itself once per benchmark with
// --benchmark_filter=^Name$ and the rest of its arguments, and answers the exit status for main():
// 0 when every run succeeded. Otherwise it answers -1 and the caller runs what was chosen itself.
inline int runEachBenchmarkAlone(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_filter", 18) == 0
            || std::strncmp(argv[i], "--benchmark_list_tests", 22) == 0)
            return -1;
    }
    // The names, as the library lists them.
    std::vector<char *> listing(argv, argv + argc);
    std::string list = "--benchmark_list_tests=true";
    listing.push_back(list.data());
    int listingCount = int(listing.size());
    listing.push_back(nullptr);
    benchmark::Initialize(&listingCount, listing.data());
    std::ostringstream names;
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&names);
    reporter.SetErrorStream(&names);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    int status = 0;
    std::istringstream lines(names.str());
    for (std::string name; std::getline(lines, name);) {
        if (name.empty())
            continue;
        std::string filter = "--benchmark_filter=^";
        for (const char c : name) {
            if (std::strchr(".[]()*+?^$|\\{}", c))
                filter += '\\';
            filter += c;
        }
        filter += '$';
        std::vector<char *> child(argv, argv + argc);
        child.push_back(filter.data());
        child.push_back(nullptr);
        std::fflush(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, child.data(), environ) != 0) {
            std::perror("posix_spawn");
            return 1;
        }
        int exit = 0;
        while (waitpid(pid, &exit, 0) < 0 && errno == EINTR) { }
        if (!WIFEXITED(exit) || WEXITSTATUS(exit) != 0) {
            std::fprintf(stderr, "%s: its process ended with status %d\n", name.c_str(), exit);
            status = 1;
        }
    }
    return status;
}
