/*
 * Fills a C function table whose lambdas find the C++ object again through host_data, so that a
 * plug-in can reach the messenger and the view and hand over its objects. Those objects are kept
 * in order of arrival for the destructor.
 */
#include "desktop/plugin_host/plugin_registrar.h"

PluginRegistrar::PluginRegistrar(QWidget *view)
    : _messenger(std::make_unique<PluginMessenger>())
    , _view(view != nullptr ? std::make_unique<PluginView>(view) : nullptr)
{
    _api.api_version = CORVANE_PLUGIN_API_VERSION;
    _api.host_data = this;
    _api.messenger = [](CorvanePluginRegistrar *registrar) -> CorvanePluginMessenger * {
        PluginRegistrar *host = self(registrar);
        return host != nullptr ? host->_messenger->api() : nullptr;
    };
    _api.view = [](CorvanePluginRegistrar *registrar) -> CorvanePluginView * {
        PluginRegistrar *host = self(registrar);
        return host != nullptr && host->_view ? host->_view->api() : nullptr;
    };
    _api.add_plugin = [](CorvanePluginRegistrar *registrar, void *plugin, void (*destroy)(void *)) {
        PluginRegistrar *host = self(registrar);
        // A null destroy is accepted: the object is listed, but the destructor then leaves it
        // alone.
        if (host != nullptr && plugin != nullptr)
            host->_plugins.emplace_back(plugin, destroy);
    };
}

PluginRegistrar::~PluginRegistrar()
{
    // Handlers go before the objects, so none is left registered while the loop destroys what it
    // may refer to.
    _messenger->clearHandlers();
    for (auto it = _plugins.rbegin(); it != _plugins.rend(); ++it) {
        if (it->second != nullptr)
            it->second(it->first);
    }
}

PluginRegistrar *PluginRegistrar::self(CorvanePluginRegistrar *registrar)
{
    return registrar != nullptr ? static_cast<PluginRegistrar *>(registrar->host_data) : nullptr;
}
