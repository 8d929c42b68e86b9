#pragma once

#include <QPointer>
#include <QString>

class ProcessUi;

// The handle of one document-status watch: its key "status:<n>" in the bridge's event table.
// Calling it (unwatch or as a function) removes the key; a second call does nothing.
class Unwatch
{
public:
    Unwatch() = default;
    Unwatch(ProcessUi *bridge, QString key);

    const QString &key() const { return _key; }

    void unwatch() const;
    void operator()() const { unwatch(); }

private:
    QPointer<ProcessUi> _bridge;
    QString _key;
};
