#pragma once

#include "caretmend_plugin/include/corvane_plugin_host.h"
#include "desktop/plugin_host/plugin_messenger.h"
#include "desktop/plugin_host/plugin_view.h"

#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

// What a plug-in library is registered with: the messenger, the view (none without a window) and
// the plug-in objects it owns until it is torn down.
class PluginRegistrar
{
public:
    explicit PluginRegistrar(QWidget *view);
    // Stops the messenger first, then destroys the plug-ins, newest first.
    ~PluginRegistrar();

    PluginRegistrar(const PluginRegistrar &) = delete;
    PluginRegistrar &operator=(const PluginRegistrar &) = delete;

    CorvanePluginRegistrar *api() { return &_api; }
    PluginMessenger *messenger() const { return _messenger.get(); }
    PluginView *view() const { return _view.get(); }
    std::size_t pluginCount() const { return _plugins.size(); }

private:
    static PluginRegistrar *self(CorvanePluginRegistrar *registrar);

    CorvanePluginRegistrar _api {};
    std::unique_ptr<PluginMessenger> _messenger;
    std::unique_ptr<PluginView> _view;
    std::vector<std::pair<void *, void (*)(void *)>> _plugins;
};
