/*
 * Loads the caret plug-in library, resolves its registration function and lets it register on the
 * messenger of a shared registrar. Callers get a channel whatever the outcome, so a failed load
 * shows up as failing calls and a log line rather than a null pointer. The host is created on
 * first use as a child of the application object.
 */
#include "desktop/plugin_host/plugin_host.h"

#include "tool/log/common_log.h"
#include "util/global_slate.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

namespace {

const char kCaretChannel[] = "caretmend";
const char kCaretRegisterFunction[] = "CaretmendPluginCApiRegisterWithRegistrar";

} // namespace

PluginHost::PluginHost(QObject *parent)
    : QObject(parent)
{ }

PluginHost::~PluginHost()
{
    // The plug-ins go; the library itself stays loaded until the program ends.
    _registrar.reset();
}

PluginHost &PluginHost::instance()
{
    static QPointer<PluginHost> host;
    // Deleting the host clears the guarded pointer, so a later call to instance would create a new
    // one.
    static const GlobalSlate::Member joined("PluginHost", [] { delete host.data(); });
    if (!host)
        host = new PluginHost(QCoreApplication::instance());
    return *host;
}

QString PluginHost::caretPluginFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("caretmend_plugin"));
}

MethodChannel *PluginHost::loadCaretPlugin(QWidget *view, const QString &libraryFile)
{
    // The channel marks that loading was tried. After a failure there is no second attempt, and
    // the view and file of later calls are ignored.
    if (_caretChannel != nullptr)
        return _caretChannel;
    if (!_registrar)
        _registrar = std::make_unique<PluginRegistrar>(view);
    // Created before the library is loaded, so that every return below has a channel to give.
    _caretChannel
        = new PluginMethodChannel(QString::fromLatin1(kCaretChannel), _registrar->messenger(), this);

    _caretLibrary.setFileName(libraryFile.isEmpty() ? caretPluginFile() : libraryFile);
    if (!_caretLibrary.load()) {
        CommonLog::logWarn(QStringLiteral("输入法插件加载失败：%1").arg(_caretLibrary.errorString()));
        return _caretChannel;
    }
    auto registerPlugin
        = reinterpret_cast<CorvanePluginRegisterFunction>(_caretLibrary.resolve(kCaretRegisterFunction));
    if (registerPlugin == nullptr) {
        CommonLog::logWarn(QStringLiteral("输入法插件缺少注册函数：%1").arg(_caretLibrary.fileName()));
        return _caretChannel;
    }
    registerPlugin(_registrar->api());
    // The registration function returns nothing here, so success is judged by whether a handler
    // now exists on the channel.
    if (!_registrar->messenger()->hasHandler(QString::fromLatin1(kCaretChannel)))
        CommonLog::logWarn(QStringLiteral("输入法插件未注册通道 %1").arg(QString::fromLatin1(kCaretChannel)));
    else
        CommonLog::logInfo(QStringLiteral("输入法插件已加载：%1").arg(_caretLibrary.fileName()));
    return _caretChannel;
}
