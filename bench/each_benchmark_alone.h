#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace each_benchmark_alone {

// The value of `--name=value` among the arguments (the last one wins, as with the library), else of
// the environment variable the library reads for it, else `otherwise`.
inline std::string flag(int argc, char **argv, const char *name, const char *variable, const char *otherwise)
{
    const std::string prefix = std::string("--") + name + "=";
    std::string value;
    bool found = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
            value = argv[i] + prefix.size();
            found = true;
        }
    }
    if (found)
        return value;
    const char *set = std::getenv(variable);
    return set ? set : otherwise;
}

inline bool readWhole(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// The JSON reporter writes `{ "context": {...}, "benchmarks": [ runs ] }`, its runs between these two
// marks. Answers the runs of one part, or false when the part is not such a file (its process ended
// part way through writing it).
inline bool jsonRuns(const std::string &part, std::string &head, std::string &runs)
{
    static constexpr std::string_view open = "\n  \"benchmarks\": [\n";
    static constexpr std::string_view close = "\n  ]\n}\n";
    const size_t start = part.find(open);
    const size_t end = part.rfind(close);
    if (start == std::string::npos || end == std::string::npos || end < start + open.size() - 1
        || end + close.size() != part.size())
        return false;
    head = part.substr(0, start + open.size());
    std::string_view own(part.data() + start + open.size(), end - std::min(end, start + open.size()));
    while (!own.empty() && (own.front() == '\n' || own.front() == ' '))
        own.remove_prefix(1);
    runs = own;
    return true;
}

// The runs of every part in one list, under the first part's context.
inline std::string joinJson(const std::vector<std::string> &parts)
{
    std::string joined;
    std::string all;
    for (const std::string &part : parts) {
        std::string head;
        std::string runs;
        jsonRuns(part, head, runs);
        if (joined.empty())
            joined = head;
        if (runs.empty())
            continue;
        if (!all.empty())
            all += ",\n";
        all += runs;
    }
    if (joined.empty())
        joined = "{\n  \"benchmarks\": [\n";
    return joined + all + "\n  ]\n}\n";
}

// A CSV part is the run's context, a header line naming the columns (the counters of its runs among
// them) and the runs. The first part's context is kept; a header is written again only where it
// differs from the one before.
inline void joinCsv(const std::vector<std::string> &parts, std::string &joined)
{
    std::string header;
    bool first = true;
    for (const std::string &part : parts) {
        size_t at = 0;
        while (at < part.size() && part.compare(at, 5, "name,") != 0) {
            const size_t next = part.find('\n', at);
            at = next == std::string::npos ? part.size() : next + 1;
        }
        const size_t lineEnd = part.find('\n', at);
        const size_t rows = lineEnd == std::string::npos ? part.size() : lineEnd + 1;
        const std::string own = part.substr(at, rows - at);
        if (first)
            joined += part.substr(0, at);
        first = false;
        if (own != header)
            joined += own;
        joined += part.substr(rows);
        header = own;
    }
}

// How a child's process ended, for a reader.
inline std::string ending(int status)
{
    if (WIFEXITED(status))
        return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const char *name = strsignal(WTERMSIG(status));
        return "signal " + std::to_string(WTERMSIG(status)) + (name ? std::string(" (") + name + ")" : "");
    }
    return "status " + std::to_string(status);
}

} // namespace each_benchmark_alone

// Runs every registered benchmark in a process of its own, so that no figure depends on what an
// earlier benchmark left in the process (its heap above all). With none chosen by the arguments
// (no --benchmark_filter, no --benchmark_list_tests), the program runs itself once per benchmark with
// --benchmark_filter=^Name$ and the rest of its arguments, and answers the exit status for main():
// 0 when every run succeeded. Otherwise it answers -1 and the caller runs what was chosen itself.
// With --benchmark_out=FILE (or BENCHMARK_OUT) each process writes a part of its own beside FILE, and
// FILE gets every benchmark's results joined in the format asked for (json, csv or console).
inline int runEachBenchmarkAlone(int argc, char **argv)
{
    using namespace each_benchmark_alone;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_filter", 18) == 0
            || std::strncmp(argv[i], "--benchmark_list_tests", 22) == 0)
            return -1;
    }
    const std::string out = flag(argc, argv, "benchmark_out", "BENCHMARK_OUT", "");
    const std::string format = flag(argc, argv, "benchmark_out_format", "BENCHMARK_OUT_FORMAT", "json");
    // The caller's arguments less the output file, which only this process writes; an empty one
    // overrides the environment's.
    std::vector<char *> common;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_out=", 16) != 0)
            common.push_back(argv[i]);
    }
    std::string noOut = "--benchmark_out=";

    // The names, as the library lists them; its errors stay on the error stream.
    std::vector<char *> listing = common;
    std::string list = "--benchmark_list_tests=true";
    listing.push_back(noOut.data());
    listing.push_back(list.data());
    int listingCount = int(listing.size());
    listing.push_back(nullptr);
    benchmark::Initialize(&listingCount, listing.data());
    std::ostringstream names;
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&names);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    int status = 0;
    std::vector<std::string> partFiles;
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
        std::vector<char *> child = common;
        child.push_back(filter.data());
        std::string partOut = noOut;
        if (!out.empty()) {
            partFiles.push_back(out + ".part" + std::to_string(partFiles.size()));
            partOut += partFiles.back();
            // A part an interrupted earlier run left is not this child's.
            std::remove(partFiles.back().c_str());
        }
        child.push_back(partOut.data());
        child.push_back(nullptr);
        std::fflush(nullptr);
        pid_t pid = 0;
        if (const int failed = posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, child.data(), environ)) {
            std::fprintf(
                stderr, "%s: its process could not be started: %s\n", name.c_str(), std::strerror(failed));
            return 1;
        }
        int ended = 0;
        while (waitpid(pid, &ended, 0) < 0 && errno == EINTR) { }
        if (!WIFEXITED(ended) || WEXITSTATUS(ended) != 0) {
            std::fprintf(stderr, "%s: its process ended with %s\n", name.c_str(), ending(ended).c_str());
            status = 1;
        }
    }
    if (out.empty())
        return status;

    // A part that a failed process did not write, or did not finish, is left out (and kept, when
    // there is one, for a look); the others are joined in FILE.
    std::vector<std::string> parts;
    std::vector<std::string> kept;
    for (const std::string &file : partFiles) {
        std::string text;
        std::string head;
        std::string runs;
        if (!readWhole(file, text) || text.empty())
            continue;
        if (format == "json" && !jsonRuns(text, head, runs)) {
            std::fprintf(stderr, "%s: not the benchmark library's JSON; left out and kept\n", file.c_str());
            kept.push_back(file);
            status = 1;
            continue;
        }
        parts.push_back(std::move(text));
    }
    std::string joined;
    if (format == "json") {
        joined = joinJson(parts);
    } else if (format == "csv") {
        joinCsv(parts, joined);
    } else {
        for (const std::string &part : parts)
            joined += part;
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << joined;
    file.close();
    if (!file) {
        std::fprintf(stderr, "%s: the results could not be written: %s\n", out.c_str(), std::strerror(errno));
        return 1;
    }
    for (const std::string &part : partFiles) {
        if (std::find(kept.begin(), kept.end(), part) == kept.end())
            std::remove(part.c_str());
    }
    return status;
}
