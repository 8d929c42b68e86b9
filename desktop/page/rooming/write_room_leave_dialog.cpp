/*
 * Shows a stay's result as four centred lines: a fixed heading, the target, and a label with its
 * value, both chosen by the caller. The constructor only stores the strings; createChild() turns
 * them into labels, and texts() reads them back from there.
 */
#include "desktop/page/rooming/write_room_leave_dialog.h"

#include "desktop/page/rooming/room_card.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"
#include "widget/icon/glyphs.h"

#include <QLabel>
#include <QVBoxLayout>

WriteRoomLeaveDialog::WriteRoomLeaveDialog(QString target, QString label, QString value, QWidget *parent)
    : BaseDialog(DialogOptions::ofWidth(400), parent)
    , _target(std::move(target))
    , _label(std::move(label))
    , _value(std::move(value))
{ }

WriteRoomLeaveDialog::~WriteRoomLeaveDialog()
{
    disposeState();
}

QStringList WriteRoomLeaveDialog::texts() const
{
    // Empty before createChild() has run, then the four lines from top to bottom.
    QStringList all;
    for (const QLabel *label : _texts)
        all << label->text();
    return all;
}

QWidget *WriteRoomLeaveDialog::createChild()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // Strong lines carry the figures in the normal text colour, the others are captions in the
    // disabled colour. Each label is also recorded for texts().
    const auto add = [&](const QString &text, qreal size, bool strong) {
        QLabel *label = ThemedText::text(text, size,
            strong ? std::optional(themes::colorText()) : std::optional(themes::colorTextDisable()), strong);
        label->setAlignment(Qt::AlignCenter);
        _texts << label;
        column->addWidget(label);
    };
    add(QStringLiteral("锁定目标"), 12, false);
    add(_target, 16, true);
    add(_label, 12, false);
    add(_value, 16, true);
    column->addStretch();
    column->addWidget(new ModalBtn(QStringLiteral("确定"), true, [this] { dismiss(); }));
    return new RoomCard(body, Glyphs::unlocked, QStringLiteral("享受创作中的每个瞬间"));
}
