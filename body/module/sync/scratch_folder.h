#pragma once

#include <QString>

class DocumentResourceManager;

// A scratch folder of the user's cache folder ("cache/<name>"), the one place where the engine's
// work unpacks what it reads: emptied when it is taken (a run that was killed may have left it
// full), and removed with its content when the work that took it ends, however it ends.
class ScratchFolder
{
public:
    ScratchFolder(const DocumentResourceManager &resources, const QString &name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const QString &path() const { return _path; }
    // The entry `name` inside it.
    QString path(const QString &name) const;
    // Removes everything it holds; the writers make the folder again.
    void clear() const;

private:
    QString _path;
};
