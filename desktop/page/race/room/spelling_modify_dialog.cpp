/*
 * Lets the owner edit the room's settings through a form backed by a view model that holds the
 * values and judges them. Edits go from the inputs into _model, and refresh() then brings the
 * automatic start, the repeat box and the two buttons in line with what the model accepted.
 * Nothing reaches the room until onConfirm, which asks the model for the set of changes and
 * applies it through the room's owner actor.
 */
#include "desktop/page/race/room/spelling_modify_dialog.h"

#include "desktop/page/race/room/race_room_parts.h"
#include "module/spelling/spelling_actor.h"
#include "module/spelling/spelling_room.h"
#include "module/spelling/spelling_types.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
StandardDialogOptions modifyButtons()
{
    StandardDialogOptions options;
    options.btnCancel = QStringLiteral("取消");
    options.btnConfirm = QStringLiteral("修改");
    return options;
}

QLineEdit *field(const QString &text, const QString &hint, int maxLength, bool digits)
{
    auto *edit = new QLineEdit(text);
    edit->setPlaceholderText(hint);
    edit->setMaxLength(maxLength);
    edit->setFixedHeight(40);
    if (digits) {
        // Typing takes digits only; a starting text with its unit stays until edited.
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        // Keeps ASCII digits only, so "12a3" becomes "123"; the test below 128 turns away digits
        // of other scripts, which isDigit() accepts. The text is rewritten only if something was
        // dropped, because setText moves the cursor to the end.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &typed) {
            QString only;
            for (const QChar c : typed) {
                if (c.isDigit() && c.unicode() < 128)
                    only += c;
            }
            if (only != typed) {
                const QSignalBlocker block(edit);
                edit->setText(only);
            }
        });
    }
    return edit;
}
} // namespace

// The room must not be null: the model is built from it at once. _room is declared before _model
// and so is already set when _model's initialiser reads it.
SpellingModifyDialog::SpellingModifyDialog(std::shared_ptr<SpellingRoom> room, QWidget *parent)
    : StandardDialog(modifyButtons(), DialogOptions::ofWidth(384), parent)
    , _room(std::move(room))
    , _model(SpellingModifyDialogVm::Current::of(*_room), _room->game().env().clock)
{ }

SpellingModifyDialog::~SpellingModifyDialog()
{
    disposeState();
}

// The inputs get their starting texts before any signal is connected, so those texts do not reach
// the model as edits. The closing refresh() needs _autoStart, _repeat and _reset to exist.
QWidget *SpellingModifyDialog::createBody()
{
    auto *body = new QWidget;
    auto *form = new QFormLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(10);
    _condition = field(_model.condition(), _model.conditionHint(), 5, true);
    _name = field(_model.roomName(), _model.roomNameHint(), 20, false);
    _intro = field(_model.roomIntro(), _model.roomIntroHint(), 30, false);
    _password = field(_model.password(), QStringLiteral("6位数字"), 6, true);
    form->addRow(ThemedText::text(QStringLiteral("拼字目标"), 13), _condition);
    form->addRow(ThemedText::text(QStringLiteral("房间名称"), 13), _name);
    form->addRow(ThemedText::text(QStringLiteral("房间介绍"), 13), _intro);
    form->addRow(ThemedText::text(QStringLiteral("房间密码"), 13), _password);

    auto *autoHead = new QHBoxLayout;
    autoHead->addWidget(ThemedText::text(QStringLiteral("自动开赛"), 13));
    autoHead->addStretch();
    _repeat = new QCheckBox(QStringLiteral("循环"));
    autoHead->addWidget(_repeat);
    form->addRow(autoHead);
    auto *autoRow = new QHBoxLayout;
    _autoStart = field(_model.autoStart(), _model.autoStartPlaceholder(), 3, true);
    autoRow->addWidget(_autoStart, 1);
    // The button changes only the model; refresh() carries the new automatic start back into the
    // field.
    _reset = new ModalBtn(QStringLiteral("重置"), false, [this] {
        _model.resetAutoStartTime();
        refresh();
    });
    _reset->setFixedWidth(72);
    autoRow->addWidget(_reset);
    form->addRow(autoRow);
    form->addRow(ThemedText::text(
        QStringLiteral("*房间密码与自动开赛，未设置数值则不会开启"), 12, themes::colorTextDisable));

    connect(_condition, &QLineEdit::textChanged, this, [this](const QString &t) {
        _model.setCondition(t);
        refresh();
    });
    connect(_name, &QLineEdit::textChanged, this, [this](const QString &t) {
        _model.setRoomName(t);
        refresh();
    });
    connect(_intro, &QLineEdit::textChanged, this, [this](const QString &t) {
        _model.setRoomIntro(t);
        refresh();
    });
    connect(_password, &QLineEdit::textChanged, this, [this](const QString &t) {
        _model.setPassword(t);
        refresh();
    });
    // Reads the field instead of the signal's argument: the digit filter in field() was connected
    // earlier and has run by now, while the argument still holds the text as typed.
    connect(_autoStart, &QLineEdit::textEdited, this, [this] {
        _model.setAutoStart(_autoStart->text());
        refresh();
    });
    // The box has already flipped itself when clicked arrives. If the model refuses, refresh()
    // sets it back to the model's state.
    connect(_repeat, &QCheckBox::clicked, this, [this] {
        if (const auto refusal = _model.toggleRepeat())
            Toasts::showInfo(*refusal);
        refresh();
    });
    refresh();
    return body;
}

// Copies the model's state into the widgets and does nothing before createBody has made them.
// Signals are blocked while values are written, so an update from the model is not taken for a new
// change. The text is set only when it differs, which leaves the cursor alone during ordinary
// typing.
void SpellingModifyDialog::refresh()
{
    if (!_autoStart)
        return;
    {
        const QSignalBlocker block(_repeat);
        _repeat->setChecked(_model.repeat());
    }
    if (_autoStart->text() != _model.autoStart()) {
        const QSignalBlocker block(_autoStart);
        _autoStart->setText(_model.autoStart());
    }
    _autoStart->setPlaceholderText(_model.autoStartPlaceholder());
    _autoStart->setReadOnly(!_model.autoStartEditable());
    _autoStart->setStyleSheet(_model.autoStartHint().isEmpty()
            ? QStringLiteral("background:%1;").arg(themes::colorBackground2().name())
            : QString());
    _reset->setButtonEnabled(_model.resetEnabled());
    toggleConfirm(_model.confirmEnabled());
}

// A refusal by the model or an exception from apply shows a toast and leaves the dialog open, so
// the entries can be corrected. If the room's actor is not an owner's, the dialog closes without
// changing anything.
void SpellingModifyDialog::onConfirm()
{
    const auto outcome = _model.modifyRoom();
    if (!outcome.changes) {
        Toasts::showFail(outcome.refusal);
        return;
    }
    // The local keeps hold of the actor while the raw owner pointer taken from it is in use.
    auto actor = _room->actor();
    auto *owner = dynamic_cast<SpellingActorOwner *>(actor.get());
    if (!owner) {
        dismiss();
        return;
    }
    try {
        SpellingModifyDialogVm::apply(
            *outcome.changes, _room->game().rule().play() == SpellingPlay::time ? 2 : 1, *owner);
    } catch (const std::exception &error) {
        Toasts::showFail(errorText(error));
        return;
    }
    dismiss();
}
