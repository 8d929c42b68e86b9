/*
 * Assembles the panel of a two-button dialog. createChild() settles the confirm state, asks
 * createBody() for the middle part and wires the buttons to onClose(), onCancel() and onConfirm(),
 * which subclasses override. The confirm state lives in _confirmEnable rather than in the button,
 * so toggleConfirm() also works before the button exists.
 */
#include "widget/dialog/standard_dialog.h"

#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

// merged() reads the options in the base initialiser, before the member initialiser moves them
// away.
StandardDialog::StandardDialog(StandardDialogOptions standard, DialogOptions options, QWidget *parent)
    : BaseDialog(merged(standard, options), parent)
    , _standard(std::move(standard))
{ }

// The standard options decide about the barrier: whatever barrierDismissible the DialogOptions
// carry is overwritten, and unset counts as true.
DialogOptions StandardDialog::merged(const StandardDialogOptions &standard, DialogOptions options)
{
    options.barrierDismissible = standard.barrierDismissible.value_or(true);
    return options;
}

QWidget *StandardDialog::createBody()
{
    auto *empty = new QWidget;
    empty->setFixedHeight(0);
    return empty;
}

bool StandardDialog::confirmEnabled() const
{
    return _confirmEnable.value_or(true);
}

void StandardDialog::toggleConfirm(bool enabled)
{
    _confirmEnable = enabled;
    if (_confirm)
        _confirm->setButtonEnabled(enabled);
}

QWidget *StandardDialog::createChild()
{
    // A value set earlier by toggleConfirm() wins over initConfirm(). This has to be settled
    // before the confirm button is made, which dereferences the optional, and it is done here
    // because a constructor would not reach a subclass's override.
    if (!_confirmEnable)
        _confirmEnable = initConfirm();
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_standard.barrierDismissible.value_or(true)) {
        _close = new CloseBtn([this] { onClose(); }, panel);
        column->addWidget(_close, 0, Qt::AlignRight | Qt::AlignTop);
    }
    column->addWidget(createBody());

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Stretches place the row: one in front for right alignment, with 16 pixels kept free at the
    // end, one on each side for centred, and one behind for anything else.
    const bool right = _standard.btnAlignment & Qt::AlignRight;
    if (right)
        row->addStretch();
    else if (_standard.btnAlignment & Qt::AlignHCenter)
        row->addStretch();
    if (!_standard.btnCancel.isEmpty()) {
        _cancel = new OutlineBtn(
            _standard.btnCancel, true, [this] { onCancel(); }, panel);
        _cancel->setFixedSize(120, 36);
        row->addWidget(_cancel);
        row->addSpacing(12);
    }
    if (!_standard.btnConfirm.isEmpty()) {
        _confirm = new ModalBtn(
            _standard.btnConfirm, *_confirmEnable, [this] { onConfirm(); }, panel);
        if (_standard.confirmColor)
            _confirm->setActiveColor(_standard.confirmColor);
        _confirm->setMinimumWidth(qMax(120, _confirm->sizeHint().width()));
        row->addWidget(_confirm);
    }
    if (right)
        row->addSpacing(16);
    else if (_standard.btnAlignment & Qt::AlignHCenter)
        row->addStretch();
    else
        row->addStretch();
    column->addLayout(row);
    column->addSpacing(24);
    return panel;
}

// Enter on the number pad arrives with KeypadModifier, so that counts as unmodified too. Accepting
// the event keeps it from travelling on to the parent widget.
void StandardDialog::keyPressEvent(QKeyEvent *event)
{
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    const bool key
        = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (_standard.btnCancel.isEmpty() && plain && key) {
        onConfirm();
        event->accept();
        return;
    }
    BaseDialog::keyPressEvent(event);
}

void StandardDialog::applyTheme()
{
    update();
}
