/*
 * Shows a book's trashed chapters in an overlay, where they can be read, restored or deleted for
 * good. The book id travels as route data into the view-model, which owns the chapters and the
 * selected index. Presses on rows go to the view-model, and its two signals come back to rebuild
 * the list or to refresh the detail side and the row colours. Qt's own selection is switched off,
 * so the view-model's index is the one source for what is highlighted.
 */
#include "chapter_trash_page.h"

#include "desktop/page/home/write/history/overlay_panel.h"
#include "tool/route/routes.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QCursor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A list row: the title and the text's first characters, one line each.
QWidget *rowWidget(const ChapterTrashVo &chapter, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(16, 8, 12, 8);
    column->setSpacing(4);
    auto *title = new QLabel(row);
    // Plain text, so that a title containing markup is shown literally and not rendered.
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPixelSize(12);
    title->setFont(titleFont);
    // Measured with the same font the label uses; a title wider than 190 pixels ends in an
    // ellipsis instead of widening the row.
    title->setText(QFontMetrics(titleFont).elidedText(chapter.title, Qt::ElideRight, 190));
    column->addWidget(title);
    auto *preview = new QLabel(row);
    preview->setTextFormat(Qt::PlainText);
    QFont previewFont = preview->font();
    previewFont.setPixelSize(11);
    preview->setFont(previewFont);
    ThemedText::followColour(preview, QPalette::WindowText, themes::colorTextDisable);
    QString text = ChapterTrashPageVm::preview(chapter.content);
    // Line breaks would make the label taller than its row: "a\nb" becomes "a b" and stays on one
    // line.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    preview->setText(QFontMetrics(previewFont).elidedText(text, Qt::ElideRight, 190));
    column->addWidget(preview);
    return row;
}

} // namespace

ChapterTrashPage::ChapterTrashPage(QWidget *parent)
    : StateOf<ChapterTrashPageVm>(parent)
{
    markAsPage();
    setObjectName(QStringLiteral("ChapterTrashPage"));
}

ChapterTrashPage::~ChapterTrashPage()
{
    // Called in this destructor because once its body ends the members are destroyed and virtual
    // calls no longer reach this class.
    disposeState();
}

QCoro::Task<> ChapterTrashPage::goTo(std::int64_t bookId)
{
    // Wrapped as a qint64, which createVM reads back from the page data with toLongLong.
    auto opening = Routes::routeTo(route, QVariant::fromValue(qint64(bookId)));
    co_await std::move(opening);
}

BaseViewModel *ChapterTrashPage::createVM()
{
    return new ChapterTrashPageVm(pageData().toLongLong());
}

void ChapterTrashPage::initState()
{
    QPointer<ChapterTrashPage> self(this);
    OverlayPanel panel(this, panelSize, 220, QStringLiteral("章节回收站"), 0.6, [self] {
        if (self)
            self->back(QVariant());
    });
    _list = new QListWidget(panel.left());
    _list->setObjectName(QStringLiteral("TrashChapters"));
    _list->setFrameShape(QFrame::NoFrame);
    // Qt would otherwise paint a selection of its own beside the background that colourRows gives
    // the view-model's selected row.
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    // Reacts to the press and not the release; pressRow compares the row with the selection as it
    // was before this press.
    connect(_list, &QListWidget::itemPressed, this,
        [this](QListWidgetItem *item) { pressRow(_list->row(item)); });
    panel.leftColumn()->addWidget(_list, 1);

    QWidget *right = panel.right();
    _detail = new QWidget(right);
    auto *detailColumn = new QVBoxLayout(_detail);
    detailColumn->setContentsMargins(0, 0, 12, 0);
    _title = OverlayPanel::title(_detail);
    detailColumn->addWidget(_title);
    auto *infoRow = new QHBoxLayout;
    _info = new QLabel(_detail);
    _info->setTextFormat(Qt::PlainText);
    QFont infoFont = _info->font();
    infoFont.setPixelSize(12);
    _info->setFont(infoFont);
    infoRow->addWidget(_info, 1);
    _menuBtn = new QToolButton(_detail);
    GlyphIcon::onButton(_menuBtn, Glyphs::more, 16, [] { return themes::colorIconActivate(); });
    _menuBtn->setToolTip(QStringLiteral("更多"));
    _menuBtn->setAccessibleName(QStringLiteral("更多"));
    _menuBtn->setAutoRaise(true);
    connect(_menuBtn, &QToolButton::clicked, this, [this] {
        QMenu *menu = createMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(_menuBtn->mapToGlobal(QPoint(0, _menuBtn->height())));
    });
    infoRow->addWidget(_menuBtn);
    detailColumn->addLayout(infoRow);
    detailColumn->addWidget(OverlayPanel::divider(_detail));
    _text = OverlayPanel::textView(QStringLiteral("TrashText"), _detail);
    detailColumn->addWidget(_text, 1);
    // Hidden until showSelection has a chapter to fill it with, which also keeps the menu button
    // away while nothing is selected.
    _detail->setVisible(false);
    panel.rightColumn()->addWidget(_detail, 1);
    // With the detail hidden, this takes the free height and keeps the close button's row at the
    // top; with it shown, the detail's stretch of 1 wins over this 0.
    panel.rightColumn()->addStretch();

    ChapterTrashPageVm *model = vm();
    // Connected last, because the slots use the list and the detail widgets without checking them
    // for null.
    connect(model, &ChapterTrashPageVm::listChanged, this, &ChapterTrashPage::showList);
    connect(model, &ChapterTrashPageVm::selectionChanged, this, &ChapterTrashPage::showSelection);
}

void ChapterTrashPage::paintEvent(QPaintEvent *)
{
    OverlayPanel::paintBackdrop(this);
}

QMenu *ChapterTrashPage::createMenu(std::optional<ChapterTrashVo> chapter)
{
    auto *menu = new QMenu(this);
    // The actions run later than this call. The view-model is held weakly and the chapter is
    // captured by value, so the menu acts on the chapter it was opened for even if the list has
    // changed since; an empty value is passed on as it is.
    QPointer<ChapterTrashPageVm> model(vm());
    menu->addAction(QStringLiteral("恢复"), this, [model, chapter] {
        if (model)
            detachLogged(model->recoverChapter(chapter), QStringLiteral("ChapterTrashPage.recover"));
    });
    menu->addAction(QStringLiteral("彻底删除"), this, [model, chapter] {
        if (model)
            detachLogged(model->deleteChapter(chapter), QStringLiteral("ChapterTrashPage.delete"));
    });
    return menu;
}

void ChapterTrashPage::pressRow(int row)
{
    ChapterTrashPageVm *model = vm();
    // Guards the at() below and covers the -1 that QListWidget::row gives for an item it does not
    // hold.
    if (row < 0 || row >= model->chapters().size())
        return;
    // With row 2 selected, a press on row 4 only selects it; a second press on row 4 falls through
    // to the menu, which opens at the pointer.
    if (row != model->selectedIndex()) {
        model->select(row);
        return;
    }
    QMenu *menu = createMenu(model->chapters().at(row));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
}

void ChapterTrashPage::showList()
{
    _list->clear();
    for (const ChapterTrashVo &chapter : vm()->chapters()) {
        auto *item = new QListWidgetItem(_list);
        // The height must be given on the item, because the list does not take it from the widget
        // set on the row. Width 0 leaves the width to the list.
        item->setSizeHint(QSize(0, 60));
        _list->setItemWidget(item, rowWidget(chapter, _list));
    }
}

void ChapterTrashPage::showSelection()
{
    ChapterTrashPageVm *model = vm();
    colourRows();
    const std::optional<ChapterTrashVo> chapter = model->selected();
    // The visibility is set before the early return, so losing the selection, for example after a
    // restore, also hides the old text.
    _detail->setVisible(chapter.has_value());
    if (!chapter) {
        // Forgetting the id makes the next chapter start at the top, even when it is the same one
        // again.
        _shownId.reset();
        return;
    }
    _title->setText(chapter->title);
    _info->setText(ChapterTrashPageVm::infoLine(*chapter));
    _text->setPlainText(chapter->content);
    OverlayPanel::setLineHeight(_text->document(), 200);
    // Each chapter shown starts at the top of its text.
    if (_shownId != chapter->id)
        _text->verticalScrollBar()->setValue(0);
    // Stored only after the comparison above. A repeated signal for chapter 8 while 8 is shown
    // finds equal ids and skips the jump to the top.
    _shownId = chapter->id;
}

void ChapterTrashPage::colourRows()
{
    const int selected = vm()->selectedIndex();
    QColor highlight = themes::colorDialogBackground();
    highlight.setAlphaF(0.6);
    // An empty brush clears the highlight a row may have from an earlier selection, so every row
    // is written and not just the selected one.
    for (int i = 0; i < _list->count(); ++i)
        _list->item(i)->setBackground(i == selected ? QBrush(highlight) : QBrush());
}

void ChapterTrashPage::applyTheme()
{
    // A theme change can come before the list is built or while the page is not mounted, when
    // there are no rows to colour.
    if (_list && isMounted())
        colourRows();
}
