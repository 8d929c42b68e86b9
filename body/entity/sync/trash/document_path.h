#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

// Paths inside the account's document folder. Every cid and file name that arrives from another
// device or the cloud is checked here before it becomes part of a path.
class DocumentPath
{
public:
    // Joins the parts with the platform separator.
    static QString join(std::initializer_list<QStringView> parts);

    // A cid: exactly 32 characters of "_-0-9a-zA-Z".
    static bool isCid(QStringView cid);
    // A plain file name: not empty, not "." or "..", no separator of either kind, no NUL.
    static bool isPlainName(QStringView name);
    // What follows the last separator of either kind (the whole text when it has none).
    static QString fileName(QStringView path);

    // Fail with the engine's error (DocSyncException, code 1001) when the check does not pass.
    static void checkCid(QStringView cid);
    static void checkPlainName(QStringView name);
};
