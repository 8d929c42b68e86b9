/*
 * Shows a fixed-size reader with two side buttons on a darkened page and slides a table of
 * contents over it. initState builds the frame and the animation; the reader, veil and contents
 * panel are made when the preview model signals contentsLoaded, and until then toggleMenu and
 * placePanel do nothing. One animation serves both directions: toggleMenu sets the direction,
 * placePanel turns the value into the panel's position and the veil's strength, and the finished
 * handler hides both after a backward run.
 */
#include "book_preview_page.h"

#include "module/book/reader/novel_reader.h"
#include "tool/route/routes.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"
#include "widget/list/book_preview_contents_view.h"
#include "widget/reader/novel_reader_page_turn.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// A 40 x 40 side button: a mark on the page colour, corner radius 6.
class SideBtn : public StableBtn
{
public:
    SideBtn(uint glyph, QString name)
        : _glyph(glyph)
    {
        setFixedSize(40, 40);
        setAccessibleName(name);
        setFeedbackRadius(6);
    }
    // Stores the flag; the colour is picked in the repaint that update() asks for.
    void setHighlighted(bool highlighted)
    {
        _highlighted = highlighted;
        update();
    }

protected:
    void paintContent(QPainter &painter) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themes::colorDialogBackground());
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        constexpr qreal side = 18;
        // Centres the mark: in a 40 px button an 18 px mark starts at (40 - 18) / 2 = 11.
        GlyphIcon::paintGlyph(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
            _glyph, _highlighted ? themes::colorIconSelect() : themes::colorIconActivate());
    }

private:
    uint _glyph;
    bool _highlighted = false;
};

// The veil over the reader while the contents are open; a tap closes them.
class Veil : public QWidget
{
public:
    using QWidget::QWidget;
    std::function<void()> onTap;
    // Runs from 0 to 1 with the panel. It is a plain field, so whoever sets it must call update()
    // as well.
    qreal opacity = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The strongest veil is 40% black: opacity 1 gives alpha 102, and 0.5 gives 51.
        painter.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.4 * opacity)));
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (onTap)
            onTap();
    }
};

} // namespace

BookPreviewPage::BookPreviewPage(QWidget *parent)
    : StateOf<BookPreviewPageVm>(parent)
{
    markAsPage();
}

// The state is disposed of here, while this class's own members still exist.
BookPreviewPage::~BookPreviewPage()
{
    disposeState();
}

// Packs the data into a QVariant for the route; createVM has to unpack exactly this type, as
// value() on another type would yield a default-constructed BookPreviewData.
QCoro::Task<> BookPreviewPage::goTo(BookPreviewData data)
{
    auto routing = Routes::routeTo(route, QVariant::fromValue(data));
    co_await std::move(routing);
}

BaseViewModel *BookPreviewPage::createVM()
{
    return new BookPreviewPageVm(pageData().value<BookPreviewData>());
}

void BookPreviewPage::initState()
{
    auto *outer = new QHBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    _readerArea = new QWidget;
    _readerArea->setFixedSize(readerSize);
    row->addWidget(_readerArea);
    auto *side = new QVBoxLayout;
    side->setSpacing(8);
    QPointer<BookPreviewPage> self(this);
    _closeBtn = new SideBtn(Glyphs::close, QStringLiteral("关闭"));
    _closeBtn->setOnPressed([self] {
        if (self)
            self->back(QVariant());
    });
    side->addWidget(_closeBtn);
    _contentsBtn = new SideBtn(Glyphs::contents, QStringLiteral("目录"));
    _contentsBtn->setOnPressed([self] {
        if (self)
            self->toggleMenu();
    });
    // Stays hidden until contentsLoaded knows whether there are entries to show.
    _contentsBtn->hide();
    side->addWidget(_contentsBtn);
    side->addStretch();
    row->addLayout(side);
    outer->addLayout(row);

    // Back requests close the contents first.
    if (BaseState::route()) {
        BaseState::route()->setPopGuard([self] {
            if (self && self->_contentsOpen) {
                self->toggleMenu();
                return false;
            }
            return true;
        });
    }
    // The value is the share of the panel that is visible, from 0 (below the reader area) to 1
    // (fully up).
    _animation = new QVariantAnimation(this);
    _animation->setDuration(animationMs);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    connect(_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { placePanel(value.toReal()); });
    // The signal comes at the end of both directions, and only the backward one cleans up.
    // _contentsOpen therefore stays true while the panel is still sliding out.
    connect(_animation, &QVariantAnimation::finished, this, [this] {
        if (_animation->direction() == QAbstractAnimation::Backward) {
            _contentsOpen = false;
            _veil->hide();
            _contents->hide();
            static_cast<SideBtn *>(_contentsBtn)->setHighlighted(false);
        }
    });
    // Connected last, since the slot uses the reader area and the contents button made above.
    connect(vm()->preview(), &BookPreviewModel::contentsLoaded, this, &BookPreviewPage::contentsLoaded);
}

// Builds the page turn, the veil and the panel as children of the same area, in that order, so
// that each later one lies above the earlier ones. The veil and the panel start hidden.
void BookPreviewPage::contentsLoaded()
{
    BookPreviewModel *model = vm()->preview();
    // The page style is the reader's preview style (titles 20 px at line height 2.0, text 17 px, small
    // texts 12 px semi-bold, 24 of margin) at the reader area's size.
    _reader = new NovelReader(PageStyle::preview(), this);
    QList<NovelChapter> chapters;
    for (const ReaderChapter &chapter : model->chapters())
        chapters.append(
            NovelChapter {chapter.id, chapter.wordCount, chapter.volumeName, chapter.title, {}, {}});
    // The chapters are handed over with their last two fields empty; the text comes from
    // chapterText by chapter id when the reader calls the function. The lambda captures nothing
    // and so does not depend on this page.
    _reader->setContents(
        chapters,
        [](NovelChapter chapter) -> QCoro::Task<QString> {
            co_return BookPreviewModel::chapterText(chapter.id);
        },
        model->startIndex());
    _reader->setSize(readerSize.width(), readerSize.height());
    _pageTurn = new NovelReaderPageTurn(_reader, themes::colorDialogBackground, _readerArea);
    _pageTurn->setGeometry(_readerArea->rect());
    _pageTurn->show();
    // Gives the keyboard to the page turn, so that key presses go there and not to a side button.
    _pageTurn->setFocus();
    QPointer<BookPreviewPage> self(this);
    connect(_pageTurn, &NovelReaderPageTurn::closeRequested, this, [this] { back(QVariant()); });

    auto *veil = new Veil(_readerArea);
    veil->onTap = [self] {
        if (self)
            self->toggleMenu();
    };
    veil->setGeometry(_readerArea->rect());
    veil->hide();
    _veil = veil;
    _contents = new BookPreviewContentsView(
        readerSize.width(),
        [self](ContentsPreviewVo entry) -> QCoro::Task<> {
            if (self)
                self->jumpTo(entry.chapter.id);
            co_return;
        },
        _readerArea);
    _contents->setContents(model->contents());
    _contents->hide();
    _contentsBtn->setVisible(!model->contents().isEmpty());
}

// Moves the panel by its top edge. With a panel 400 px high in the 640 px area, shown 0 puts the
// top at 640, 0.5 at 440 and 1 at 240; what lies below the area is clipped by the parent.
void BookPreviewPage::placePanel(qreal shown)
{
    if (!_contents)
        return;
    const int height = BookPreviewContentsView::panelHeight(readerSize.height());
    _contents->setGeometry(0, int(readerSize.height() - height * shown), readerSize.width(), height);
    static_cast<Veil *>(_veil)->opacity = shown;
    _veil->update();
}

void BookPreviewPage::toggleMenu()
{
    if (!_contents)
        return;
    // The direction is tested besides the flag because the flag stays true during closing: a press
    // at that time falls through to the opening branch and brings the panel back up.
    if (_contentsOpen && _animation->direction() == QAbstractAnimation::Forward) {
        _animation->setDirection(QAbstractAnimation::Backward);
        // A running animation turns round at its current value when the direction changes; only a
        // stopped one has to be started.
        if (_animation->state() != QAbstractAnimation::Running)
            _animation->start();
        return;
    }
    _contentsOpen = true;
    static_cast<SideBtn *>(_contentsBtn)->setHighlighted(true);
    // Marks the chapter being read each time the panel opens; the mark stays as it was if the
    // reader has no current chapter.
    if (const auto chapter = _reader->getCurrentChapter())
        _contents->setChapterId(chapter->id);
    _veil->show();
    _veil->raise();
    _contents->show();
    _contents->raise();
    // Sets the position before the first animation step: 0 from the closed state, or the value
    // reached so far when a closing panel is turned round.
    placePanel(_animation->currentValue().toReal());
    _animation->setDirection(QAbstractAnimation::Forward);
    if (_animation->state() != QAbstractAnimation::Running)
        _animation->start();
}

// Expects the panel to be open, because toggleMenu would open a closed one. The wait is as long as
// the slide, so the page turns after the panel has left.
void BookPreviewPage::jumpTo(qint64 chapterId)
{
    toggleMenu();
    QPointer<NovelReader> reader(_reader);
    // With this as its context the timer is dropped if the page is destroyed; the QPointer covers
    // the reader itself. An id that is not among the reader's chapters does nothing.
    QTimer::singleShot(animationMs, this, [reader, chapterId] {
        if (!reader)
            return;
        for (const NovelChapter &chapter : reader->chapters()) {
            if (chapter.id == chapterId)
                detachLogged(reader->gotoChapter(chapter), QStringLiteral("NovelReader.gotoChapter"));
        }
    });
}

// Paints black at alpha 128 of 255, about half, so what lies behind the page can still show
// through.
void BookPreviewPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
}
