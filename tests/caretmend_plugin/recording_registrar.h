#pragma once

#include "caretmend_plugin/include/corvane_plugin_host.h"

#include <QByteArray>
#include <QLibrary>
#include <QString>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The plug-in library of this build (CARETMEND_PLUGIN_FILE is relative to the test binary's folder).
QString caretPluginFile();

// A host written only against the C interface: it records the channels plug-ins register, the
// plug-in objects handed over and every rectangle that reaches the view.
class RecordingRegistrar
{
public:
    explicit RecordingRegistrar(bool withView = true, uint32_t apiVersion = CORVANE_PLUGIN_API_VERSION);
    ~RecordingRegistrar();

    CorvanePluginRegistrar *api() { return &_registrar; }

    // Sends the bytes to the channel's handler and returns every answer it gave (normally one).
    std::vector<QByteArray> call(const std::string &channel, const QByteArray &message);

    std::vector<std::string> channels() const;
    std::size_t pluginCount() const { return _plugins.size(); }
    const std::vector<std::array<int32_t, 4>> &rects() const { return _rects; }

private:
    struct Handler
    {
        CorvanePluginMessageHandler function;
        void *userData;
    };

    CorvanePluginRegistrar _registrar {};
    CorvanePluginMessenger _messenger {};
    CorvanePluginView _view {};
    bool _withView;
    std::map<std::string, Handler> _handlers;
    std::vector<std::pair<void *, void (*)(void *)>> _plugins;
    std::vector<std::array<int32_t, 4>> _rects;
    std::vector<QByteArray> *_answers = nullptr;
};

// The built plug-in library's registration function (loaded once per test binary).
CorvanePluginRegisterFunction caretPluginRegisterFunction();
