#pragma once

#include "data/database/box/box.h"

#include <QString>

#include <memory>

// The program's front of the key-value box store: the store lives in "<data>/boxes", one file per
// box, and each box name has an open count so that a box shared by several holders closes only
// when the last one lets it go. UI thread only.
class Dataset
{
public:
    static void init(const QString &dataDir);
    static QString folder();

    // Raises the name's open count, then opens the box (an open box is handed out again).
    static std::shared_ptr<Box> openBox(const QString &name);
    // Lowers the count; the box closes when no holder is left (or the name had no count).
    static void closeBox(const std::shared_ptr<Box> &box);
    // Closes the box when open and removes its files; the open count is left as it is.
    static void deleteBox(const QString &name);

    static int openCount(const QString &name);
    static bool isOpen(const QString &name);

private:
    static QString boxPath(const QString &name);
};
