/*
 * Builds the dialog that starts a stay and keeps it in step with its view model. show() picks the
 * way in: the locking dialog during a stay, otherwise this one if the user check passes.
 * createChild() stacks the guide and the settings form, and refresh() copies the model's state
 * into the widgets at the start and on each changed signal. Input goes the other way: the radio
 * buttons and the target field write to the model, and entry() asks for confirmation before the
 * model enters the room.
 */
#include "desktop/page/rooming/write_room_enter_dialog.h"

#include "desktop/page/rooming/room_card.h"
#include "desktop/page/rooming/room_parts.h"
#include "desktop/page/rooming/write_room_locking_dialog.h"
#include "module/helper/user_helper.h"
#include "module/write/rooming/write_room.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/icon/glyphs.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

WriteRoomEnterDialog::WriteRoomEnterDialog(WriteRoom *room, WriterApi *api, QWidget *parent)
    : BaseDialog(DialogOptions::ofWidth(440), parent)
    , _room(room)
    , _api(api)
{ }

WriteRoomEnterDialog::~WriteRoomEnterDialog()
{
    // Disposed while this class is still whole; by the time the base destructor runs, its members
    // and overrides are gone.
    disposeState();
}

void WriteRoomEnterDialog::show()
{
    WriteRoom *room = roomingInstance();
    if (room && room->inRooming()) {
        // The dereference relies on inRooming() being true only while locking() holds a value.
        WriteRoomLockingDialog::open(*room->locking(), room);
        return;
    }
    if (!UserHelper::userServiceFunction())
        return;
    auto *dialog = new WriteRoomEnterDialog(room);
    dialog->open();
}

QWidget *WriteRoomEnterDialog::createChild()
{
    _pages = new QStackedWidget;
    // The guide has to be added first: refresh() selects it as page 0 and the form as page 1.
    _guide = buildGuide();
    _pages->addWidget(_guide);
    _pages->addWidget(buildConfig());
    return new RoomCard(_pages, Glyphs::locked, QStringLiteral("完成设定目标即可解锁"));
}

void WriteRoomEnterDialog::initState()
{
    BaseDialog::initState();
    connect(vm(), &WriteRoomEnterDialogVm::changed, this, &WriteRoomEnterDialog::refresh);
    refresh();
}

QWidget *WriteRoomEnterDialog::buildGuide()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel *text = RoomParts::text(WriteRoomEnterDialogVm::guideText, 13);
    text->setWordWrap(true);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(text);
    column->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new OutlineBtn(QStringLiteral("不再提醒"), true, [this] { vm()->closeGuide(true); }));
    buttons->addWidget(new ModalBtn(QStringLiteral("知道了"), true, [this] { vm()->closeGuide(false); }));
    column->addLayout(buttons);
    return page;
}

QWidget *WriteRoomEnterDialog::buildConfig()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(RoomParts::text(QStringLiteral("请选择锁定方式"), 13, std::nullopt, true));
    auto *modeRow = new QHBoxLayout;
    auto *group = new QButtonGroup(page);
    for (const LockMode *mode : LockMode::values()) {
        auto *radio = new QRadioButton(mode->name());
        group->addButton(radio);
        // Kept in the order of LockMode::values(), because refresh() matches buttons to modes by
        // index.
        _modes << radio;
        modeRow->addWidget(radio);
        // clicked comes from the user's action and not from setChecked(), so refresh() can set the
        // buttons without emptying the target.
        connect(radio, &QRadioButton::clicked, this, [this, mode] {
            // clear() emits no textEdited, so _accepted must be emptied by hand. Otherwise the
            // next rejected key would bring back the number typed for the previous mode.
            _accepted.clear();
            _target->clear();
            vm()->setMode(*mode);
        });
    }
    modeRow->addStretch();
    column->addLayout(modeRow);

    column->addWidget(RoomParts::text(QStringLiteral("请设置锁定目标"), 13, std::nullopt, true));
    auto *targetRow = new QHBoxLayout;
    _target = new QLineEdit;
    _target->setInputMethodHints(Qt::ImhDigitsOnly);
    targetRow->addWidget(_target, 1);
    _unit = RoomParts::text(QString(), 13);
    targetRow->addWidget(_unit);
    column->addLayout(targetRow);
    // textEdited is emitted for the user's edits only, so the setText() that restores the old text
    // does not run this handler again.
    connect(_target, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!vm()->acceptTarget(text)) {
            // Read before setText(), which moves the cursor to the end. If x is typed between the
            // digits of 12, the field holds 1x2 with the cursor at 2; 12 is restored and the
            // cursor returns to 1. The limits keep it within the restored text, for example after
            // a long paste is refused.
            const int cursor = std::max(0, _target->cursorPosition() - 1);
            _target->setText(_accepted);
            _target->setCursorPosition(std::min<int>(cursor, _accepted.size()));
            return;
        }
        _accepted = text;
        vm()->setTargetText(text);
    });

    column->addWidget(
        RoomParts::text(QStringLiteral("所需灵石押金（完成目标后超额返还）"), 13, std::nullopt, true));
    auto *depositRow = new QHBoxLayout;
    _deposit = new QLineEdit;
    _deposit->setReadOnly(true);
    depositRow->addWidget(_deposit, 1);
    depositRow->addWidget(RoomParts::text(QStringLiteral("灵石"), 13));
    column->addLayout(depositRow);

    column->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new OutlineBtn(QStringLiteral("从心"), true, [this] { dismiss(); }));
    // Starts disabled; refresh() enables it once the model's target reaches the mode's minimum.
    _enter = new ModalBtn(QStringLiteral("进屋"), false,
        [this] { detachLogged(entry(), QStringLiteral("WriteRoomEnterDialog.entry")); });
    buttons->addWidget(_enter);
    column->addLayout(buttons);
    return page;
}

void WriteRoomEnterDialog::refresh()
{
    // Without the pages none of the widgets used below exist.
    if (!_pages)
        return;
    WriteRoomEnterDialogVm *model = vm();
    _pages->setCurrentIndex(model->showGuide() ? 0 : 1);
    // Modes are compared by address, so the model must hand out one of the objects that values()
    // lists and not a copy.
    for (int i = 0; i < _modes.size(); ++i)
        _modes[i]->setChecked(LockMode::values()[size_t(i)] == &model->mode());
    // Only the hint is set here. The target's text is left as typed, so a refresh caused by typing
    // does not move the cursor.
    _target->setPlaceholderText(model->mode().targetHint());
    _unit->setText(model->mode().unit());
    _deposit->setPlaceholderText(model->depositHint());
    _deposit->setText(model->depositText());
    _enter->setButtonEnabled(model->canEnter());
}

QCoro::Task<void> WriteRoomEnterDialog::entry()
{
    QPointer<WriteRoomEnterDialog> self(this);
    auto *confirm = new ConfirmDialog({QStringLiteral("进入小黑屋"), vm()->confirmText()});
    auto asking = confirm->showSafe();
    const bool sure = co_await std::move(asking);
    // The dialog can be closed while the question is open, so self is tested before any member is
    // used again.
    if (!self || !sure)
        co_return;
    self->_target->clearFocus();
    auto entering = self->vm()->enter();
    co_await std::move(entering);
}
