#pragma once

#include <QObject>

// The window-chrome flag: while it is on, dialogs carry a drag strip and page scaffolds the window
// caption. The write room turns it off while the user is locked in.
class WindowChrome : public QObject
{
    Q_OBJECT

public:
    static WindowChrome *instance();

    static bool enabled() { return instance()->_enabled; }
    static void setEnabled(bool enabled);
    // While the user is locked in the write room, window actions do nothing.
    static bool inRooming();

signals:
    void enabledChanged(bool enabled);

private:
    using QObject::QObject;
    bool _enabled = true;
};
