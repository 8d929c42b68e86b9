#pragma once

#include <cstdlib>
#include <string>

// `path` without its trailing slashes, so that "/home/ann/" gives the same paths as "/home/ann".
inline std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The user's home when HOME is an absolute path, else "" (none): a relative home would follow the
// working folder, and an unset one is no home at all.
inline std::string userHome()
{
    const char *home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return {};
    return withoutTrailingSlashes(home);
}

// `name` in `folder`, which has no trailing slash but may be the root: "/文档", never "//文档".
inline std::string inFolder(const std::string &folder, const std::string &name)
{
    return (folder == "/" ? folder : folder + '/') + name;
}

// `subfolder` in an absolute home, else "" (none).
inline std::string userHomeFolder(const char *subfolder)
{
    const std::string home = userHome();
    if (home.empty())
        return {};
    return inFolder(home, subfolder);
}

// A per-user folder's root by the XDG rule, taken only when it is an absolute path: the variable
// `xdgVariable` when it holds one, else `homeSubfolder` in an absolute HOME, else "" (none).
inline std::string userFolderRoot(const char *xdgVariable, const char *homeSubfolder)
{
    const char *xdg = std::getenv(xdgVariable);
    if (xdg && xdg[0] == '/')
        return withoutTrailingSlashes(xdg);
    return userHomeFolder(homeSubfolder);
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
