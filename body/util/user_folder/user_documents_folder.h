#pragma once

#include "util/user_folder/user_folder_root.h"

#include <fstream>
#include <string>

// The per-user documents folder by the xdg-user-dirs rule, taken only by an absolute path: the last
// XDG_DOCUMENTS_DIR line of user-dirs.dirs in the per-user config folder ("$HOME/…" with an absolute
// home, or an absolute path), else Documents in an absolute home, else "" (none). Qt 6.4 takes a
// relative home, config folder or entry as it is: the snapshots would follow the working folder.
inline std::string userDocumentsFolder()
{
    const std::string home = userHome();
    std::string entry;
    const std::string config = userFolderRoot("XDG_CONFIG_HOME", ".config");
    if (!config.empty()) {
        std::ifstream dirs(config + "/user-dirs.dirs");
        const std::string key = "XDG_DOCUMENTS_DIR=";
        const std::string mark = "\xEF\xBB\xBF";
        bool first = true;
        for (std::string line; std::getline(dirs, line); first = false) {
            // A file saved by a Windows editor: a byte-order mark before the first line, CR LF line ends.
            if (first && line.compare(0, mark.size(), mark) == 0)
                line.erase(0, mark.size());
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.compare(0, key.size(), key) == 0)
                entry = line.substr(key.size());
        }
    }
    if (entry.size() > 2 && entry.front() == '"' && entry.back() == '"')
        entry = entry.substr(1, entry.size() - 2);
    if (entry.compare(0, 5, "$HOME") == 0) {
        const std::string rest = entry.substr(5);
        if (home.empty())
            entry.clear();
        else if (rest.compare(0, 1, "/") == 0)
            entry = inFolder(home, rest.substr(1));
        else
            entry = home + rest;
    }
    entry = withoutTrailingSlashes(entry);
    if (!entry.empty() && entry[0] == '/')
        return entry;
    return userHomeFolder("Documents");
}
