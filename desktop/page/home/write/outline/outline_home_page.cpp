/*
 * Shows a book's outlines as cards that can be filtered by type chips and sorted from a menu.
 * Choices in the header and chips go to the view model, whose outlinesChanged signal makes
 * showOutlines() throw the cards away and build new ones. A click on a card is caught by
 * eventFilter(), which opens the editor with the id stored on that card. The visible state is
 * passed on through a notifier that the view model is built with, so show and hide events reach it
 * without a direct call.
 */
#include "desktop/page/home/write/outline/outline_home_page.h"

#include "desktop/page/home/write/outline/edit_outline_page.h"
#include "desktop/page/home/write/outline/outline_page_header.h"
#include "module/book/outline_manager.h"
#include "module/write/write_setting.h"
#include "tool/event/page_visible_notifier.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/layout/flow_layout.h"
#include "widget/scaffold/clock_label.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The size is in pixels, not points, so it does not follow the screen's font DPI.
QLabel *label(const QString &text, int pixels, QWidget *parent)
{
    auto *shown = new QLabel(text, parent);
    QFont font = shown->font();
    font.setPixelSize(pixels);
    shown->setFont(font);
    return shown;
}

// Frame lines are drawn at 30 % strength over a background picture.
QString lineColor()
{
    QColor color = themes::colorDivider();
    // The present alpha is scaled, not replaced: an opaque divider goes from 1.0 to 0.3, one at
    // 0.5 to 0.15.
    if (!WriteSetting::background().isEmpty())
        color.setAlphaF(color.alphaF() * 0.3);
    // HexArgb gives #AARRGGBB; the plain name() would drop the alpha and with it the fainter line.
    return color.name(QColor::HexArgb);
}

} // namespace

OutlineHomePage::OutlineHomePage(QWidget *parent)
    : StateOf<OutlineHomePageVm>(parent)
    , _pageVisible(new PageVisibleNotifier(true, this))
{
    markAsPage();
}

OutlineHomePage::~OutlineHomePage()
{
    // The view model was built with a reference to the notifier, so the state is disposed of
    // before the notifier.
    disposeState();
    _pageVisible->dispose();
}

// The book id comes in as the page's argument, a QVariant holding a qint64 that OutlineHomeRoute
// hands to the navigator.
BaseViewModel *OutlineHomePage::createVM()
{
    return new OutlineHomePageVm(pageData().toLongLong(), *_pageVisible, outlineManager());
}

// Builds the fixed widgets once; the cards come later, with the first outlinesChanged.
void OutlineHomePage::initState()
{
    QVBoxLayout *column = nullptr;
    QHBoxLayout *headerRow = addOutlinePageHeader(this, 12, &column);
    // The helper returns only the row; the widget the row lies in is the parent for the header's
    // controls.
    QWidget *header = headerRow->parentWidget();
    headerRow->addWidget(label(QStringLiteral("大纲"), 16, header));
    headerRow->addStretch();
    _sort = new QToolButton(header);
    _sort->setObjectName(QStringLiteral("OutlineSort"));
    _sort->setText(QStringLiteral("⇅"));
    _sort->setToolTip(QStringLiteral("排序"));
    _sort->setAutoRaise(true);
    _sort->setPopupMode(QToolButton::InstantPopup);
    _sortMenu = new QMenu(_sort);
    // An action group is exclusive by default, so checking one sort mode unchecks the one before
    // it.
    auto *modes = new QActionGroup(_sortMenu);
    const QStringList &names = OutlineHomePageVm::sortNames();
    for (int i = 0; i < names.size(); ++i) {
        QAction *action = _sortMenu->addAction(names.at(i));
        action->setCheckable(true);
        action->setChecked(i == vm()->preSelectOutlineType());
        modes->addAction(action);
        // The name is copied into the lambda. The triggered signal comes from the user's choice
        // and not from setChecked(), so the preselection above starts no sorting.
        connect(action, &QAction::triggered, this,
            [this, name = names.at(i)] { vm()->onSelectOutlineType(name); });
    }
    _sort->setMenu(_sortMenu);
    headerRow->addWidget(_sort);
    auto *separator = new QFrame(header);
    separator->setFrameShape(QFrame::VLine);
    separator->setFixedSize(1, 14);
    headerRow->addWidget(separator);
    _add = new QToolButton(header);
    _add->setObjectName(QStringLiteral("OutlineAdd"));
    _add->setText(QStringLiteral("+"));
    _add->setToolTip(QStringLiteral("新建大纲"));
    _add->setAutoRaise(true);
    connect(_add, &QToolButton::clicked, this, [this] {
        // Outline id 0 asks the editor for a new outline; the view model supplies the type it
        // starts with.
        detachLogged(EditOutlinePage::goTo({vm()->bookId(), 0, vm()->newOutlineType()}),
            QStringLiteral("OutlineHomePage.add"));
    });
    headerRow->addWidget(_add);

    // The chips go on in a second line where the panel is too narrow for all five.
    auto *chipBox = new QWidget(this);
    chipBox->setObjectName(QStringLiteral("OutlineChips"));
    auto *chipRow = new FlowLayout(chipBox, 6, 6);
    chipRow->setContentsMargins(12, 0, 12, 8);
    // The group keeps one chip checked at a time. A chip's position is the index into
    // OutlineTypeFilter::all(), into _chips and the value of _chip, so the three must keep the
    // same order.
    auto *group = new QButtonGroup(this);
    const QList<OutlineTypeFilter> &filters = OutlineTypeFilter::all();
    for (int i = 0; i < filters.size(); ++i) {
        auto *chip = new QToolButton(chipBox);
        chip->setText(filters.at(i).name);
        chip->setCheckable(true);
        // Matches the starting value 0 of _chip; otherwise the first click on the checked chip
        // would count as a change.
        chip->setChecked(i == 0);
        group->addButton(chip, i);
        chipRow->addWidget(chip);
        _chips.append(chip);
        connect(chip, &QToolButton::clicked, this, [this, i] { chooseChip(i); });
    }
    column->addWidget(chipBox);

    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    _list = new QWidget;
    _listLayout = new QVBoxLayout(_list);
    _listLayout->setContentsMargins(12, 0, 12, 12);
    _listLayout->setSpacing(12);
    _scroll->setWidget(_list);
    column->addWidget(_scroll, 1);
    _empty = new PlaceholderEmpty(this);
    _empty->hide();
    // The list and the placeholder have the same stretch but are never shown together after
    // showOutlines(), so whichever is visible fills the rest of the page. Until then the
    // placeholder stays hidden and the list is blank.
    column->addWidget(_empty, 1);

    connect(vm(), &OutlineHomePageVm::outlinesChanged, this, &OutlineHomePage::showOutlines);
}

// Also works when called without a click, as it checks the chip itself. Choosing the current chip
// again neither scrolls nor asks for the list anew.
void OutlineHomePage::chooseChip(int index)
{
    _chips.at(index)->setChecked(true);
    if (index == _chip)
        return;
    _chip = index;
    _scroll->verticalScrollBar()->setValue(0);
    vm()->list(OutlineTypeFilter::all().at(index).type);
}

void OutlineHomePage::showOutlines()
{
    // Deleting a card also takes it out of the layout, so the loop below finds just the closing
    // stretch. Left in place, that stretch would stay above the new cards and push them down.
    qDeleteAll(_cards);
    _cards.clear();
    while (QLayoutItem *item = _listLayout->takeAt(0))
        delete item;
    for (const OldOutlineVo &outline : vm()->outlines()) {
        QFrame *card = buildCard(outline);
        _listLayout->addWidget(card);
        _cards.append(card);
    }
    // Takes up the spare height, so that a few cards stay at the top instead of being spread out.
    _listLayout->addStretch();
    const bool empty = _cards.isEmpty();
    _scroll->setVisible(!empty);
    _empty->setVisible(empty);
    // The cards are new and carry no style sheet yet, so the theme has to be applied after each
    // rebuild.
    applyTheme();
}

QFrame *OutlineHomePage::buildCard(const OldOutlineVo &outline)
{
    auto *card = new QFrame(_list);
    card->setObjectName(QStringLiteral("OutlineCard"));
    // eventFilter() reads this id back, so a card needs no link to the outline object it was built
    // from.
    card->setProperty("outlineId", qint64(outline.id));
    card->setCursor(Qt::PointingHandCursor);
    card->installEventFilter(this);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    QLabel *title = label(outline.title, 15, card);
    title->setObjectName(QStringLiteral("OutlineCardTitle"));
    title->setMinimumWidth(0);
    // The title is cut to 180 pixels with an ellipsis; the tooltip keeps it whole, and cardTexts()
    // reads it from there.
    title->setText(title->fontMetrics().elidedText(outline.title, Qt::ElideRight, 180));
    title->setToolTip(outline.title);
    top->addWidget(title, 1);
    QLabel *type = label(outline.typeStr(), 11, card);
    type->setObjectName(QStringLiteral("OutlineCardType"));
    top->addWidget(type);
    column->addLayout(top);
    QLabel *preview = label(outline.preview, 12, card);
    preview->setObjectName(QStringLiteral("OutlineCardPreview"));
    preview->setWordWrap(true);
    // Four lines at most. With the top alignment below, a longer preview loses its end and not its
    // beginning.
    preview->setMaximumHeight(preview->fontMetrics().lineSpacing() * 4);
    preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(preview);
    return card;
}

// The labels on a card let mouse events through to their parent, so a release over the title or
// preview arrives here for the card as well.
bool OutlineHomePage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto *card = qobject_cast<QFrame *>(watched); card && _cards.contains(card)) {
            const std::int64_t id = card->property("outlineId").toLongLong();
            // Only the id is known here: book id 0 and type -1 are filled in by the editor from
            // the stored row.
            detachLogged(EditOutlinePage::goTo({0, id, -1}), QStringLiteral("OutlineHomePage.open"));
            return true;
        }
    }
    return StateOf<OutlineHomePageVm>::eventFilter(watched, event);
}

QStringList OutlineHomePage::cardTexts() const
{
    QStringList texts;
    for (QFrame *card : _cards) {
        texts << QStringLiteral("%1|%2|%3")
                     .arg(card->findChild<QLabel *>(QStringLiteral("OutlineCardTitle"))->toolTip(),
                         card->findChild<QLabel *>(QStringLiteral("OutlineCardType"))->text(),
                         card->findChild<QLabel *>(QStringLiteral("OutlineCardPreview"))->text());
    }
    return texts;
}

bool OutlineHomePage::showsEmpty() const
{
    // isHidden() asks for the placeholder's own state, so the answer holds even while the page
    // itself is not on screen; isVisible() would be false then.
    return _empty && !_empty->isHidden();
}

void OutlineHomePage::applyTheme()
{
    const QString lines = lineColor();
    // The rule names the object because QLabel is a QFrame too: a bare QFrame selector would draw
    // a border around each label in the card.
    for (QFrame *card : _cards)
        card->setStyleSheet(
            QStringLiteral("QFrame#OutlineCard{border:1px solid %1;border-radius:6px;}").arg(lines));
    const QString text = themes::colorText().name();
    const QString primary = themes::colorPrimary().name();
    for (QToolButton *chip : _chips) {
        chip->setStyleSheet(
            QStringLiteral("QToolButton{border:1px solid %1;border-radius:4px;padding:2px 6px;color:%2;}"
                           "QToolButton:checked{border-color:%3;color:%3;}")
                .arg(lines, text, primary));
    }
}

void OutlineHomePage::showEvent(QShowEvent *event)
{
    StateOf<OutlineHomePageVm>::showEvent(event);
    _pageVisible->setValue(true);
}

void OutlineHomePage::hideEvent(QHideEvent *event)
{
    StateOf<OutlineHomePageVm>::hideEvent(event);
    _pageVisible->setValue(false);
}
