/*
 * Builds a small dialog with three switches and a start button for laying out a whole book. Each
 * switch writes its answer to a field of the dialog, and the start button hands the three fields
 * to the view model's composing() as they stand at the click. createChild() makes the widgets,
 * while applyTheme() sets the colours of title, note and divider and tolerates being called before
 * they exist.
 */
#include "desktop/page/home/write/outline/book_composing_dialog.h"

#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/button/toggles.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

DialogOptions composingOptions()
{
    return DialogOptions::ofWidth(332);
}

} // namespace

BookComposingDialog::BookComposingDialog(std::int64_t bookId, QWidget *parent)
    : BaseDialog(composingOptions(), parent)
    , _bookId(bookId)
{ }

// Called here while the object is still a BookComposingDialog; in the base destructor virtual
// calls no longer reach this class's overrides.
BookComposingDialog::~BookComposingDialog()
{
    disposeState();
}

QWidget *BookComposingDialog::createChild()
{
    auto *container = new QWidget;
    container->setFixedHeight(332);
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(24, 8, 8, 20);
    column->setSpacing(0);
    column->addWidget(new CloseBtn([this] { dismiss(); }), 0, Qt::AlignRight);
    auto *title = new QLabel(QStringLiteral("全书排版"), container);
    _title = title;
    column->addWidget(title);
    column->addSpacing(8);

    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 16, 0);
    // The callback sets the field and the switch together, so that what is shown and what
    // composing() receives stay the same.
    _indentSwitch = new TextSwitch(QStringLiteral("段首缩进"), _indent, [this](bool on) {
        _indent = on;
        _indentSwitch->setValue(on);
    });
    _spacesSwitch = new TextSwitch(QStringLiteral("去除多余空格"), _removeSpaces, [this](bool on) {
        _removeSpaces = on;
        _spacesSwitch->setValue(on);
    });
    // This choice is kept as a number: 1 for on and -1 for off. Turning it on and off again goes
    // from -1 to 1 and back, never through 0.
    _blankLineSwitch = new TextSwitch(QStringLiteral("段落间空一行"), _keepLine == 1, [this](bool on) {
        _keepLine = on ? 1 : -1;
        _blankLineSwitch->setValue(on);
    });
    rows->addWidget(_indentSwitch);
    rows->addWidget(_spacesSwitch);
    rows->addWidget(_blankLineSwitch);
    auto *divider = new QFrame(container);
    // The divider has no field; applyTheme() finds it by this name, so the two strings must match.
    divider->setObjectName(QStringLiteral("composingDivider"));
    divider->setFixedHeight(1);
    rows->addWidget(divider);
    auto *note = new QLabel(QStringLiteral("*全书排版设置与一键排版设置并未同步，需分别调整"), container);
    note->setWordWrap(true);
    _note = note;
    rows->addSpacing(8);
    rows->addWidget(note);
    column->addLayout(rows);
    column->addStretch();

    QPointer<BookComposingDialog> self(this);
    // The fields are read at the click, not when the button is made. The weak pointer and
    // isStarted() turn a click into nothing once the dialog is gone or while its state is not
    // started.
    _start = new ModalBtn(QStringLiteral("开始排版"), true, [self] {
        if (self && self->isStarted())
            detachLogged(self->vm()->composing(self->_indent, self->_removeSpaces, self->_keepLine),
                QStringLiteral("BookComposingDialog.start"));
    });
    _start->setFixedSize(120, 36);
    column->addWidget(_start, 0, Qt::AlignHCenter);
    return container;
}

void BookComposingDialog::applyTheme()
{
    BaseDialog::applyTheme();
    if (_title)
        _title->setStyleSheet(
            QStringLiteral("color:%1;font-size:18px;font-weight:bold;").arg(themes::colorText().name()));
    if (_note)
        _note->setStyleSheet(
            QStringLiteral("color:%1;font-size:12px;").arg(themes::colorTextDisable().name()));
    if (auto *divider = findChild<QWidget *>(QStringLiteral("composingDivider")))
        divider->setStyleSheet(QStringLiteral("background:%1;").arg(themes::colorDivider().name()));
}
