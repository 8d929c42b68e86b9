/*
 * Keeps the unread count and turns server-made board entries into dialogs. The count is read from
 * storage on first use and cached, and later changes go through setCount, which stores and
 * announces them. Board entries, fetched or pushed, meet in showEntries, which starts a detached
 * coroutine for each and lets its scope pick the dialog. The network, the dialogs and the links
 * are reached through the Services hooks. refresh, refreshNoticeBoard and the two dialog
 * coroutines hold a QPointer across their waits, because the centre can be deleted meanwhile.
 */
#include "module/notice/notice_center.h"

#include "data/api/api_wrapper.h"
#include "data/api/app_api.h"
#include "tool/app/app_lifecycle.h"
#include "tool/device/app_network.h"
#include "tool/log/common_log.h"
#include "tool/route/routes.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "util/global_slate.h"
#include "util/utf8_text.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

namespace {

const QString kNoticeCnt = QStringLiteral("NoticeCnt");

// A text of the extra map, or none when absent, null or not a text.
std::optional<QString> textOf(const Json &extra, const char *key)
{
    auto it = extra.find(key);
    if (it == extra.end() || !it->is_string())
        return std::nullopt;
    return utf8_text::decode(it->get_ref<const std::string &>());
}

// Only a JSON boolean counts: the text "true" or the number 1 reads as absent, and the caller's
// default applies.
std::optional<bool> boolOf(const Json &extra, const char *key)
{
    auto it = extra.find(key);
    if (it == extra.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

// The extra map of a prompt or confirmation with its title and content; none (logged) when either
// is missing.
struct DialogExtra
{
    Json extra;
    QString title;
    QString content;
};

std::optional<DialogExtra> dialogExtra(const NoticeBoardDto &entry)
{
    Json extra = entry.parseExtra();
    const auto title = textOf(extra, "title");
    const auto content = textOf(extra, "content");
    if (!title || !content) {
        CommonLog::logWarn(QStringLiteral("NoticeCenter: notice %1 has no title or content").arg(entry.id));
        return std::nullopt;
    }
    return DialogExtra {std::move(extra), *title, *content};
}

} // namespace

NoticeCenter::Services NoticeCenter::Services::standard()
{
    // The hooks look up the API and the lifecycle when they are called, not when this bag is
    // built.
    Services services;
    services.api = []() -> AppApi & { return ::api().app(); };
    services.isConnected = []() -> QCoro::Task<bool> {
        const bool connected = co_await AppNetwork::network().isConnected();
        co_return connected;
    };
    services.showPrompt = [](QString title, QString content, QString btn, bool dismissible) {
        return appLifecycle()->showPrompt(std::move(title), std::move(content), std::move(btn), dismissible);
    };
    services.showConfirm
        = [](QString title, QString content, QString btnCancel, QString btnConfirm, bool dismissible) {
              return appLifecycle()->showConfirm(std::move(title), std::move(content), std::move(btnCancel),
                  std::move(btnConfirm), dismissible);
          };
    services.openLink = [](const QString &link) { Routes::openLink(link); };
    return services;
}

NoticeCenter &NoticeCenter::instance()
{
    static QPointer<NoticeCenter> center;
    // Registered once, on the first call. When the callback deletes the centre, the QPointer turns
    // null and the next instance() builds and connects a fresh one.
    static const GlobalSlate::Member joined("NoticeCenter", [] { delete center.data(); });
    if (!center) {
        auto *made = new NoticeCenter(Services::standard(), QCoreApplication::instance());
        made->watch(::api().app());
        center = made;
    }
    return *center;
}

NoticeCenter::NoticeCenter(Services services, QObject *parent)
    : QObject(parent)
    , _services(std::move(services))
{ }

void NoticeCenter::watch(AppApi &app)
{
    // With this as the receiver, Qt drops the connection when either object is destroyed.
    connect(&app, &AppApi::noticeListLoaded, this, &NoticeCenter::clean);
}

int NoticeCenter::count()
{
    // Storage is read once; without a stored value the count starts at 0.
    if (!_count)
        _count = int(kv().readInt(kNoticeCnt, 0));
    return *_count;
}

void NoticeCenter::setCount(int value)
{
    // The cache is updated before the signal, so a slot that calls count() already sees the new
    // value. The write to storage is not awaited.
    _count = value;
    detachLogged(kv().setInt(kNoticeCnt, value), QStringLiteral("NoticeCenter.setCount"));
    emit countChanged(value);
}

QCoro::Task<> NoticeCenter::refresh()
{
    // Tested after each wait below, before any member is used again.
    QPointer<NoticeCenter> self(this);
    try {
        const bool connected = co_await _services.isConnected();
        if (!connected || !self)
            co_return;
        const Json profile = co_await self->_services.api().noticeProfile();
        if (!self || !profile.is_object())
            co_return;
        auto it = profile.find("count");
        if (it == profile.end() || !it->is_number_integer())
            co_return;
        const qint64 value = it->get<qint64>();
        // Checked in 64 bits before narrowing: 3000000000 is ignored and the old count stays,
        // where a plain cast would change the number.
        if (value < 0 || value > std::numeric_limits<int>::max())
            co_return;
        // An unchanged count causes neither a write nor a signal.
        if (int(value) != self->count())
            self->setCount(int(value));
    } catch (const std::exception &error) {
        CommonLog::logError(QStringLiteral("NoticeCenter.refresh:") + QString::fromUtf8(error.what()));
    }
}

void NoticeCenter::receiveNoticeCnt(int added)
{
    // Summed in 64 bits so that it can't overflow, then clamped to the int range: 2147483647 plus
    // 1 stays 2147483647, and 2 plus -5 gives 0.
    const qint64 sum = qint64(count()) + added;
    setCount(int(qBound(qint64(0), sum, qint64(std::numeric_limits<int>::max()))));
}

void NoticeCenter::clean()
{
    // Reloading the list while the count is already 0 sends no countChanged.
    if (count() != 0)
        setCount(0);
}

QCoro::Task<> NoticeCenter::onMasterStartup()
{
    const bool connected = co_await _services.isConnected();
    // Offline, the board is not fetched, and nothing here tries again later.
    if (connected)
        detachLogged(refreshNoticeBoard(), QStringLiteral("NoticeCenter.refreshNoticeBoard"));
}

void NoticeCenter::onMasterLogin()
{
    detachLogged(refresh(), QStringLiteral("NoticeCenter.refresh"));
    // The timer has this as its context object, so it doesn't fire once the centre is gone.
    QTimer::singleShot(loginBoardDelayMs, this,
        [this] { detachLogged(refreshNoticeBoard(), QStringLiteral("NoticeCenter.refreshNoticeBoard")); });
}

QCoro::Task<> NoticeCenter::refreshNoticeBoard()
{
    QPointer<NoticeCenter> self(this);
    // The entries are held in the coroutine's own frame. A failed fetch leaves by exception here,
    // before anything is shown.
    const std::vector<NoticeBoardDto> entries = co_await _services.api().getNoticeBoard();
    if (self)
        self->showEntries(entries, QStringLiteral("NoticeCenter.refreshNoticeBoard"));
}

void NoticeCenter::showNoticeBoard(const std::vector<NoticeBoardDto> &entries)
{
    showEntries(entries, QStringLiteral("NoticeCenter.showNoticeBoard"));
}

void NoticeCenter::showEntries(const std::vector<NoticeBoardDto> &entries, const QString &where)
{
    // Each entry's dialog opens without waiting for the one before; the overlay stacks them.
    for (const NoticeBoardDto &entry : entries)
        detachLogged(showEntry(entry), where);
}

// Takes the entry by value: the coroutine is detached and may still wait on a dialog after the
// caller's list is gone.
QCoro::Task<> NoticeCenter::showEntry(NoticeBoardDto entry)
{
    if (entry.scope == QLatin1String("homepage")) {
        if (_homeNotice)
            _homeNotice(entry);
    } else if (entry.scope == QLatin1String("prompt")) {
        co_await showPrompt(std::move(entry));
    } else if (entry.scope == QLatin1String("confirm")) {
        co_await showConfirm(std::move(entry));
    }
    // "mineTop" belongs to the settings tab; other scopes are not ours.
}

QCoro::Task<> NoticeCenter::showPrompt(NoticeBoardDto entry)
{
    const std::optional<DialogExtra> read = dialogExtra(entry);
    if (!read)
        co_return;
    // Refers into read, which stays in the coroutine frame until the dialog has been answered.
    const Json &extra = read->extra;
    const auto link = textOf(extra, "btnLink");
    QPointer<NoticeCenter> self(this);
    // Missing or wrongly typed options fall back to the button text "确定" and a dialog that can be
    // dismissed.
    const std::optional<bool> pressed = co_await _services.showPrompt(read->title, read->content,
        textOf(extra, "btn").value_or(QStringLiteral("确定")),
        boolOf(extra, "barrierDismissible").value_or(true));
    // Closing the dialog without the button gives none, which counts as false, so the link opens
    // only after a press.
    if (self && pressed.value_or(false) && link && !link->isEmpty())
        self->_services.openLink(*link);
}

QCoro::Task<> NoticeCenter::showConfirm(NoticeBoardDto entry)
{
    const std::optional<DialogExtra> read = dialogExtra(entry);
    if (!read)
        co_return;
    const Json &extra = read->extra;
    const auto cancelLink = textOf(extra, "btnCancelLink");
    const auto confirmLink = textOf(extra, "btnConfirmLink");
    QPointer<NoticeCenter> self(this);
    const std::optional<bool> answer = co_await _services.showConfirm(read->title, read->content,
        textOf(extra, "btnCancel").value_or(QStringLiteral("取消")),
        textOf(extra, "btnConfirm").value_or(QStringLiteral("确定")),
        boolOf(extra, "barrierDismissible").value_or(true));
    // Tests for an absent answer, not for false: a press on cancel gives false and goes on to its
    // link, while closing without a button ends here.
    if (!self || !answer)
        co_return;
    // The server pairs the links this way round: the confirm button opens btnCancelLink and the
    // cancel button btnConfirmLink.
    const auto &link = *answer ? cancelLink : confirmLink;
    if (link && !link->isEmpty())
        self->_services.openLink(*link);
}
