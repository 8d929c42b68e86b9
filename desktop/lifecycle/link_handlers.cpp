/*
 * Carries out the program's own links, one handler for each page name, from the path and query
 * already split out of the link. The handlers keep no state: they read the account from
 * AppServices and answer with a dialog, a toast, a panel or a page change. Some ignore a link they
 * cannot use, others tell the user, and two throw an AppException, which reaches whoever awaits
 * the task. Path and query are taken by value, so they stay valid in the coroutine across every
 * wait.
 */
#include "lifecycle/link_handlers.h"

#include "page/base_home_page_vm.h"
#include "tool/app/app_services.h"
#include "tool/log/log_excerpt.h"
#include "tool/route/routes.h"
#include "tool/toast/toasts.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/mobile_prompts.h"

#include <QUrl>

QCoro::Task<> HintLinkHandler::handler(QString path, QMap<QString, QString> query)
{
    const QString type = query.value(QStringLiteral("type"));
    if (type == QLatin1String("toast")) {
        // A toast link without info still ends here and shows nothing.
        if (query.contains(QStringLiteral("info")))
            Toasts::showInfo(query.value(QStringLiteral("info")));
        co_return;
    }
    if (type != QLatin1String("prompt"))
        co_return;
    // Both keys must be present, but a present key with an empty value passes.
    if (!query.contains(QStringLiteral("title")) || !query.contains(QStringLiteral("content")))
        co_return;
    // The default label stands in when btn is absent; an empty btn= gives an empty label, since
    // the key exists.
    auto *dialog = new PromptDialog(
        {query.value(QStringLiteral("title")), query.value(QStringLiteral("content")), true},
        query.value(QStringLiteral("btn"), QStringLiteral("确定")));
    co_await dialog->show();
}

// Fills the placeholders first and checks afterwards, so the check covers the address as it will
// be opened. With uid 42, u={uid} becomes u=42. The uid goes in before the nickname, so a nickname
// that itself contains {uid} keeps it as text.
std::optional<QString> WebLinkHandler::resolve(const QString &url, qint64 uid, const QString &nickname)
{
    QString filled = url;
    filled.replace(QStringLiteral("{uid}"), QString::number(uid));
    filled.replace(QStringLiteral("{nickname}"), nickname);
    const QUrl parsed(filled);
    const QString scheme = parsed.scheme().toLower();
    // A relative address fails on its empty scheme, and an https address without a host fails on
    // the last test.
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || parsed.host().isEmpty())
        return std::nullopt;
    return filled;
}

QCoro::Task<> WebLinkHandler::handler(QString path, QMap<QString, QString> query)
{
    if (!query.contains(QStringLiteral("url")))
        throw AppException(QStringLiteral("缺少参数 url"));
    const auto &services = AppServices::instance();
    const qint64 uid = services.masterUid();
    const QString name = services.masterName();
    // An address that resolve() refuses ends the link without a message, unlike a missing url,
    // which throws.
    if (auto address = resolve(query.value(QStringLiteral("url")), uid, name))
        co_await Routes::launchOrTell(*address);
}

QCoro::Task<> MemberLinkHandler::handler(QString path, QMap<QString, QString> query)
{
    const QString title = QStringLiteral("暂不支持");
    const QString text
        = QStringLiteral("您好，桌面端暂不支持查看该内容，您可以扫码下载墨岚创作移动端进行操作。");
    co_await MobilePrompts::show(title, text);
}

QCoro::Task<> ActivityLinkHandler::handler(QString path, QMap<QString, QString> query)
{
    const QString name = query.value(QStringLiteral("name"));
    if (name == QLatin1String("AnLi")) {
        // The order matters: the same indexes pass the values to the panel below, once all three
        // keys are known to be present.
        const QStringList keys {
            QStringLiteral("link"), QStringLiteral("imageBody"), QStringLiteral("imageJoin")};
        for (const auto &key : keys) {
            if (!query.contains(key))
                co_return;
        }
        AppServices::instance().showActivityPanel(
            query.value(keys[0]), query.value(keys[1]), query.value(keys[2]));
        co_return;
    }
    if (name == QLatin1String("Report2023")) {
        Toasts::showInfo(QStringLiteral("请使用移动端访问"));
        co_return;
    }
    // Reached for every other name, and for a link with no name at all.
    Toasts::showInfo(QStringLiteral("未找到目标界面，请检查应用版本"));
}

QCoro::Task<> SpellingLinkHandler::handler(QString path, QMap<QString, QString> query)
{
    if (path != QLatin1String("invite"))
        co_return;
    bool ok = false;
    // toLongLong() gives 0 for a missing or malformed number, so ok is what tells a bad room
    // number from a real 0.
    const qint64 roomNo = query.value(QStringLiteral("roomNo")).toLongLong(&ok);
    if (!ok)
        throw AppException(
            QStringLiteral("房间号无效：") + logExcerpt(query.value(QStringLiteral("roomNo")), 40));
    const auto &services = AppServices::instance();
    if (services.inSpellingRoom()) {
        Toasts::showInfo(QStringLiteral("您已在拼字房间内"));
        co_return;
    }
    const qint64 uid = services.masterUid();
    // The login decides first and the uid just picks the message: not logged in with uid 0 is told
    // as stand-alone mode, with uid 7 as offline.
    if (services.masterIsUserLogged()) {
        services.spellingAutoEntryInvite(roomNo);
    } else if (uid < 1) {
        Toasts::showInfo(QStringLiteral("当前是单机模式，无法进行拼字"));
    } else {
        Toasts::showInfo(QStringLiteral("当前是离线状态，请重新上线再拼字"));
    }
}

QCoro::Task<> BookshelfLinkHandler::handler(QString path, QMap<QString, QString> query)
{
    if (path != QLatin1String("home"))
        co_return;
    // Without a home page the tab switch is skipped, yet the step back below still happens.
    if (auto *home = BaseHomePageVm::homeContext())
        home->switchTab(0);
    Routes::routeBackPage();
}

QCoro::Task<> DataBackupLinkHandler::handler(QString path, QMap<QString, QString> query)
{
    AppServices::instance().showDataBackupPanel();
    // Nothing is awaited here; this statement is what makes the function a coroutine and gives it
    // a task to return.
    co_return;
}
