/*
 * Keeps at most one translator for Qt's own texts, owned by a static that install() fills and
 * remove() empties.
 */
#include "platform/qt_translations.h"

#include "tool/log/common_log.h"
#include "util/global_slate.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator> &installed()
{
    static std::unique_ptr<QTranslator> translator;
    // Made once, on the first call, and destroyed before the translator, which is declared above
    // it.
    static const GlobalSlate::Member joined("QtTranslations", [] { QtTranslations::remove(); });
    return translator;
}

} // namespace

bool QtTranslations::install(const QString &folder)
{
    // The old translator goes first, so a failed load leaves none installed.
    remove();
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto translator = std::make_unique<QTranslator>();
    // The program speaks Chinese whatever the system's language.
    if (!translator->load(
            QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"), from)) {
        CommonLog::logInfo(
            QStringLiteral("未找到 Qt 的中文翻译（") + from + QStringLiteral("），系统对话框显示英文"));
        return false;
    }
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    // Ownership moves here only after success; on the earlier returns the local pointer deletes
    // the translator.
    installed() = std::move(translator);
    return true;
}

void QtTranslations::remove()
{
    auto &translator = installed();
    if (!translator)
        return;
    // The application holds a plain pointer, so it lets go before the object is deleted.
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}
