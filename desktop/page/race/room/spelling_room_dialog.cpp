/*
 * Runs the single in-room window as a shell whose content is rebuilt from the room's game state.
 * initState() hooks up the view model, the lifecycle and the connection; a lifecycle change leads
 * to rebuildBody(), which shows a spinner while the game is initial and otherwise lays out name,
 * target, players and chat again. Between rebuilds, listeners update single labels in place.
 * createChild() must run before initState(), which uses the content and veil made there. The
 * window and the floating panel take turns: initState() hides the panel and the destructor asks
 * for it back.
 */
#include "desktop/page/race/room/spelling_room_dialog.h"

#include "desktop/page/race/common/spelling_card.h"
#include "desktop/page/race/common/spelling_duration_view.h"
#include "desktop/page/race/room/race_room_parts.h"
#include "desktop/page/race/room/spelling_modify_dialog.h"
#include "desktop/page/race/room/spelling_room_chat.h"
#include "desktop/page/race/room/spelling_room_global.h"
#include "desktop/page/race/room/spelling_room_record.h"
#include "desktop/page/race/room/spelling_room_seat.h"
#include "module/spelling/spelling_room.h"
#include "module/spelling/spelling_views.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/display/app_image.h"
#include "widget/display/themed_text.h"
#include "widget/icon/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <utility>

namespace {

// Empties itself when the dialog is destroyed. Until then it may point at a dialog that is closed
// but not yet deleted, which is why its readers also test isOpen().
QPointer<SpellingRoomDialog> openRoomDialog;

constexpr uint closeGlyph = 59032;
constexpr uint leaveGlyph = 59131;
constexpr uint modifyGlyph = 59128;

DialogOptions roomDialogOptions()
{
    auto options = DialogOptions::ofWidth(SpellingRoomDialog::width);
    options.borderRadius = 13;
    options.barrierDismissible = false;
    return options;
}

// A rounded card of the room's panels.
QWidget *card(QWidget *child, int width = -1, int height = -1)
{
    // The style sheet is bound to the object name, so background and radius stay on this frame and
    // do not cascade into the child.
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("raceCard"));
    box->setStyleSheet(
        QStringLiteral("#raceCard{background:%1;border-radius:8px;}").arg(themes::colorBackground().name()));
    // The default of -1 leaves that side to the layout; only positive sizes are fixed.
    if (width > 0)
        box->setFixedWidth(width);
    if (height > 0)
        box->setFixedHeight(height);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    return box;
}

// A glyph button with an optional text.
StableBtn *glyphButton(uint glyph, const QString &text, std::function<void()> action)
{
    auto *button = new StableBtn;
    auto *line = new QHBoxLayout(button);
    line->setContentsMargins(8, 0, 8, 0);
    line->setSpacing(6);
    // The stretches on both sides keep the glyph centred, alone or with its text.
    line->addStretch();
    line->addWidget(GlyphIcon::following(glyph, 16, [] { return themes::colorText(); }));
    if (!text.isEmpty())
        line->addWidget(ThemedText::text(text, 14));
    line->addStretch();
    button->setOnPressed(std::move(action));
    return button;
}

} // namespace

SpellingRoomDialog *SpellingRoomDialog::openRoom(const std::shared_ptr<SpellingRoom> &room)
{
    if (!room) {
        Toasts::showFail(QStringLiteral("您还未加入任何拼字房间"));
        return nullptr;
    }
    if (openRoomDialog && openRoomDialog->isOpen())
        return openRoomDialog;
    // The global comes before the dialog, whose initState() and destructor call hideFloating() and
    // showFloating(); both do nothing without a global. Passing false keeps the panel from being
    // asked for just as the dialog opens.
    SpellingRoomGlobal::init(room, false);
    auto *dialog = new SpellingRoomDialog(room);
    // Recorded before open(), so current() finds the dialog as soon as isOpen() turns true.
    openRoomDialog = dialog;
    dialog->open();
    return dialog;
}

SpellingRoomDialog *SpellingRoomDialog::current()
{
    return openRoomDialog && openRoomDialog->isOpen() ? openRoomDialog.data() : nullptr;
}

void SpellingRoomDialog::closesWithRoom(BaseDialog *dialog)
{
    // With no room dialog open, the given dialog is simply not tracked.
    if (auto *open = current()) {
        // Dialogs destroyed since the last call have left null pointers; dropping them keeps the
        // list from growing over a long stay.
        open->_opened.removeAll(nullptr);
        open->_opened << dialog;
    }
}

SpellingRoomDialog::SpellingRoomDialog(std::shared_ptr<SpellingRoom> room, QWidget *parent)
    : BaseDialog(roomDialogOptions(), parent)
    , _room(std::move(room))
{ }

SpellingRoomDialog::~SpellingRoomDialog()
{
    // Called here, while the members of this class still exist; by the time the base destructor
    // runs they are gone.
    disposeState();
    // Only a request: showFloating() acts on a later turn of the event loop, when this dialog is
    // destroyed and current() no longer finds it.
    SpellingRoomGlobal::showFloating();
}

void SpellingRoomDialog::initState()
{
    SpellingRoomGlobal::hideFloating();
    // The label is replaced by each rebuild and is null while the spinner shows, so it is looked
    // up when the signal arrives instead of being captured.
    connect(vm(), &SpellingRoomDialogVm::roomNameChanged, this, [this] {
        if (_roomName)
            _roomName->setText(vm()->roomName());
    });
    connect(vm(), &SpellingRoomDialogVm::closeRequested, this, [this] {
        // Nothing opened over the room outlives it.
        const auto opened = std::exchange(_opened, {});
        // The member list was emptied before this loop, so a dismiss() that leads back into this
        // dialog cannot change the list being walked.
        for (const QPointer<BaseDialog> &dialog : opened) {
            if (dialog)
                dialog->dismiss();
        }
        dismiss();
    });
    // This is the widget made by createChild(). The listeners below are handed it rather than the
    // columns, which rebuildBody() replaces.
    QWidget *body = _content->parentWidget();
    // The body is there as soon as the dialog is open: its first build runs now. The game announces
    // a new lifecycle before it applies the rest of the message: later builds wait until the message
    // is through.
    new SpellingLifecycle(
        [this, built = false](Lifecycle) mutable {
            // exchange() returns the old flag: false on the first call, which builds at once, and
            // true on later ones, which are queued.
            if (!std::exchange(built, true)) {
                rebuildBody();
                return;
            }
            // Changes that arrive before the queued call runs share one rebuild: prepare followed
            // by running in the same turn builds once, for running.
            if (_rebuildQueued)
                return;
            _rebuildQueued = true;
            // With the dialog as context, Qt drops the queued call if the dialog is destroyed
            // first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before building, so that a change during the build can queue another
                    // one.
                    _rebuildQueued = false;
                    rebuildBody();
                },
                Qt::QueuedConnection);
        },
        *_room, body);
    new SpellingConnected(
        [this, body](bool connected) {
            _connected = connected;
            // The veil is in no layout, so it is fitted to the body by hand each time the
            // connection state is reported.
            _veil->setGeometry(body->rect());
            _veil->setVisible(!connected);
            _veil->raise();
        },
        *_room, body);
}

QWidget *SpellingRoomDialog::createChild()
{
    auto *body = new QWidget;
    body->setFixedHeight(bodyHeight);
    body->setObjectName(QStringLiteral("roomBody"));
    body->setStyleSheet(
        QStringLiteral("#roomBody{background:%1;}").arg(themes::colorCustomShortcutBg().name()));
    // Content and veil are siblings: the layout below stretches the content over the body, while
    // the veil stays out of it so that it can lie on top.
    _content = new QWidget(body);
    _veil = new QWidget(body);
    _veil->setObjectName(QStringLiteral("roomVeil"));
    // 0x6D is 109 of 255, a black about 43 percent opaque. The radius repeats the 13 from
    // roomDialogOptions(), so the veil keeps to the dialog's corners.
    _veil->setStyleSheet(
        QStringLiteral("#roomVeil{background:rgba(0,0,0,%1);border-radius:13px;}").arg(0x6D));
    auto *veilLine = new QVBoxLayout(_veil);
    auto *veilText = ThemedText::text(
        QStringLiteral("拼字连接已断开，请检查您的网络设置\n若设备网络正常，请联系客服反馈问题"), 16,
        QColor(Qt::white));
    veilText->setAlignment(Qt::AlignCenter);
    veilLine->addWidget(veilText);
    auto *frame = new QVBoxLayout(body);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(_content);
    _veil->hide();
    return body;
}

bool SpellingRoomDialog::showsSpinner() const
{
    return _spinner != nullptr;
}

bool SpellingRoomDialog::showsDisconnected() const
{
    // isHidden() reads the veil's own flag; isVisible() would also be false whenever the dialog
    // itself is not on screen.
    return _veil && !_veil->isHidden();
}

void SpellingRoomDialog::rebuildBody()
{
    // These point into the content about to be replaced, so they are cleared first and set again
    // below where the new body has them. _chat is not among them because the card is carried over.
    _spinner = nullptr;
    _roomName = nullptr;
    _target = nullptr;
    _players = nullptr;
    _targetControls = nullptr;
    if (_room->game().lifecycle() == Lifecycle::initial) {
        // The chat card sits inside the content being replaced, so the pointer is given up here
        // and the next build past the initial state makes a new card.
        _chat = nullptr;
        auto *spinner = new QProgressBar;
        // A range of 0 to 0 makes Qt draw a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(30, 30);
        auto *holder = new QWidget;
        auto *center = new QVBoxLayout(holder);
        center->addWidget(spinner, 0, Qt::AlignCenter);
        _spinner = holder;
        race_room_parts::replaceContent(_content, holder);
        return;
    }
    auto *columns = new QWidget;
    auto *row = new QHBoxLayout(columns);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);

    auto *left = new QVBoxLayout;
    left->setSpacing(16);
    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    auto *close = glyphButton(closeGlyph, QStringLiteral("关闭窗口"), [this] { dismiss(); });
    close->setObjectName(QStringLiteral("closeRoom"));
    top->addWidget(card(close, 112, 44));
    auto *info = new QWidget;
    auto *infoLine = new QHBoxLayout(info);
    infoLine->setContentsMargins(16, 0, 16, 0);
    infoLine->addWidget(ThemedText::text(vm()->roomNoText(), 14, std::nullopt, true));
    infoLine->addStretch();
    _roomName = ThemedText::text(vm()->roomName(), 14);
    infoLine->addWidget(_roomName);
    // Only the height is fixed; the stretch of 1 gives this card the width that the 112 wide close
    // card leaves.
    top->addWidget(card(info, -1, 44), 1);
    left->addLayout(top);
    // The chat keeps its list across rebuilds of the body; only one card listens to the room.
    if (_chat)
        _chat->setParent(nullptr);
    else
        _chat = new SpellingRoomChat(_room);
    // A carried-over chat has no parent between setParent(nullptr) and this line, where card()
    // takes it into a new frame.
    left->addWidget(card(_chat), 1);
    row->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(16);
    right->addWidget(card(buildTargetCard(), 240, 152));
    _players = buildPlayersCard();
    right->addWidget(card(_players, 240), 1);
    row->addLayout(right);
    race_room_parts::replaceContent(_content, columns);
    if (_veil)
        _veil->raise();
}

QWidget *SpellingRoomDialog::buildTargetCard()
{
    auto *box = new QWidget;
    AppImage::Box pictureBox {88.0, 88.0};
    pictureBox.fit = Qt::KeepAspectRatio;
    auto *picture = AppImage::asset(
        QStringLiteral("assets/images/spelling/pic_pc_spelling_report_target_bg.svg"), pictureBox, box);
    picture->setObjectName(QStringLiteral("TargetPicture"));
    // Placed by hand, outside the layout: the surrounding card is 240 by 152 without margins, so
    // the picture starts at 152, 64 and fills the bottom right corner. A new card size in
    // rebuildBody() has to be repeated here.
    picture->setGeometry(240 - 88, 152 - 88, 88, 88);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 12, 12, 12);
    auto *head = new QHBoxLayout;
    head->addWidget(ThemedText::text(QStringLiteral("拼字目标"), 12, themes::colorTextDisable));
    head->addStretch();
    column->addLayout(head);
    _target = ThemedText::text(vm()->targetText(), 20, std::nullopt, true);
    // Follows changes of the rule between rebuilds; the guarded pointer skips a label that is
    // already gone.
    new ConditionListener(
        [this, target = QPointer<QLabel>(_target)] {
            if (target)
                target->setText(vm()->targetText());
        },
        _room->game().rule(), _target);
    column->addWidget(_target);
    column->addStretch();
    auto *bottom = new QHBoxLayout;
    column->addLayout(bottom);

    _targetControls = box;
    const auto &game = _room->game();
    const auto role = vm()->role();
    // The phase picks the controls. Prepare has leave, the auto start text and, for the owner,
    // modify. Running with a countdown below zero has the clock and, except for the audience,
    // waive. During the start countdown there are none.
    if (game.lifecycle() == Lifecycle::prepare) {
        // The local button hides the method of the same name, so the lambda needs this-> to call
        // leave(); the waive button below does the same.
        auto *leave = glyphButton(leaveGlyph, QString(),
            [this] { detachLogged(this->leave(), QStringLiteral("SpellingRoomDialog.leave")); });
        leave->setObjectName(QStringLiteral("leaveRoom"));
        leave->setFixedSize(36, 28);
        bottom->addWidget(leave);
        bottom->addStretch();
        const QString autoStart = vm()->autoStartText();
        if (!autoStart.isEmpty())
            bottom->addWidget(ThemedText::text(autoStart, 12, themes::colorTextDisable));
        if (role == SpellingRoomTexts::Role::owner) {
            auto *modify = glyphButton(modifyGlyph, QString(), [this] { openModify(); });
            modify->setObjectName(QStringLiteral("modifyRoom"));
            modify->setFixedSize(36, 28);
            head->addWidget(modify);
        }
    } else if (game.lifecycle() == Lifecycle::running && game.countdown() < 0) {
        if (role != SpellingRoomTexts::Role::audience) {
            auto *waive = new StableBtn;
            auto *waiveLine = new QHBoxLayout(waive);
            waiveLine->setContentsMargins(4, 0, 4, 0);
            waiveLine->addWidget(ThemedText::text(QStringLiteral("弃权"), 13, themes::colorError));
            waive->setOnPressed(
                [this] { detachLogged(this->waive(), QStringLiteral("SpellingRoomDialog.waive")); });
            waive->setObjectName(QStringLiteral("waive"));
            head->addWidget(waive);
        }
        // The text is worked out once here, so the label does not stay empty until the clock's
        // first changed signal.
        auto *duration = ThemedText::text(
            SpellingDuration::textAt(game.startTime(), game.nowMs() / 1000), 12, themes::colorTextDisable);
        auto *clock
            = new SpellingDuration(game.startTime(), game.env().clock, game.env().scheduler, duration);
        // The label is the context of the connection, so the lambda with its two plain pointers is
        // dropped together with the label.
        connect(clock, &SpellingDuration::changed, duration,
            [duration, clock] { duration->setText(clock->text()); });
        duration->setObjectName(QStringLiteral("duration"));
        bottom->addWidget(duration);
        bottom->addStretch();
    }
    return box;
}

QWidget *SpellingRoomDialog::buildPlayersCard()
{
    const auto &game = _room->game();
    // A running game whose countdown is still 3, 2, 1 or 0 keeps the seats; below zero the ranking
    // takes their place. buildTargetCard() draws the same line at zero, so both cards of one build
    // agree.
    const bool seats = game.lifecycle() == Lifecycle::prepare
        || (game.lifecycle() == Lifecycle::running && game.countdown() >= 0);
    if (seats)
        return new SpellingRoomSeat(_room);
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = ThemedText::text(vm()->remainingPlayersText(), 13);
    header->setObjectName(QStringLiteral("remaining"));
    header->setFixedHeight(44);
    header->setContentsMargins(16, 0, 16, 0);
    // The header follows the players' attributes, while the footer further down follows their
    // records.
    new PlayerAttrListener(
        [this, header] { header->setText(vm()->remainingPlayersText()); }, _room->game(), header);
    column->addWidget(header);
    column->addWidget(ThemedText::divider());
    column->addWidget(new SpellingRoomRecord(_room), 1);
    column->addWidget(ThemedText::divider());
    auto *footer = ThemedText::text(vm()->footerText(), 12);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setFixedHeight(44);
    footer->setContentsMargins(16, 0, 16, 0);
    new PlayerRecordListener([this, footer] { footer->setText(vm()->footerText()); }, _room->game(), footer);
    column->addWidget(footer);
    return box;
}

QCoro::Task<> SpellingRoomDialog::leave()
{
    // The coroutine can outlive the dialog, which may be closed while the question is open. This
    // guard lives in the coroutine frame, so it can still be tested after the wait, when the plain
    // this pointer may dangle.
    QPointer<SpellingRoomDialog> self(this);
    if (vm()->leaveNeedsConfirm()) {
        auto *ask = new ConfirmDialog({QStringLiteral("退出房间"),
            QStringLiteral("退出房间后，您可以选择重新加入房间，是否确定退出当前拼字房间？")});
        // Registered before the wait, so that a room left by other means takes the question away
        // with it.
        closesWithRoom(ask);
        const bool sure = co_await ask->showSafe();
        if (!sure || !self)
            co_return;
    }
    // Reached at once when no confirmation is needed, otherwise only after a yes with the dialog
    // still alive.
    self->vm()->leave();
}

QCoro::Task<> SpellingRoomDialog::waive()
{
    // The same guard as in leave(): after the wait, members are reached through it only.
    QPointer<SpellingRoomDialog> self(this);
    auto *ask = ConfirmDialog::danger(QStringLiteral("中途弃权"),
        QStringLiteral(
            "中途弃权，有违竞技拼搏精神，将扣除灵石作为惩罚，望您在今后的拼字对局中不再中途离开。"),
        QStringLiteral("弃权"));
    closesWithRoom(ask);
    const bool sure = co_await ask->showSafe();
    if (!sure || !self)
        co_return;
    self->vm()->waive();
}

void SpellingRoomDialog::openModify()
{
    // The lambda holds its own share of the room and not the dialog, so it does not depend on this
    // window when perform() runs it. closesWithRoom() is static and looks up the open dialog
    // itself.
    auto room = _room;
    room->perform([room] {
        auto *dialog = new SpellingModifyDialog(room);
        dialog->open();
        closesWithRoom(dialog);
    });
}
