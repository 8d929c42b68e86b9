#pragma once

#include "entity/sync/document/column_map.h"

#include <QString>

#include <functional>

class DocumentClient;
class IndexStore;

// Keeps the element-name index in step with the elements the sync engine writes: every name of an
// element (its name field split at "，") is one entry of its book, and every book has one pattern of
// all its names, longest first, after the form of an element link. Worker thread only.
class CreationSupervisor
{
public:
    // The index to work on; the worker's handle of the current account when none is given.
    explicit CreationSupervisor(std::function<IndexStore &()> store = {});

    void onElementName(const DocumentClient &record, const QString &name, const ColumnMap &map);
    void onElementDelete(const DocumentClient &record);
    void buildPattern(qint64 bid);

    // The pattern text of the names, longest first.
    static QString patternOf(const QStringList &namesLongestFirst);

    // Tells the element documents to report here.
    static void install();

private:
    IndexStore &store() const;

    std::function<IndexStore &()> _store;
};
