/*
 * Implements the plug-in host's C interface in memory for tests. The constructor fills the
 * function tables with lambdas that capture nothing and find their object through host_data; a
 * plug-in registers through them, and call() then runs its handler and collects the answers given
 * before it returns. Plug-ins handed over are owned here and destroyed with the registrar.
 */
#include "recording_registrar.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

RecordingRegistrar::RecordingRegistrar(bool withView, uint32_t apiVersion)
    : _withView(withView)
{
    // The tables hold this address, so the object must not be copied or moved once a plug-in has
    // seen it.
    _messenger.host_data = this;
    _messenger.set_message_handler = [](CorvanePluginMessenger *messenger, const char *channel,
                                         CorvanePluginMessageHandler handler, void *userData) {
        auto *self = static_cast<RecordingRegistrar *>(messenger->host_data);
        // A null handler removes the channel; any other replaces the one registered before.
        if (handler == nullptr)
            self->_handlers.erase(channel);
        else
            self->_handlers[channel] = Handler {handler, userData};
    };
    _messenger.send_response = [](CorvanePluginMessenger *messenger, CorvanePluginResponseHandle *,
                                   const uint8_t *data, size_t size) {
        auto *self = static_cast<RecordingRegistrar *>(messenger->host_data);
        // Set only while call() runs. A late answer fails the test and returns before the pointer
        // is used.
        ASSERT_NE(self->_answers, nullptr) << "answer outside a call";
        self->_answers->emplace_back(reinterpret_cast<const char *>(data), qsizetype(size));
    };

    _view.host_data = this;
    _view.native_window = [](CorvanePluginView *) -> void * { return nullptr; };
    _view.set_input_method_rect = [](CorvanePluginView *view, int32_t left, int32_t top, int32_t right,
                                      int32_t bottom) {
        static_cast<RecordingRegistrar *>(view->host_data)->_rects.push_back({left, top, right, bottom});
    };

    _registrar.api_version = apiVersion;
    _registrar.host_data = this;
    _registrar.messenger = [](CorvanePluginRegistrar *registrar) {
        return &static_cast<RecordingRegistrar *>(registrar->host_data)->_messenger;
    };
    _registrar.view = [](CorvanePluginRegistrar *registrar) -> CorvanePluginView * {
        auto *self = static_cast<RecordingRegistrar *>(registrar->host_data);
        return self->_withView ? &self->_view : nullptr;
    };
    _registrar.add_plugin = [](CorvanePluginRegistrar *registrar, void *plugin, void (*destroy)(void *)) {
        static_cast<RecordingRegistrar *>(registrar->host_data)->_plugins.emplace_back(plugin, destroy);
    };
}

RecordingRegistrar::~RecordingRegistrar()
{
    // Handlers go first, because their user data may belong to a plug-in. Plug-ins are then
    // destroyed newest first.
    _handlers.clear();
    for (auto it = _plugins.rbegin(); it != _plugins.rend(); ++it)
        it->second(it->first);
}

std::vector<QByteArray> RecordingRegistrar::call(const std::string &channel, const QByteArray &message)
{
    std::vector<QByteArray> answers;
    const auto it = _handlers.find(channel);
    // An unknown channel gives an empty list, the same as a handler that stays silent.
    if (it == _handlers.end())
        return answers;
    _answers = &answers;
    // Its address serves only as a non-null handle; send_response ignores it.
    int token = 0;
    it->second.function(&_messenger, reinterpret_cast<const uint8_t *>(message.constData()),
        size_t(message.size()), reinterpret_cast<CorvanePluginResponseHandle *>(&token), it->second.userData);
    _answers = nullptr;
    return answers;
}

std::vector<std::string> RecordingRegistrar::channels() const
{
    std::vector<std::string> names;
    for (const auto &entry : _handlers)
        names.push_back(entry.first);
    return names;
}

QString caretPluginFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(CARETMEND_PLUGIN_FILE));
}

CorvanePluginRegisterFunction caretPluginRegisterFunction()
{
    // Static, so later calls reuse the loaded library. A failed load is reported as a test failure
    // without ending the process.
    static QLibrary library(caretPluginFile());
    if (!library.isLoaded() && !library.load())
        ADD_FAILURE() << library.errorString().toStdString();
    return reinterpret_cast<CorvanePluginRegisterFunction>(
        library.resolve("CaretmendPluginCApiRegisterWithRegistrar"));
}
