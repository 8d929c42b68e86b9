#pragma once

#include <QFileInfo>
#include <QString>

#include <cstdint>

// One package of a download: where it comes from ("self" for inline bytes, a zone name, or a URL),
// the file it goes to in the folder "dat" and its announced length. `resource` names it in
// messages: "self <sequence> <bytes>", "<zone> <sequence> <size>" or the URL text as received, without the
// address's query.
struct DatFileInfo
{
    QString resource;
    QString source;
    std::int64_t sequence = 0;
    QString file;
    qint64 size = 0;

    // True when the file exists with the announced length; a file of another length is deleted.
    bool checkFileComplete() const;
};
