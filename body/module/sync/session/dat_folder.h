#pragma once

#include <QString>

// The folder "dat" after a sync step: every change file goes except the newest whole package
// ("<n>.intact" with the largest n).
class DatFolder
{
public:
    static void clean(const QString &datPath);
};
