#include "caretmend_plugin/include/caretmend_plugin_c_api.h"

#include "caretmend_plugin/src/caretmend_plugin.h"

void CaretmendPluginCApiRegisterWithRegistrar(CorvanePluginRegistrarRef registrar)
{
    try {
        caretmend::CaretmendPlugin::registerWithRegistrar(registrar);
    } catch (...) {
        // The host is C: a failed registration leaves the channel unregistered, nothing more.
    }
}
