/*
 * Shows book pages as a stack of child widgets, where value 1 means lying in place and 0 turned
 * away. Views before _index are at 0 and the rest at 1, so the current page is the topmost one
 * still in place. updatePages() replaces the whole stack; nextPage() and prevPage() animate one
 * view, tell the reader, move _index and fetch more near either end. Keys, taps and drags all lead
 * to those two. Fetched lists arrive through deliver(), which drops them once _generation has
 * moved on.
 */
#include "widget/reader/novel_reader_page_turn.h"

#include "module/book/reader/novel_reader.h"
#include "tool/tasks/detach_logged.h"
#include "widget/reader/page_turn_effect_with_text_page.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextOption>

#include <functional>

namespace {

const QStringList loadingLines {
    QStringLiteral("　　正在初始化，请稍后！"), QStringLiteral("（づ￣3￣）づ╭❤～墨岚创作")};
const QStringList emptyLines {
    QStringLiteral("　　没有章节啦，还不快去码字！！"), QStringLiteral(" ~ (o´ω`o)ﾉ 墨岚创作")};

constexpr double keepValue = 0.93; // a forward drag released above this puts the page back
constexpr double backValue = 1 - 0.85; // a backward drag turns once the page came this far back

// Awaits a page list and hands it on while the view and its page list are still the same.
QCoro::Task<> deliver(QCoro::Task<QList<TextPage>> fetching, QPointer<NovelReaderPageTurn> view,
    int generation, const int *current, std::function<void(QList<TextPage>)> apply)
{
    QList<TextPage> pages = co_await std::move(fetching);
    // The counter lives inside the view, so the view must be tested first. A fetch started at
    // generation 5 is dropped if updatePages() has raised the counter to 6 meanwhile.
    if (view && *current == generation)
        apply(std::move(pages));
}

} // namespace

NovelReaderPageTurn::NovelReaderPageTurn(NovelReader *reader, ThemeColour background, QWidget *parent)
    : QWidget(parent)
    , _reader(reader)
    , _background(background.orElse([] { return QColor(Qt::white); }))
{
    setFocusPolicy(Qt::StrongFocus);
}

std::optional<TextPage> NovelReaderPageTurn::currentPage() const
{
    if (_index < 0)
        return std::nullopt;
    return _views.at(_index)->page();
}

QList<TextPage> NovelReaderPageTurn::pages() const
{
    QList<TextPage> list;
    for (const PageTurnEffectWithTextPage *view : _views)
        list.append(view->page());
    return list;
}

QStringList NovelReaderPageTurn::placeholder() const
{
    // _index is -1 both before the first list and for an empty one; _loaded tells the two apart.
    if (!_loaded)
        return loadingLines;
    return _index < 0 ? emptyLines : QStringList();
}

void NovelReaderPageTurn::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The handler is registered on the first show only, and its guarded pointer covers the reader
    // calling it after this view is gone.
    if (!_handlerSet) {
        _handlerSet = true;
        QPointer<NovelReaderPageTurn> self(this);
        _reader->setOnPages([self](QList<TextPage> pages) {
            if (self)
                self->updatePages(std::move(pages));
        });
    }
    setFocus();
}

void NovelReaderPageTurn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (PageTurnEffectWithTextPage *view : _views)
        view->setGeometry(rect());
    if (size().isEmpty())
        return;
    _reader->setSize(width(), height());
    // A new number discards replies asked for at an earlier size. While they are on their way the
    // old pages stay, stretched to the new geometry.
    const int generation = ++_generation;
    detachLogged(deliver(_reader->getInitPages(), this, generation, &_generation,
                     [this](QList<TextPage> pages) { updatePages(std::move(pages)); }),
        QStringLiteral("NovelReaderPageTurn.resize"));
}

PageTurnEffectWithTextPage *NovelReaderPageTurn::makeView(const TextPage &page, double value)
{
    auto *view = new PageTurnEffectWithTextPage(page, _reader->pageStyle(), _background, this);
    view->setGeometry(rect());
    view->setValue(value);
    // A child created while its parent is already visible stays hidden until it is shown.
    view->show();
    return view;
}

void NovelReaderPageTurn::updatePages(QList<TextPage> pages)
{
    ++_generation;
    _loaded = true;
    qDeleteAll(_views);
    _views.clear();
    _drag = Drag::none;
    _index = -1;
    if (!pages.isEmpty()) {
        // A list may open with a page of another chapter. With pages of chapters 4, 5, 5 and the
        // reader at 5, _index becomes 1 and the first view starts turned away; a single page is
        // shown whatever its chapter.
        _index = pages.first().chapterIndex != _reader->chapterIndex() && pages.size() > 1 ? 1 : 0;
        for (int i = 0; i < pages.size(); ++i)
            _views.append(makeView(pages.at(i), i < _index ? 0 : 1));
    }
    restack();
    update();
}

void NovelReaderPageTurn::restack()
{
    // Raising from last to first leaves the first entry on top. New widgets start above their
    // siblings, so this is needed after every change to the list.
    for (qsizetype i = _views.size() - 1; i >= 0; --i)
        _views.at(i)->raise();
}

bool NovelReaderPageTurn::isFirstOfBook(const TextPage &page) const
{
    return page.chapterIndex == 0 && page.pageIndex == 0;
}

void NovelReaderPageTurn::nextPage()
{
    // Nothing turns without pages, on the book's last page, or while the following page has not
    // arrived.
    if (_index < 0 || _reader->isLastPage(_views.at(_index)->page()) || _index + 1 >= _views.size())
        return;
    _views.at(_index)->animateTo(0);
    _reader->onPageChange(_views.at(_index + 1)->page());
    ++_index;
    // Asks for more once at most one page is left after the current one: with 10 views, from index
    // 8 on. The generation is passed on unchanged, so fetches at both ends can run side by side.
    if (_index >= _views.size() - 2) {
        detachLogged(deliver(_reader->getNextPages(_views.last()->page()), this, _generation, &_generation,
                         [this](QList<TextPage> pages) { appendPages(std::move(pages)); }),
            QStringLiteral("NovelReaderPageTurn.nextPage"));
    }
}

void NovelReaderPageTurn::prevPage()
{
    if (_index < 0 || isFirstOfBook(_views.at(_index)->page()) || _index < 1)
        return;
    _views.at(_index - 1)->animateTo(1);
    _reader->onPageChange(_views.at(_index - 1)->page());
    --_index;
    if (_index <= 1) {
        detachLogged(deliver(_reader->getPrevPages(_views.first()->page()), this, _generation, &_generation,
                         [this](QList<TextPage> pages) { prependPages(std::move(pages)); }),
            QStringLiteral("NovelReaderPageTurn.prevPage"));
    }
}

void NovelReaderPageTurn::appendPages(QList<TextPage> pages)
{
    for (const TextPage &page : pages) {
        // Skips a page equal to the one now at the end, as when a batch begins with the page
        // already held.
        if (!_views.isEmpty() && _views.last()->page() == page)
            continue;
        _views.append(makeView(page, 1));
    }
    // Removing from the front shifts the positions, so _index follows. With 20 views at index 18,
    // adding 2 removes 2 and leaves index 16 on the same page.
    while (_views.size() > maxPages && _index > 0) {
        delete _views.takeFirst();
        --_index;
    }
    restack();
}

void NovelReaderPageTurn::prependPages(QList<TextPage> pages)
{
    // Each page goes in front of the one before, so the batch is taken nearest page first: 4 then
    // 3 ahead of 5 gives 3, 4, 5. _index grows with each to stay on its page.
    for (const TextPage &page : pages) {
        if (!_views.isEmpty() && _views.first()->page() == page)
            continue;
        _views.prepend(makeView(page, 0));
        ++_index;
    }
    // Trims from the far end and stops at the current page.
    while (_views.size() > maxPages && _views.size() - 1 > _index)
        delete _views.takeLast();
    restack();
}

void NovelReaderPageTurn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), _background());
    const QStringList lines = _index < 0 ? placeholder() : QStringList();
    if (lines.isEmpty())
        return;
    QFont font = _reader->pageStyle().content.font;
    painter.setFont(font);
    const double lineHeight = QFontMetricsF(font).height() * 2.0;
    // Each line takes twice the font height and the block is centred: two lines of a 20 high font
    // in a 400 high view start at (400 - 80) / 2 = 160.
    const double top = (height() - lineHeight * lines.size()) / 2;
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRectF(0, top + i * lineHeight, width(), lineHeight), Qt::AlignCenter, lines.at(i));
}

void NovelReaderPageTurn::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        prevPage();
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        nextPage();
        break;
    case Qt::Key_Home:
        if (_index >= 0)
            detachLogged(_reader->gotoBegin(), QStringLiteral("NovelReaderPageTurn.gotoBegin"));
        break;
    case Qt::Key_End:
        if (_index >= 0)
            detachLogged(_reader->gotoEnd(), QStringLiteral("NovelReaderPageTurn.gotoEnd"));
        break;
    case Qt::Key_Escape:
        emit closeRequested();
        break;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // Enter does nothing here but is still accepted, so it does not travel on to the parent.
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void NovelReaderPageTurn::mousePressEvent(QMouseEvent *event)
{
    _press = event->position();
    _moved = false;
}

void NovelReaderPageTurn::mouseMoveEvent(QMouseEvent *event)
{
    if (!_press || _index < 0 || width() <= 0)
        return;
    const double dx = event->position().x() - _press->x();
    if (dx == 0)
        return;
    _moved = true;
    // The first horizontal movement fixes the direction until release; moving back afterwards only
    // undoes the turn. Purely vertical movement never gets here and still counts as a tap.
    if (_drag == Drag::none)
        _drag = dx > 0 ? Drag::backward : Drag::forward;
    PageTurnEffectWithTextPage *moving = nullptr;
    if (_drag == Drag::forward)
        moving = _views.at(_index);
    else if (_index > 0)
        moving = _views.at(_index - 1);
    // dx covers only the step since the last event, because _press moves along. Dragging left
    // lowers the current page's value, dragging right raises that of the previous page.
    if (moving)
        moving->setValue(moving->value() + dx / width());
    _press = event->position();
}

void NovelReaderPageTurn::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tap = !_moved;
    _press.reset();
    if (tap) {
        if (event->position().x() < width() / 2.0)
            prevPage();
        else
            nextPage();
        return;
    }
    endDrag();
}

void NovelReaderPageTurn::endDrag()
{
    const Drag drag = _drag;
    _drag = Drag::none;
    if (_index < 0)
        return;
    PageTurnEffectWithTextPage *current = _views.at(_index);
    if (drag == Drag::forward) {
        // In a view 800 wide, a forward drag must cover about 56 pixels (7%) to turn the page; a
        // shorter one, or one with no page to follow, slides back.
        if (_reader->isLastPage(current->page()) || current->value() > keepValue
            || _index + 1 >= _views.size())
            current->animateTo(1);
        else
            nextPage();
    } else if (drag == Drag::backward) {
        PageTurnEffectWithTextPage *previous = _index > 0 ? _views.at(_index - 1) : nullptr;
        // The previous page starts at 0 and must reach 0.15, about 120 of 800 pixels; otherwise it
        // is turned away again.
        if (!isFirstOfBook(current->page()) && previous && previous->value() >= backValue)
            prevPage();
        else if (previous)
            previous->animateTo(0);
    }
}
