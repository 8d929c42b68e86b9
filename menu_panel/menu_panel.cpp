/*
 * Shows a floating list over the window in answer to clicks on an anchor widget. Clicks do not
 * build the list themselves: they tell the controller, whose changed signal runs updateView, which
 * opens or closes the list to match. Opening waits for the builder's data, then builds the list,
 * makes it a child of the window, places it and shows it. An application-wide event filter closes
 * it on a press outside and places it again when the window is resized. The placed rectangle is
 * one static value that the panels share.
 */
#include "menu_panel.h"

#include "tool/theme/themes.h"
#include "util/global_slate.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The object name of an open list, which stands in the window over everything else.
const QString listName = QStringLiteral("menuPanel");

// layoutMenu writes this rectangle; eventFilter and lastMenuRect read it. The static member gives
// GlobalSlate a function that empties it.
QRectF &menuRect()
{
    static QRectF rect;
    static const GlobalSlate::Member joined("MenuPanel.rect", [] { rect = QRectF(); });
    return rect;
}

// One entry of the list: tappable when it has an action (the menu closes first).
class MenuEntry : public QWidget
{
public:
    MenuEntry(QWidget *content, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , _onTap(std::move(onTap))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes content a child of the entry, which then owns it.
        layout->addWidget(content);
        if (_onTap)
            setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    bool tappable() const { return static_cast<bool>(_onTap); }
    void tap()
    {
        if (_onTap) {
            // A copy is run because the action closes the menu, which schedules this entry for
            // deletion; the copy stays valid even if the entry goes while it runs.
            auto action = _onTap;
            action();
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Dragging off the entry before letting go cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            tap();
        event->accept();
    }
    // Accepting the press brings the matching release to this entry and keeps the click from
    // passing on to its parents.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

private:
    std::function<void()> _onTap;
};

} // namespace

MenuPanel::MenuPanel(
    QWidget *anchor, Builder builder, Options options, CustomMenuController *controller, QWidget *parent)
    : QWidget(parent)
    , _anchor(anchor)
    , _builder(std::move(builder))
    , _options(std::move(options))
    , _controller(controller)
{
    // A controller made here is a child of the panel and dies with it. One passed in is not owned,
    // and the QPointer turns null if it is destroyed first.
    if (!_controller) {
        _controller = new CustomMenuController(this);
        _ownController = true;
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(anchor);
    // Mouse events pass through the anchor, so the panel's own handlers receive the clicks.
    anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
    connect(_controller, &CustomMenuController::changed, this, &MenuPanel::updateView);
    // Presses outside the menu go to other widgets, so the filter has to sit on the application to
    // see them.
    qApp->installEventFilter(this);
}

MenuPanel::~MenuPanel()
{
    qApp->removeEventFilter(this);
    // The list is a child of the window, not of the panel, so it would stay on screen if it were
    // not removed here.
    hideMenu();
}

QRectF MenuPanel::lastMenuRect()
{
    return menuRect();
}

int MenuPanel::scrollOffset() const
{
    return _scroll ? _scroll->verticalScrollBar()->value() : 0;
}

void MenuPanel::onTap()
{
    // _enabled is false for outsideDisableMs after a press outside the open menu.
    if (_enabled)
        _controller->showMenu();
}

void MenuPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void MenuPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!rect().contains(event->position().toPoint()))
        return;
    if (event->button() == Qt::LeftButton) {
        if (!_options.enablePress)
            return;
        if (_options.onTap)
            _options.onTap();
        else
            onTap();
    } else if (event->button() == Qt::RightButton && _options.enablePointer && _enabled) {
        QWidget *top = window();
        // The pointer is converted to window coordinates, the system in which layoutMenu places
        // the list.
        _controller->showMenu(QPointF(top->mapFromGlobal(event->globalPosition().toPoint())));
    }
}

void MenuPanel::updateView()
{
    if (_controller && _controller->isShown())
        showMenu(_controller->explicitPosition());
    else
        hideMenu();
}

QCoro::Task<> MenuPanel::showMenu(std::optional<QPointF> position)
{
    // The number marks this opening. If two openings wait at once with numbers 1 and 2, the first
    // finds 2 in _openGeneration when its data arrives and gives up, so only the newer one builds
    // a list.
    const int generation = ++_openGeneration;
    QPointer<MenuPanel> self(this);
    const MenuData data = co_await _builder();
    // self is tested first, because the panel may have been destroyed during the wait and the
    // other tests read its members.
    if (!self || generation != _openGeneration || !_controller || !_controller->isShown())
        co_return;
    // An open list is replaced, so its onHide runs before the onShow of the new one.
    hideMenu();
    _explicit = position;
    _menu = buildMenu(data);
    _menu->setParent(window());
    // Placement needs the parent, the size set by buildMenu and _explicit, so it follows all
    // three.
    layoutMenu();
    _menu->show();
    _menu->raise();
    // Entry 0 is already at the top. Entry 5 at the default extent of 40 scrolls to 200, and the
    // scroll bar limits the value to its range.
    if (data.selectedIndex && *data.selectedIndex >= 1) {
        const double extent = _options.itemExtent.value_or(40);
        _scroll->verticalScrollBar()->setValue(qRound(*data.selectedIndex * extent));
    }
    if (_options.onShow)
        _options.onShow();
}

void MenuPanel::hideMenu()
{
    // With no list open nothing happens, so onHide runs once for each list closed.
    if (!_menu)
        return;
    _menu->hide();
    // Deletion is deferred because the call may come from a mouse handler of an entry inside this
    // list.
    _menu->deleteLater();
    _menu = nullptr;
    _entries.clear();
    if (_options.onHide)
        _options.onHide();
}

bool MenuPanel::openIn(const QWidget *window)
{
    const auto lists = window->findChildren<QWidget *>(listName, Qt::FindDirectChildrenOnly);
    // A closed list remains a child of the window until its deferred deletion, so visibility
    // decides.
    return std::any_of(lists.begin(), lists.end(), [](const QWidget *list) { return list->isVisible(); });
}

QWidget *MenuPanel::buildMenu(const MenuData &data)
{
    auto *frame = new QWidget;
    frame->setObjectName(listName);
    const QColor background = _options.background.value_or(themes::colorBackground());
    // The selector names the frame, so the background and the rounded corners do not spread to the
    // widgets inside it.
    frame->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; border-radius: 6px; }")
                             .arg(listName, background.name(QColor::HexArgb)));
    auto *shadow = new QGraphicsDropShadowEffect(frame);
    shadow->setColor(QColor::fromRgba(0x33000000));
    shadow->setOffset(0, 4);
    shadow->setBlurRadius(24);
    frame->setGraphicsEffect(shadow);

    auto *outer = new QVBoxLayout(frame);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(frame);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(true);
    _scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(_scroll);

    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    // Entries share one fixed height unless custom entries take their own (no itemExtent given).
    bool fixedExtent = true;
    const double extent = _options.itemExtent.value_or(40);
    _entries.clear();
    for (const auto &item : data.items) {
        QWidget *content = nullptr;
        if (item.isCustom()) {
            content = item.builder();
            // One custom entry without itemExtent lifts the fixed height from the whole list; text
            // entries then keep the 40 of their label.
            if (!_options.itemExtent)
                fixedExtent = false;
        } else {
            auto *label = new QLabel(item.name);
            label->setContentsMargins(_options.itemPadding);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            QFont font = themes::overline().font();
            font.setPixelSize(item.fontSize.value_or(13));
            label->setFont(font);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, item.color.value_or(QColor::fromRgba(0xFF242A39)));
            label->setPalette(palette);
            label->setFixedHeight(40);
            content = label;
        }
        std::function<void()> tap;
        if (item.onTap) {
            // The action is copied and the controller held weakly, since a tap comes after the
            // menu data is gone and perhaps after the controller is too.
            QPointer<CustomMenuController> controller = _controller;
            tap = [controller, action = item.onTap] {
                if (controller)
                    controller->hideMenu();
                action();
            };
        }
        auto *entry = new MenuEntry(content, tap, list);
        if (!item.name.isEmpty())
            entry->setAccessibleName(item.name);
        _entries << entry;
        column->addWidget(entry);
    }
    if (fixedExtent) {
        for (auto *entry : std::as_const(_entries))
            entry->setFixedHeight(qRound(extent));
    }
    // The stretch takes spare height, so entries stay together at the top of a list taller than
    // its content.
    column->addStretch();
    _scroll->setWidget(list);

    // Three entries of 40 with margins of 4 above and below give 128. A maxHeight of 100 cuts the
    // frame to 100, and the rest is reached by scrolling.
    const int contentHeight = list->sizeHint().height();
    int height = _options.height ? qRound(*_options.height) : contentHeight;
    if (_options.maxHeight)
        height = qMin(height, qRound(*_options.maxHeight));
    frame->resize(qRound(_options.width), height);
    return frame;
}

void MenuPanel::layoutMenu()
{
    if (!_menu)
        return;
    QWidget *top = window();
    // The offset shifts the anchor rectangle itself: a panel at (50, 100) with offset (0, 8) is
    // treated as standing at (50, 108).
    const QPointF origin = mapTo(top, _options.offset.toPoint());
    const QRectF anchor(origin, QSizeF(size()));
    const QRectF placed
        = placeMenu(_options.position, anchor, QSizeF(_menu->size()), QSizeF(top->size()), _explicit);
    _menu->move(placed.topLeft().toPoint());
    menuRect() = placed;
}

// Returns false on each path, so the events it reacts to still reach their widgets.
bool MenuPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (!_menu)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        // The filter also sees objects that are not widgets and presses in other windows; neither
        // closes this menu.
        if (!widget || widget->window() != window())
            return false;
        const QPointF at = window()->mapFromGlobal(mouse->globalPosition().toPoint());
        if (!menuRect().contains(at)) {
            // Closes the menu, and the same click does not reopen it from the anchor.
            _controller->hideMenu();
            _enabled = false;
            // The timer is tied to the panel, so it does not fire once the panel is destroyed.
            QTimer::singleShot(outsideDisableMs, this, [this] { _enabled = true; });
        }
    } else if (event->type() == QEvent::Resize && watched == window()) {
        layoutMenu();
    }
    return false;
}
