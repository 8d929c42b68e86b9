/*
 * Keeps one object for the open room that hears the room's callbacks and draws outside the in-room
 * dialog: a bar at the top of the window, the start countdown and notices. theGlobal owns it;
 * init() makes it and registers it with the room, showFloating() and hideFloating() add and remove
 * the bar around the dialog's life, and dispose() ends it. Work that has to outlast a callback or
 * a closing dialog is put off with timers or runs in coroutines that hold their own copies of the
 * arguments.
 */
#include "desktop/page/race/room/spelling_room_global.h"

#include "desktop/page/race/hall/vm/spelling_auto_entry.h"
#include "desktop/page/race/room/race_room_parts.h"
#include "desktop/page/race/room/spelling_finish_dialog.h"
#include "desktop/page/race/room/spelling_room_dialog.h"
#include "desktop/page/race/room/vm/spelling_room_texts.h"
#include "module/spelling/spelling_room.h"
#include "module/spelling/spelling_views.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/display/themed_text.h"
#include "widget/overlay/overlay_host.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace {

std::unique_ptr<SpellingRoomGlobal> theGlobal;

// The bar at the top centre of the window; a press opens the in-room dialog.
class FloatBar : public QWidget
{
public:
    explicit FloatBar(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }

    std::function<void()> onPress;
    QWidget *bar = nullptr;

protected:
    // The mask depends on the bar's visibility as well as on sizes, so refreshPanel() sends a
    // resize event after showing or hiding the bar. While the bar is hidden the mask is a single
    // pixel.
    void resizeEvent(QResizeEvent *) override
    {
        // In a window 1000 wide the 181 wide bar lands at (1000 - 181) / 2 = 409.
        if (bar)
            bar->move((width() - bar->width()) / 2, 0);
        // Only the bar takes the pointer: the rest of the window stays usable.
        setMask(bar && bar->isVisible() ? QRegion(bar->geometry()) : QRegion(0, 0, 1, 1));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (bar && bar->isVisible() && bar->geometry().contains(event->position().toPoint()) && onPress)
            onPress();
    }
};

// The full-window countdown of a race's start: 3, 2, 1, "开始", without taking the pointer.
class ReadyLayer : public QWidget
{
public:
    explicit ReadyLayer(std::function<void()> done)
        : _done(std::move(done))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_StyledBackground);
        // 0x33 is 51 of 255, a black 20 percent opaque.
        setStyleSheet(QStringLiteral("background:rgba(0,0,0,%1);").arg(0x33));
        auto *column = new QVBoxLayout(this);
        _number = ThemedText::text(QStringLiteral("3"), 240, QColor(Qt::white), true);
        _number->setAlignment(Qt::AlignCenter);
        column->addWidget(_number);
        _timer.setInterval(1000);
        QObject::connect(&_timer, &QTimer::timeout, this, [this] { step(); });
        _timer.start();
    }

    QString text() const { return _number->text(); }

private:
    // One step a second takes _value from 3 through 2 and 1 to 0, which shows the word, and to -1,
    // which ends the layer four seconds after it was made.
    void step()
    {
        --_value;
        if (_value > 0) {
            _number->setText(QString::number(_value));
        } else if (_value == 0) {
            QFont font = _number->font();
            font.setPixelSize(120);
            _number->setFont(font);
            _number->setText(QStringLiteral("开始"));
        } else {
            // Stopped before _done(), which takes this layer down, so that no further step
            // follows.
            _timer.stop();
            _done();
        }
    }

    std::function<void()> _done;
    QLabel *_number;
    QTimer _timer;
    int _value = 3;
};

// The text is taken by value: the coroutine frame needs its own copy, as the caller's string may
// be gone after the first wait.
QCoro::Task<> noticeThenOpen(QString text)
{
    StandardDialogOptions buttons;
    buttons.btnCancel = QString();
    buttons.btnConfirm = QStringLiteral("知道了");
    auto *notice = new ConfirmDialog({QStringLiteral("拼字通知"), text}, buttons);
    co_await notice->showSafe();
    // Looked up after the wait, because the room may have been left or changed while the notice
    // was open. How the notice was closed makes no difference.
    const auto room = SpellingRoom::current();
    if (!room) {
        Toasts::showInfo(QStringLiteral("当前不能继续拼字"));
        co_return;
    }
    SpellingRoomDialog::openRoom(room);
}

QCoro::Task<> leaveNotice(QString title, QString info, std::optional<qint64> reenterRoomNo)
{
    StandardDialogOptions buttons;
    // With a room number, confirm means rejoin and cancel means understood. Without one, confirm
    // itself means understood, which is why the number is tested again after the wait.
    buttons.btnConfirm = reenterRoomNo ? QStringLiteral("重新加入") : QStringLiteral("知道了");
    buttons.btnCancel = reenterRoomNo ? QStringLiteral("知道了") : QString();
    auto *notice = new ConfirmDialog({title, info}, buttons);
    const bool again = co_await notice->showSafe();
    // Through the race home, which asks for a password or warns of a race under way.
    if (again && reenterRoomNo)
        spellingAutoEntry(EntryType::reenter, *reenterRoomNo);
}

} // namespace

void SpellingRoomGlobal::init(const std::shared_ptr<SpellingRoom> &room, bool show)
{
    // For the same room the object and its registration are kept. This is the path taken when the
    // dialog is reopened during one stay.
    if (theGlobal && theGlobal->_room == room) {
        if (show)
            showFloating();
        return;
    }
    if (!room)
        return;
    // A global of an earlier room (left without its leave reaching us) goes first.
    dispose();
    // dispose() has destroyed the earlier object by now, so it is unregistered before the new one
    // registers.
    theGlobal.reset(new SpellingRoomGlobal(room));
    if (show)
        showFloating();
}

SpellingRoomGlobal *SpellingRoomGlobal::instance()
{
    return theGlobal.get();
}

void SpellingRoomGlobal::hideFloating()
{
    if (theGlobal && theGlobal->_showing)
        theGlobal->removePanel();
}

void SpellingRoomGlobal::showFloating()
{
    if (!theGlobal)
        return;
    // On a later turn: a dialog closing now is gone by then.
    QTimer::singleShot(0, theGlobal.get(), [] {
        // Tested when the timer fires, not when it is set: two requests in one turn insert one
        // panel, and a dialog opened in between keeps it away. The global is the timer's context,
        // so its end cancels the call.
        if (theGlobal && !theGlobal->_showing && !SpellingRoomDialog::current())
            theGlobal->insertPanel();
    });
}

void SpellingRoomGlobal::dispose()
{
    if (!theGlobal)
        return;
    // Moved out first, so theGlobal is already null during the teardown and calls arriving then
    // find nothing. The local destroys the object at the end of the scope.
    auto global = std::move(theGlobal);
    global->removePanel();
}

SpellingRoomGlobal::SpellingRoomGlobal(std::shared_ptr<SpellingRoom> room)
    : _room(std::move(room))
{
    // The room gets a plain pointer, so the destructor has to take it back.
    _room->addSpellingCallback(this);
}

SpellingRoomGlobal::~SpellingRoomGlobal()
{
    _room->removeSpellingCallback(this);
    // Coming from dispose() this is a second call, which finds no panel and returns.
    removePanel();
    // The countdown's callback points back at this object, so the layer is taken down with it.
    if (_countdown)
        _countdown->deleteLater();
}

QString SpellingRoomGlobal::panelText() const
{
    return _panelText && _panel && _showing ? _panelText->text() : QString();
}

void SpellingRoomGlobal::insertPanel()
{
    // Without a host _showing stays false, so a later showFloating() can try again.
    auto *host = OverlayHost::instance();
    if (!host)
        return;
    auto *layer = new FloatBar;
    auto *bar = new QWidget(layer);
    bar->setObjectName(QStringLiteral("floatBar"));
    bar->setFixedSize(181, 36);
    bar->setStyleSheet(QStringLiteral(
        "#floatBar{background:%1;border-bottom-left-radius:8px;border-bottom-right-radius:8px;}")
                           .arg(themes::colorDialogBackground().name()));
    auto *line = new QVBoxLayout(bar);
    line->setContentsMargins(8, 0, 8, 0);
    _panelText = ThemedText::text(QString(), 13);
    _panelText->setAlignment(Qt::AlignCenter);
    line->addWidget(_panelText);
    layer->bar = bar;
    layer->onPress = [] {
        if (const auto room = SpellingRoom::current())
            SpellingRoomDialog::openRoom(room);
    };
    // Set before the listeners below are made, since their callbacks go to refreshPanel(), which
    // returns early without a panel.
    _panel = layer;
    _showing = true;
    new SpellingConnected([this](bool) { refreshPanel(); }, *_room, layer);
    new SpellingLifecycle([this](Lifecycle) { refreshPanel(); }, *_room, layer);
    new PlayerAttrListener([this] { refreshPanel(); }, _room->game(), layer);
    host->addLayer(layer);
    auto *fade = new QGraphicsOpacityEffect(bar);
    bar->setGraphicsEffect(fade);
    auto *animation = new QPropertyAnimation(fade, "opacity", bar);
    animation->setDuration(250);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    refreshPanel();
}

void SpellingRoomGlobal::removePanel()
{
    // Cleared even when there is no panel: had the layer been destroyed elsewhere, the guarded
    // pointer would be empty while this flag still said true.
    _showing = false;
    if (!_panel)
        return;
    if (auto *host = OverlayHost::instance())
        host->removeLayer(_panel);
    _panel->deleteLater();
    _panel = nullptr;
}

void SpellingRoomGlobal::refreshPanel()
{
    if (!_panel || !_panelText)
        return;
    const auto &game = _room->game();
    const QString text = SpellingRoomTexts::floatLine(_room->session().isConnected(), game.lifecycle(),
        game.countdown(), game.playerPrepareCount(), int(game.playerAttrs().size()));
    _panelText->setText(text);
    ThemedText::style(
        _panelText, 13, ThemeColour(_room->session().isConnected() ? themes::colorText : themes::colorError));
    auto *layer = static_cast<FloatBar *>(_panel.data());
    // An empty line hides the bar but leaves the layer in place for the next change.
    layer->bar->setVisible(!text.isEmpty());
    layer->resize(layer->size());
    // Qt sends no resize event when the size stays the same, so one is made by hand to centre the
    // bar and renew its mask. sendEvent() delivers it at once and takes no ownership, so it can
    // live on the stack.
    QResizeEvent resize(layer->size(), layer->size());
    QCoreApplication::sendEvent(layer, &resize);
}

void SpellingRoomGlobal::onStart(int countdown)
{
    // Only the call with 3 starts the layer; ReadyLayer then counts with its own timer, and calls
    // with other numbers are ignored.
    if (countdown != 3)
        return;
    auto *host = OverlayHost::instance();
    if (!host)
        return;
    if (_countdown)
        _countdown->deleteLater();
    auto *ready = new ReadyLayer([this] {
        if (_countdown) {
            if (auto *over = OverlayHost::instance())
                over->removeLayer(_countdown);
            _countdown->deleteLater();
            _countdown = nullptr;
        }
    });
    _countdown = ready;
    host->addLayer(ready);
}

void SpellingRoomGlobal::onFinish(const SpellingEnding &ending)
{
    auto *dialog = new SpellingFinishDialog(_room, ending);
    dialog->open();
}

void SpellingRoomGlobal::onBecomeOwner(const QString &text)
{
    detachLogged(noticeThenOpen(text), QStringLiteral("SpellingRoomGlobal.onBecomeOwner"));
}

void SpellingRoomGlobal::onLeave(
    int reason, const QString &title, const std::optional<QString> &info, std::optional<qint64> reenterRoomNo)
{
    // The parameters are references that may not outlast this call, and the notice comes 300 ms
    // later.
    const QString shownTitle = title;
    const QString shownInfo = info.value_or(QString());
    // The global goes at once: this call returns into a room that forgets us.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { dispose(); });
    removePanel();
    // The disposal is already queued, so reason 1 still ends the global and only skips the notice.
    if (reason == 1)
        return;
    // The application is the context because the global is gone by then; for the same reason the
    // lambda captures copies and not this.
    QTimer::singleShot(300, QCoreApplication::instance(), [shownTitle, shownInfo, reenterRoomNo] {
        detachLogged(
            leaveNotice(shownTitle, shownInfo, reenterRoomNo), QStringLiteral("SpellingRoomGlobal.onLeave"));
    });
}

void SpellingRoomGlobal::onRemind()
{
    // The open in-room dialog says it already.
    if (SpellingRoomDialog::current())
        return;
    Toasts::showInfo(QStringLiteral("有人提醒你开始拼字"));
}
