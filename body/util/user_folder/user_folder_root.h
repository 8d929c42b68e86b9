#pragma once

#include <cstdlib>
#include <string>

// A per-user folder's root by the XDG rule, taken only when it is an absolute path: the variable
// `xdgVariable` when it holds one, else `homeSubfolder` in an absolute HOME, else "" (none). A
// relative value would follow the working folder, and an unset HOME is no home at all, so neither
// is used.
inline std::string userFolderRoot(const char *xdgVariable, const char *homeSubfolder)
{
    // Without the trailing slashes, so that "/home/ann/" gives the same path as "/home/ann".
    const auto trimmed = [](std::string path) {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    };
    const char *xdg = std::getenv(xdgVariable);
    if (xdg && xdg[0] == '/')
        return trimmed(xdg);
    const char *home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return {};
    const std::string root = trimmed(home);
    return (root == "/" ? root : root + '/') + homeSubfolder;
}

// The program's own folder under the per-user cache folder's root: the program caches there and the
// starter looks there for the home page's picture.
inline constexpr char programCacheFolder[] = "Zerapond";

// The per-user cache folder's root ("" when none is absolute).
inline std::string userCacheRoot()
{
    return userFolderRoot("XDG_CACHE_HOME", ".cache");
}

// The per-user data folder's root ("" when none is absolute).
inline std::string userDataRoot()
{
    return userFolderRoot("XDG_DATA_HOME", ".local/share");
}
