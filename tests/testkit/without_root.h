#pragma once

#include <unistd.h>

// File permissions do not hold for root. While alive, a process that runs as root acts as the user
// "nobody" (effective id only, for every thread; the rights come back at the end), so a test can
// meet a file it may not read or write. For any other user it changes nothing.
class WithoutRoot
{
public:
    WithoutRoot()
    {
        if (geteuid() == 0)
            _dropped = setegid(kNobody) == 0 && seteuid(kNobody) == 0;
    }
    ~WithoutRoot()
    {
        if (_dropped) {
            [[maybe_unused]] const int uid = seteuid(0);
            [[maybe_unused]] const int gid = setegid(0);
        }
    }
    WithoutRoot(const WithoutRoot &) = delete;
    WithoutRoot &operator=(const WithoutRoot &) = delete;

    // Whether permissions now hold for this process.
    bool holds() const { return geteuid() != 0; }

private:
    static constexpr uid_t kNobody = 65534;
    bool _dropped = false;
};
