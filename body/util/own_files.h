#pragma once

#include <QFileDevice>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// The program's files are the author's alone. The process makes its files and folders with no rights
// for anyone else (umask 077, set first thing in main), and each start mends what an older version
// left open to others (mendTree). Programs it starts, and files the author takes away, get the
// author's own umask back.
namespace OwnFiles {

// Sets the process's umask to 077 and remembers the one it replaces. Once, first thing in main,
// before any thread is started.
void restrictProcess();
// The umask the program was started with; 022 when restrictProcess has not run.
mode_t userUmask();
// What a file the author takes away (a save-as export) is given: 0666 less the user's umask.
QFileDevice::Permissions userFilePermissions();
// Puts the user's umask back; for a program about to be started (QProcess::setChildProcessModifier),
// so it only makes a system call.
void restoreUserUmask();

// Runs `launch`, which starts another program (a browser for a link, the file manager for a folder),
// with the user's umask in force, and restricts again after it. A file another thread of ours makes
// meanwhile gets the user's mode; the folders it lands in are still the author's alone, and the next
// start mends it.
template<typename F> auto launchAsUser(F launch)
{
    struct Restrict
    {
        mode_t restricted;
        ~Restrict() { ::umask(restricted); }
    } again {::umask(userUmask())};
    return launch();
}

struct Mended
{
    int changed = 0; // folders and files whose rights were narrowed
    int failed = 0; // those that could not be changed (another owner)
};
// Makes `folder` 0700 and, below it, every folder 0700 and every plain file 0600. Symbolic links are
// neither changed nor followed; nothing outside the folder is touched. Nothing when it does not exist.
Mended mendTree(const QString &folder);

} // namespace OwnFiles
