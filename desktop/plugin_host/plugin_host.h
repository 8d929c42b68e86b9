#pragma once

#include "desktop/plugin_host/plugin_method_channel.h"
#include "desktop/plugin_host/plugin_registrar.h"

#include <QLibrary>
#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>

// Loads the plug-in libraries of the program and registers them with their view, messenger and
// channels. Lives on the UI thread.
class PluginHost : public QObject
{
    Q_OBJECT

public:
    explicit PluginHost(QObject *parent = nullptr);
    ~PluginHost() override;

    // The program's host, owned by the application object.
    static PluginHost &instance();

    // Loads the input-method caret plug-in and registers it for `view` (the main window), once;
    // later calls return the same channel. Returns the channel "caretmend", never null: when the
    // library cannot be loaded or does not register, every call on it fails (logged once here).
    // `libraryFile` overrides where the library is looked for (default: caretPluginFile()).
    MethodChannel *loadCaretPlugin(QWidget *view, const QString &libraryFile = {});

    // The library next to the program, without prefix and suffix ("…/caretmend_plugin").
    static QString caretPluginFile();

    PluginRegistrar *registrar() const { return _registrar.get(); }

private:
    std::unique_ptr<PluginRegistrar> _registrar;
    PluginMethodChannel *_caretChannel = nullptr;
    QLibrary _caretLibrary;
};
