#pragma once

#include "module/processor/process_task.h"

#include <QString>

// A one-way notice from the worker to the UI thread. It reaches every UI callback whose key begins
// with its name.
struct Event
{
    QString name;
    TaskValue params = TaskValue::array();

    // The key of the document status notices: "status:" followed by the suffix.
    static QString docStatus(const QString &suffix = {});
};
