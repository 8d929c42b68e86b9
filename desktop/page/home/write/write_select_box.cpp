/*
 * A fixed-size text button that opens a QMenu built anew for each opening and shows the text its
 * callback returns for the picked option. A click reaches openMenu(), which either takes the items
 * at once from the plain loader or starts openWhenRead() to await them; both ways end in
 * popupMenu(). A triggered menu entry runs choose(), which feeds the option to the callback and
 * sets the label. _reading spans the awaited read, so that there is one at a time.
 */
#include "desktop/page/home/write/write_select_box.h"

#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>

WriteSelectBox::WriteSelectBox(bool bordered, int width, Loader loader,
    std::function<QString(const QVariant &)> onSelected, const QString &label,
    std::function<QString(const QVariant &)> formatter, QWidget *parent)
    : QToolButton(parent)
    , _bordered(bordered)
    , _loader(std::move(loader))
    , _onSelected(std::move(onSelected))
    , _formatter(std::move(formatter))
{
    setFixedSize(width, 24);
    setText(label);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont font = this->font();
    font.setPixelSize(12);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, &WriteSelectBox::openMenu);
}

// Delegates with an empty Loader and sets the awaited one afterwards; openMenu() tests
// _laterLoader first, so that member alone decides which way a click goes.
WriteSelectBox::WriteSelectBox(bool bordered, int width, LaterLoader loader,
    std::function<QString(const QVariant &)> onSelected, const QString &label,
    std::function<QString(const QVariant &)> formatter, QWidget *parent)
    : WriteSelectBox(bordered, width, Loader {}, std::move(onSelected), label, std::move(formatter), parent)
{
    _laterLoader = std::move(loader);
}

void WriteSelectBox::choose(const QVariant &option)
{
    // Without a callback the label stays as it was, since the new text comes only from its return
    // value.
    if (_onSelected)
        setText(_onSelected(option));
}

void WriteSelectBox::paintEvent(QPaintEvent *)
{
    // The label at the left, cut to what fits, and a down arrow at the right end; the box and its
    // outline only when bordered.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_bordered) {
        painter.setPen(QPen(themes::colorDivider(), 1));
        painter.setBrush(themes::colorBackground2());
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
    const QColor ink
        = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    painter.setPen(ink);
    painter.setFont(font());
    const QRect label = labelRect();
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
        fontMetrics().elidedText(text(), Qt::ElideRight, label.width()));
    const QRectF arrow = arrowRect();
    QPainterPath mark;
    // In the 16 px arrow square the points are (4, 6), (8, 10) and (12, 6).
    mark.moveTo(arrow.left() + arrow.width() * 0.25, arrow.top() + arrow.height() * 0.375);
    mark.lineTo(arrow.center().x(), arrow.top() + arrow.height() * 0.625);
    mark.lineTo(arrow.right() - arrow.width() * 0.25, arrow.top() + arrow.height() * 0.375);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(mark);
}

// Shares its paddings with arrowRect(): at width 100 the label runs from 8 for 68 px and the arrow
// starts at 76, so the two meet without overlapping.
QRect WriteSelectBox::labelRect() const
{
    return rect().adjusted(textPadding, 0, -(textPadding + arrowSize), 0);
}

QRect WriteSelectBox::arrowRect() const
{
    return QRect(width() - textPadding - arrowSize, (height() - arrowSize) / 2, arrowSize, arrowSize);
}

void WriteSelectBox::openMenu()
{
    if (!_laterLoader) {
        popupMenu(_loader ? _loader() : Items {});
        return;
    }
    // A click during a read is dropped; the read under way opens the menu once for all of them.
    if (_reading)
        return;
    // Set before the read starts, because a read that finishes at once clears the flag inside the
    // next call; set afterwards it would stay true and block later clicks.
    _reading = true;
    detachLogged(openWhenRead(QPointer<WriteSelectBox>(this), _laterLoader()),
        QStringLiteral("WriteSelectBox.openMenu"));
}

// Static, with the box as a QPointer parameter, so the coroutine never goes through a `this` that
// may be deleted while it is suspended.
QCoro::Task<> WriteSelectBox::openWhenRead(QPointer<WriteSelectBox> box, QCoro::Task<Items> reading)
{
    // Clears the flag however the coroutine ends, an exception included, so that a failed read
    // does not block the next click.
    const auto done = qScopeGuard([box] {
        if (box)
            box->_reading = false;
    });
    const Items items = co_await std::move(reading);
    // The box may have gone with its header while the list was read.
    if (box && box->isVisible())
        box->popupMenu(items);
}

void WriteSelectBox::popupMenu(const Items &items)
{
    auto *menu = new QMenu(this);
    // popup() returns while the menu is still open, so the menu lives on the heap and deletes
    // itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < items.options.size(); ++i) {
        const QVariant option = items.options.at(i);
        QAction *action = menu->addAction(_formatter ? _formatter(option) : option.toString());
        action->setCheckable(true);
        // The default current of -1 equals no index, which leaves every entry unmarked.
        action->setChecked(i == items.current);
        // The option is captured by value, as the items may be gone when the entry is triggered.
        connect(action, &QAction::triggered, this, [this, option] { choose(option); });
    }
    menu->popup(mapToGlobal(QPoint(0, height() + 5)));
}
