/*
 * Lays out the find bar and ties it to a WriteSearchViewVm built on a search object from the
 * editor's controller. Typing and button clicks go to the model; its infoChanged signal comes back
 * to updateInfo(), which refreshes the arrows, the position text and the replace buttons. The
 * widgets hold no search state of their own apart from the texts in the two fields. On destruction
 * the model goes first, and then the controller is told to destroy the search.
 */
#include "desktop/page/home/write/write_search_view.h"

#include "desktop/page/home/write/background/write_background.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/editor/edit_controller.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace {

// An arrow that can move is drawn in the active colour with a hand, one that cannot in the inactive colour;
// the colour is asked at each paint.
QColor arrowColour(bool active)
{
    return active ? themes::colorIconActivate() : themes::colorIconInactivate();
}

// The colour is not set here: update() leads to a repaint, in which the icon's colour function
// asks the model again. The flag passed in should therefore come from the same model query.
void paintArrow(QToolButton *button, bool active)
{
    button->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    button->update();
}

} // namespace

// The controller is dereferenced at once to create the search, so it must not be null here,
// although it may be destroyed before the bar. The model is made before the widgets, as the
// arrows' colour functions and the first updateInfo() read it.
WriteSearchView::WriteSearchView(const QColor &colour, EditController *controller,
    std::function<void()> onClose, std::function<void(const QString &)> onError, QWidget *parent)
    : QWidget(parent)
    , _controller(controller)
    , _vm(new WriteSearchViewVm(controller->createSearch(), std::move(onError), Scheduler::system(), this))
{
    setObjectName(QStringLiteral("Search"));
    setFixedHeight(barHeight);
    setBarColour(colour);
    // One row that scrolls sideways when the bar is narrower than it; the bar's colour shows through.
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fields take the keyboard, not the scroll area between them.
    _scroll->setFocusPolicy(Qt::TabFocus);
    // The content follows the viewport's width but does not go below the row's minimum: 560 pixels
    // of widgets, 55 of gaps and 30 of margins make 645. In a narrower bar the row scrolls.
    _scroll->setWidgetResizable(true);
    _scroll->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(15, 0, 15, 0);
    row->setSpacing(8);
    auto *frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(_scroll);

    QFont fieldFont = font();
    fieldFont.setPixelSize(12);
    _find = new QLineEdit(content);
    _find->setPlaceholderText(QStringLiteral("输入要搜索的内容"));
    _find->setFixedWidth(148);
    _find->setFont(fieldFont);
    _replace = new QLineEdit(content);
    _replace->setPlaceholderText(QStringLiteral("替换的内容"));
    _replace->setFixedWidth(148);
    _replace->setFont(fieldFont);
    _previous = new QToolButton(content);
    GlyphIcon::onButton(
        _previous, Glyphs::chevronUp, 14, [this] { return arrowColour(_vm && _vm->hasPrevious()); });
    _previous->setAutoRaise(true);
    _previous->setFixedSize(27, 32);
    _previous->setToolTip(QStringLiteral("上一个"));
    _previous->setAccessibleName(QStringLiteral("上一个"));
    _next = new QToolButton(content);
    GlyphIcon::onButton(
        _next, Glyphs::chevronDown, 14, [this] { return arrowColour(_vm && _vm->hasNext()); });
    _next->setAutoRaise(true);
    _next->setFixedSize(27, 32);
    _next->setToolTip(QStringLiteral("下一个"));
    _next->setAccessibleName(QStringLiteral("下一个"));
    _position = new QLabel(content);
    _position->setMinimumSize(60, 32);
    _position->setAlignment(Qt::AlignCenter);
    QFont positionFont = font();
    positionFont.setPixelSize(10);
    _position->setFont(positionFont);
    _replaceOne = new QPushButton(QStringLiteral("替换"), content);
    _replaceOne->setFixedSize(48, 32);
    _replaceAll = new QPushButton(QStringLiteral("全部替换"), content);
    _replaceAll->setFixedSize(72, 32);
    // The keyboard stays in the find field.
    _replaceOne->setFocusPolicy(Qt::TabFocus);
    _replaceAll->setFocusPolicy(Qt::TabFocus);
    // A button that cannot act is drawn in the inactive colour.
    for (QPushButton *button : {_replaceOne, _replaceAll}) {
        // Only the disabled text colour is changed, on a copy of the button's current palette, so
        // its other colours stay as they are.
        ThemeProvider::follow(button, [button] {
            QPalette inactive = button->palette();
            inactive.setColor(QPalette::Disabled, QPalette::ButtonText, themes::colorIconInactivate());
            button->setPalette(inactive);
        });
    }
    _close = new QToolButton(content);
    GlyphIcon::onButton(_close, Glyphs::close, 16, [] { return themes::colorIconActivate(); });
    _close->setAutoRaise(true);
    _close->setToolTip(QStringLiteral("关闭"));
    _close->setAccessibleName(QStringLiteral("关闭"));
    _close->setFixedSize(30, 30);

    row->addWidget(_find);
    row->addWidget(_replace);
    // The two arrows share one 54 x 32 box.
    auto *arrows = new QHBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(_previous);
    arrows->addWidget(_next);
    row->addLayout(arrows);
    row->addWidget(_position);
    row->addWidget(_replaceOne);
    row->addWidget(_replaceAll);
    // The layout already puts its own spacing of 8 between the neighbouring buttons; a spacer of
    // 15 - 8 = 7 brings the gap before the close button to 15.
    row->addSpacing(15 - row->spacing());
    row->addWidget(_close);
    row->addStretch();
    // The content was made without a parent; the scroll area takes ownership of it here. Its
    // layout has to be in place before this call.
    _scroll->setWidget(content);
    // The scroll area fills what it is given; here the bar's colour stays beneath.
    content->setAutoFillBackground(false);

    // textEdited fires for the user's edits only, so text put into the field with setText() does
    // not reach the model.
    connect(_find, &QLineEdit::textEdited, _vm, &WriteSearchViewVm::inputKeyword);
    // The arrows are never disabled, only drawn as inactive, so a click can arrive with nowhere to
    // go and both handlers have to ask the model first.
    connect(_previous, &QToolButton::clicked, this, [this] {
        if (_vm->hasPrevious())
            _vm->moveLast();
    });
    connect(_next, &QToolButton::clicked, this, [this] {
        if (_vm->hasNext())
            _vm->moveNext();
    });
    // The replacement is read at the click, so edits to that field need no signal; an empty field
    // passes an empty string.
    connect(_replaceOne, &QPushButton::clicked, this, [this] { _vm->replace(_replace->text()); });
    connect(_replaceAll, &QPushButton::clicked, this, [this] { _vm->replaceAll(_replace->text()); });
    // The callback is moved into the handler, so the constructor's parameter must not be used
    // after this. The bar does not hide itself; without a callback the button does nothing.
    connect(_close, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    connect(_vm, &WriteSearchViewVm::infoChanged, this, &WriteSearchView::updateInfo);
    // Sets the first state by hand, since the widgets would otherwise show their defaults until
    // the model's next signal.
    updateInfo();
}

// As a child, the model would be deleted only in the base class destructor, after destroySearch()
// had run. The explicit delete keeps it from outliving the search it was built on.
WriteSearchView::~WriteSearchView()
{
    // The search object leaves the editor with the bar.
    delete _vm;
    // The guarded pointer is null if the editor's controller was destroyed before the bar.
    if (_controller)
        _controller->destroySearch();
}

void WriteSearchView::setBarColour(const QColor &colour)
{
    WriteBackground::fillPanel(this, colour);
}

QScrollBar *WriteSearchView::sidewaysBar() const
{
    return _scroll->horizontalScrollBar();
}

void WriteSearchView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The focus is set once control is back in the event loop, after the show has been handled.
    // With the field as context object, the call is dropped if the field is destroyed before then.
    // It happens on every show, so reopening a hidden bar puts the keyboard back in the find
    // field.
    QTimer::singleShot(0, _find, [find = _find] { find->setFocus(Qt::OtherFocusReason); });
}

void WriteSearchView::updateInfo()
{
    paintArrow(_previous, _vm->hasPrevious());
    paintArrow(_next, _vm->hasNext());
    _position->setText(_vm->positionText());
    // Unlike the arrows, these are really disabled, which blocks their clicks and brings in the
    // disabled text colour set in the constructor.
    _replaceOne->setEnabled(_vm->canReplace());
    _replaceAll->setEnabled(_vm->canReplaceAll());
}
