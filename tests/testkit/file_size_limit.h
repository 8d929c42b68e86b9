#pragma once

#include <csignal>
#include <sys/resource.h>

// While alive, no file of this process can grow past `bytes`: a write beyond fails as on a full
// disk (EFBIG instead of ENOSPC), and this needs no privileges, unlike mounting a small file system.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        _oldSignal = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        getrlimit(RLIMIT_FSIZE, &_old);
        rlimit limit = _old;
        limit.rlim_cur = bytes;
        _active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &_old);
        std::signal(SIGXFSZ, _oldSignal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool active() const { return _active; }

private:
    rlimit _old {};
    void (*_oldSignal)(int) = nullptr;
    bool _active = false;
};
