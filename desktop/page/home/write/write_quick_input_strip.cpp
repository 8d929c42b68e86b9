/*
 * Builds a row of buttons from the page model's quick-input phrases and hands a clicked phrase to
 * the insert callback. The phrases are read once, in the constructor, so a later change shows only
 * in a newly built strip; after the manager closes, the page is asked for that through
 * updatePanel(). One event filter, shared by the phrase buttons and the surface behind them, tells
 * a tap from a sideways drag. The two dialogs are shown detached from the strip, so their
 * coroutines hold the page model through a guarded pointer and test it before use.
 */
#include "desktop/page/home/write/write_quick_input_strip.h"

#include "desktop/page/home/write/background/write_background.h"
#include "desktop/page/home/write/quick_input/write_quick_input_manager_dialog.h"
#include "desktop/page/home/write/vm/quick_input_rule.h"
#include "desktop/page/home/write/vm/write_page_vm.h"
#include "module/write/write_setting.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/dialog/text_input_dialog.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QToolButton>

namespace {

// Scrolls the phrase row sideways while the mouse drags over it. A drag that starts on a phrase
// takes the press from it, so letting go inserts nothing; a press without a drag stays a tap.
class PhraseDragScroll : public QObject
{
public:
    // The bar is held as a plain pointer and has to stay alive while events are filtered; the
    // strip meets this by giving the filter the bar's own scroll area as parent.
    PhraseDragScroll(QScrollBar *bar, QObject *parent)
        : QObject(parent)
        , _bar(bar)
    { }

    void watch(QWidget *widget) { widget->installEventFilter(this); }

protected:
    // With the bar at 100, a press at x = 300 and a move to x = 260 give dx = -40 and a new value
    // of 140. With a drag distance of 10, a move to x = 295 leaves the row still. The scroll bar
    // clamps values outside its range, so dragging past an end is harmless.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto *press = static_cast<QMouseEvent *>(event);
            if (press->button() == Qt::LeftButton) {
                // Global coordinates are needed because the phrase under the mouse travels with
                // the row, which would shift a local x at each scroll step.
                _pressX = press->globalPosition().x();
                _from = _bar->value();
                _pressed = true;
                _dragging = false;
            }
            // The press goes on to the button, which needs it to click if no drag follows.
            return false;
        }
        case QEvent::MouseMove: {
            const auto *move = static_cast<QMouseEvent *>(event);
            // The held buttons are checked as well, so a _pressed left over from a release that
            // did not arrive here cannot scroll the row.
            if (!_pressed || !(move->buttons() & Qt::LeftButton))
                return false;
            const qreal dx = move->globalPosition().x() - _pressX;
            if (!_dragging && qAbs(dx) < QApplication::startDragDistance())
                return false;
            // The distance is tested only until the drag begins; from then on small moves, even
            // back to the start, still scroll.
            if (!_dragging) {
                _dragging = true;
                if (auto *button = qobject_cast<QAbstractButton *>(watched))
                    button->setDown(false);
            }
            _bar->setValue(_from - qRound(dx));
            // Consumed, because a pressed button that sees the mouse move over it sets itself down
            // again and would then click on release.
            return true;
        }
        case QEvent::MouseButtonRelease:
            // A button that is no longer down does not click on release.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                _pressed = false;
                _dragging = false;
            }
            // The release is passed on even after a drag, so that the button can end its own
            // press.
            return false;
        default:
            return false;
        }
    }

private:
    QScrollBar *_bar;
    qreal _pressX = 0;
    // The bar's value at the press. Each move is reckoned from it and not from the move before, so
    // rounding errors do not add up.
    int _from = 0;
    bool _pressed = false;
    bool _dragging = false;
};

} // namespace

WriteQuickInputStrip::WriteQuickInputStrip(
    WritePageVm *pageVm, bool hasBackground, std::function<void(const QString &)> insert, QWidget *parent)
    : QWidget(parent)
    , _pageVm(pageVm)
    , _add(new QToolButton(this))
    , _manage(new QToolButton(this))
    , _fontSize(int(WriteSetting::quickInputFontSize()))
    , _hasBackground(hasBackground)
{
    setObjectName(QStringLiteral("QuickInputStrip"));
    setFixedHeight(stripHeight);
    auto *row = new QHBoxLayout(this);
    // The one pixel at the top keeps the row clear of the line that paintEvent() draws there.
    row->setContentsMargins(0, 1, 0, 0);
    row->setSpacing(0);
    // A null page model is treated like a book without phrases and leads to the hint.
    const QStringList phrases = pageVm ? pageVm->quickInputs() : QStringList();
    if (phrases.isEmpty()) {
        auto *hint = new QLabel(QStringLiteral("点击右侧加号添加快捷输入"), this);
        QFont font = hint->font();
        font.setPixelSize(11);
        hint->setFont(font);
        row->addSpacing(16);
        row->addWidget(hint, 1);
        _hint = hint;
    } else {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("QuickInputPhrases"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        auto *content = new QWidget(scroll);
        auto *drag = new PhraseDragScroll(scroll->horizontalScrollBar(), scroll);
        auto *buttons = new QHBoxLayout(content);
        buttons->setContentsMargins(0, 0, 0, 0);
        QFont font = content->font();
        font.setPixelSize(_fontSize);
        for (const QString &phrase : phrases) {
            auto *button = new QPushButton(phrase, content);
            button->setFlat(true);
            button->setFont(font);
            button->setStyleSheet(QStringLiteral("QPushButton{padding:0 8px;}"));
            // The phrase is captured by value, so the inserted text does not depend on the
            // button's caption or on the list, which ends with the constructor.
            connect(button, &QPushButton::clicked, this, [insert, phrase] {
                if (insert)
                    insert(phrase);
            });
            buttons->addWidget(button);
            drag->watch(button);
            _phrases.append(button);
        }
        // The content is stretched to at least the viewport's width; this takes up the spare room
        // and keeps a few phrases packed at the left.
        buttons->addStretch();
        scroll->setWidget(content);
        // The strip's own fill shows through the row.
        scroll->viewport()->setAutoFillBackground(false);
        // Has to follow setWidget(), which turns the content's background fill on.
        content->setAutoFillBackground(false);
        // The gaps between phrases and the free room after them belong to the content or the
        // viewport, so a drag can start there too.
        drag->watch(content);
        drag->watch(scroll->viewport());
        QScroller::grabGesture(scroll->viewport(), QScroller::TouchGesture);
        row->addWidget(scroll, 1);
    }
    // The strip paints the separator in this place.
    _separator = new QWidget(this);
    _separator->setFixedSize(1, 26);
    row->addWidget(_separator);
    row->addSpacing(12);
    GlyphIcon::onButton(_add, Glyphs::add, 16, [] { return themes::colorIconActivate(); });
    _add->setAutoRaise(true);
    _add->setFixedWidth(30);
    _add->setToolTip(QStringLiteral("新建快捷输入"));
    _add->setAccessibleName(QStringLiteral("新建快捷输入"));
    connect(_add, &QToolButton::clicked, this, &WriteQuickInputStrip::openAddDialog);
    row->addWidget(_add);
    GlyphIcon::onButton(_manage, Glyphs::contents, 16, [] { return themes::colorIconActivate(); });
    _manage->setAutoRaise(true);
    _manage->setFixedWidth(32);
    _manage->setToolTip(QStringLiteral("快捷输入管理"));
    _manage->setAccessibleName(QStringLiteral("快捷输入管理"));
    connect(_manage, &QToolButton::clicked, this, [this] { openManager(); });
    row->addWidget(_manage);
}

void WriteQuickInputStrip::paintEvent(QPaintEvent *)
{
    // The fill comes first, since it covers the whole strip and would hide the two lines. The
    // separator widget only reserves a place in the layout; its geometry says where to paint.
    QPainter painter(this);
    painter.fillRect(rect(), WriteBackground::panelColour(_hasBackground));
    // The top line, left out over a background picture.
    if (!_hasBackground)
        painter.fillRect(QRect(0, 0, width(), 1), themes::colorDialogDivider());
    // Fainter than the bars' dividers.
    painter.fillRect(_separator->geometry(), WriteBackground::dividerColour(_hasBackground, 0.55));
}

QString WriteQuickInputStrip::hintText() const
{
    // Without a hint label the cast gets null and yields null, so the result is an empty string.
    auto *hint = qobject_cast<QLabel *>(_hint);
    return hint ? hint->text() : QString();
}

void WriteQuickInputStrip::openAddDialog()
{
    QPointer<WritePageVm> page(_pageVm);
    auto *dialog = new TextInputDialog(
        {QStringLiteral("新建快捷输入"), QString(), QStringLiteral("点此输入快捷输入内容"),
            QuickInputRule::maxLength, [page](QString text) -> QCoro::Task<bool> {
                // The page may have gone while the dialog was open; the callback then reports
                // false without storing anything.
                if (!page)
                    co_return false;
                auto adding = page->createQuickInput(std::move(text));
                const bool added = co_await std::move(adding);
                co_return added;
            }});
    detachLogged(dialog->show(), QStringLiteral("WriteQuickInputStrip.add"));
}

WriteQuickInputManagerDialog *WriteQuickInputStrip::openManager()
{
    // Callers have to expect null here: without the page model there is no book id to open the
    // manager for.
    if (!_pageVm)
        return nullptr;
    auto *dialog = new WriteQuickInputManagerDialog(_pageVm->param().bookId);
    // The lambda captures nothing on purpose: its coroutine can outlive this local object, while
    // by-value parameters are kept in the coroutine's own frame.
    auto showing = [](WriteQuickInputManagerDialog *manager, QPointer<WritePageVm> page) -> QCoro::Task<> {
        auto shown = manager->show();
        co_await std::move(shown);
        // The writer model follows the stored phrases itself; the strip is built again with them.
        if (page)
            page->updatePanel();
    };
    detachLogged(showing(dialog, _pageVm), QStringLiteral("WriteQuickInputStrip.manage"));
    return dialog;
}
