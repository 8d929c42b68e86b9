/*
 * Lays out the whole-text search panel and keeps its widgets in step with the view model. Typing,
 * scope buttons and row taps go to the view model; its signals and those of the hit model lead
 * back to update methods that read the current state afresh. A selected hit's text and the keyword
 * pass to the replace component, which has the view model as its host, and the find state then
 * drives the bottom bar. The view model must therefore exist before the widgets are built and
 * outlive the replace component.
 */
#include "write_global_search_page.h"

#include "desktop/page/home/write/search/global_search_hit_delegate.h"
#include "desktop/page/home/write/search/vm/write_global_search_opening.h"
#include "tool/route/routes.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/editor/replace_text.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// The colour is taken by value, so the caller's theme colour stays as it was. Alpha runs from 0
// (clear) to 1 (opaque).
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Starts from the widget's current font, so family and weight are kept. Qt accepts pixel sizes
// above zero.
void setPixelSize(QWidget *widget, int pixels)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}

// An arrow that can move is drawn in the active colour with a hand, one that cannot in the inactive colour.
QColor arrowColour(bool active)
{
    return active ? themes::colorIconActivate() : themes::colorIconInactivate();
}

// The arrows get their colour from a function that reads the find state, so a new state shows once
// the glyph is painted again; update() asks for that.
void paintArrow(QToolButton *button, bool active)
{
    button->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A button without a glyph child just gets the new cursor.
    if (auto *glyph = button->findChild<GlyphIcon *>())
        glyph->update();
}

// The colour is passed as a function, not a value, so that it can follow the find state or the
// theme. The name serves as tooltip and as accessible name, because the button itself shows a
// glyph and no text.
QToolButton *toolButton(
    uint glyph, qreal glyphSize, const QString &name, QWidget *parent,
    std::function<QColor()> colour = [] { return themes::colorIconActivate(); })
{
    auto *button = new QToolButton(parent);
    GlyphIcon::onButton(button, glyph, glyphSize, std::move(colour));
    button->setAutoRaise(true);
    button->setToolTip(name);
    button->setAccessibleName(name);
    return button;
}

// The panel: the dialog background with rounded corners, the right column on its own shade.
class SearchPanel : public QWidget
{
public:
    using QWidget::QWidget;
    // Where the right column's shade starts. It has to match the fixed width set in buildLeft, or
    // the shade would miss the edge between the columns.
    int leftWidth = 280;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath frame;
        frame.addRoundedRect(QRectF(rect()), 6, 6);
        // Must be set before the fills: it cuts both to the rounded frame, so the corners stay
        // unpainted and the dimmed page shows there.
        painter.setClipPath(frame);
        painter.fillRect(rect(), themes::colorBackground());
        // Painted over the background because it is translucent. In a panel 800 wide it covers 800
        // - 280 = 520 pixels.
        painter.fillRect(QRect(leftWidth, 0, width() - leftWidth, height()),
            withAlpha(themes::colorDialogBackground(), 0.6));
    }
};

} // namespace

// The data travels as route data in a QVariant, from which createVM takes it again when the
// constructor was given none.
QCoro::Task<> WriteGlobalSearchPage::goTo(WriteGlobalSearchData data)
{
    auto routing = Routes::routeTo(route, QVariant::fromValue(data));
    co_await std::move(routing);
}

// Opens nothing when the preparation yields no data. The QPointer turns null if the writer model
// is deleted meanwhile.
QCoro::Task<> WriteGlobalSearchPage::openFor(QPointer<WriterModel> model)
{
    auto preparing = WriteGlobalSearchOpening::prepare(model);
    const std::optional<WriteGlobalSearchData> data = co_await std::move(preparing);
    if (!data)
        co_return;
    auto opening = goTo(*data);
    co_await std::move(opening);
}

// Keeps the data for later: createVM and initState are virtual, so a base constructor could not
// reach the versions of this class.
WriteGlobalSearchPage::WriteGlobalSearchPage(std::optional<WriteGlobalSearchData> data, QWidget *parent)
    : StateOf<WriteGlobalSearchPageVm>(parent)
    , _data(data)
{
    markAsPage();
    setObjectName(QStringLiteral("WriteGlobalSearchPage"));
}

WriteGlobalSearchPage::~WriteGlobalSearchPage()
{
    // The replace component reports to the view model: it goes first.
    delete _replaceText;
    // Deleting the component has also removed it from its Qt parent, so the later deletion of the
    // children does not meet it again. The null keeps a dangling pointer from lasting through
    // disposeState.
    _replaceText = nullptr;
    disposeState();
}

// Data given to the constructor wins over route data. If neither is there, or the route data has
// another type, the view model gets a default-constructed value.
BaseViewModel *WriteGlobalSearchPage::createVM()
{
    WriteGlobalSearchData data;
    if (_data)
        data = *_data;
    else if (const QVariant routeData = pageData(); routeData.canConvert<WriteGlobalSearchData>())
        data = routeData.value<WriteGlobalSearchData>();
    return new WriteGlobalSearchPageVm(data);
}

// Dims what lies behind the panel with black at alpha int(255 * 0.2) = 51, one fifth opaque.
void WriteGlobalSearchPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.2)));
}

// The order matters: both columns are built before the signals are connected, since the update
// methods touch widgets of either side, and the calls at the end show the initial state, for which
// no signal has arrived yet.
void WriteGlobalSearchPage::initState()
{
    auto *outer = new QHBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    auto *panel = new SearchPanel(this);
    panel->setFixedSize(panelSize);
    _panel = panel;
    outer->addWidget(panel);
    auto *columns = new QHBoxLayout(panel);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(buildLeft());
    columns->addWidget(buildRight(), 1);

    WriteGlobalSearchPageVm *model = vm();
    connect(_keyword, &QLineEdit::textChanged, model, &WriteGlobalSearchPageVm::inputKeyword);
    connect(model, &WriteGlobalSearchPageVm::scopeChanged, this, &WriteGlobalSearchPage::updateScope);
    connect(model, &WriteGlobalSearchPageVm::keywordChanged, this, &WriteGlobalSearchPage::updateHitList);
    connect(model, &WriteGlobalSearchPageVm::selectionChanged, this, &WriteGlobalSearchPage::updateOpened);
    connect(model, &WriteGlobalSearchPageVm::findStateChanged, this, &WriteGlobalSearchPage::updateBottomBar);
    connect(model, &WriteGlobalSearchPageVm::scrollToTopRequested, this, [this] {
        // The list is hidden while the stack shows the empty label.
        if (_list->isVisible())
            _list->scrollToTop();
    });
    GlobalSearchHitModel *hits = model->results();
    // The row count can change through a reset, an insertion or a removal, and each may switch
    // between the list and the empty label.
    connect(hits, &QAbstractItemModel::modelReset, this, &WriteGlobalSearchPage::updateHitList);
    connect(hits, &QAbstractItemModel::rowsInserted, this, &WriteGlobalSearchPage::updateHitList);
    connect(hits, &QAbstractItemModel::rowsRemoved, this, &WriteGlobalSearchPage::updateHitList);
    // The scope buttons take their colours from the theme, again after every switch.
    ThemeProvider::follow(this, [this] {
        // updateScope reads the view model, so a theme switch without one is skipped.
        if (baseVm())
            updateScope();
    });
    updateHitList();
    updateOpened();
    updateBottomBar();
    // The focus waits for the next turn of the event loop, after this set-up has returned. With
    // the field as context object, Qt drops the call if the field is deleted first.
    QTimer::singleShot(0, _keyword, [keyword = _keyword] { keyword->setFocus(Qt::OtherFocusReason); });
}

QWidget *WriteGlobalSearchPage::buildLeft()
{
    auto *left = new QWidget;
    left->setFixedWidth(280);
    auto *column = new QVBoxLayout(left);
    column->setContentsMargins(24, 20, 24, 0);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("全文搜索"), left);
    setPixelSize(title, 16);
    column->addWidget(title);

    _keyword = new QLineEdit(left);
    _keyword->setObjectName(QStringLiteral("SearchKeyword"));
    // The column's width less its side margins: 280 - 24 - 24 = 232.
    _keyword->setFixedWidth(232);
    _keyword->setPlaceholderText(QStringLiteral("输入要搜索的内容"));
    setPixelSize(_keyword, 12);
    column->addWidget(_keyword);

    auto *scopes = new QHBoxLayout;
    scopes->setSpacing(8);
    _volumeBtn = new QPushButton(QStringLiteral("本卷"), left);
    _bookBtn = new QPushButton(QStringLiteral("本书"), left);
    // A button group is exclusive by default: checking one scope unchecks the other, and a click
    // on the checked one leaves it checked.
    auto *group = new QButtonGroup(left);
    for (QPushButton *button : {_volumeBtn, _bookBtn}) {
        button->setCheckable(true);
        button->setFixedHeight(28);
        button->setCursor(Qt::PointingHandCursor);
        group->addButton(button);
        scopes->addWidget(button);
    }
    scopes->addStretch();
    // clicked comes from the user, not from setChecked, so updateScope can set the buttons without
    // calling onTapChange again.
    connect(_volumeBtn, &QPushButton::clicked, this,
        [this] { vm()->onTapChange(WriteGlobalSearchPageVm::volumeScope); });
    connect(_bookBtn, &QPushButton::clicked, this,
        [this] { vm()->onTapChange(WriteGlobalSearchPageVm::bookScope); });
    column->addLayout(scopes);

    auto *divider = new QFrame(left);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    column->addWidget(divider);

    _listStack = new QStackedWidget(left);
    _empty = new QLabel(_listStack);
    _empty->setAlignment(Qt::AlignCenter);
    setPixelSize(_empty, 12);
    _listStack->addWidget(_empty);
    _list = new QListView(_listStack);
    _list->setObjectName(QStringLiteral("SearchHits"));
    _list->setFrameShape(QFrame::NoFrame);
    // The view may take one row's size for the whole list, so the delegate must give rows of equal
    // size.
    _list->setUniformItemSizes(true);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view model holds the selected hit, so the view keeps no selection of its own; clicked is
    // still emitted.
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setModel(vm()->results());
    // setItemDelegate takes no ownership; the list deletes the delegate as its parent.
    _list->setItemDelegate(new GlobalSearchHitDelegate(_list));
    _list->viewport()->setAutoFillBackground(false);
    connect(
        _list, &QListView::clicked, this, [this](const QModelIndex &index) { vm()->tapHit(index.row()); });
    _listStack->addWidget(_list);
    // The list runs to the panel's bottom edge, past the column's margins.
    column->addWidget(_listStack, 1);
    return left;
}

QWidget *WriteGlobalSearchPage::buildRight()
{
    auto *right = new QWidget;
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 8, 8, 0);
    top->addStretch();
    _close = toolButton(Glyphs::close, 16, QStringLiteral("关闭"), right);
    _close->setFixedSize(28, 28);
    _close->setCursor(Qt::PointingHandCursor);
    connect(_close, &QToolButton::clicked, this, [this] { back(QVariant()); });
    top->addWidget(_close);
    column->addLayout(top);

    _openedStack = new QStackedWidget(right);
    _idle = new QLabel(QStringLiteral("(●´∀｀●)ﾉ"), _openedStack);
    _idle->setAlignment(Qt::AlignCenter);
    _openedStack->addWidget(_idle);

    auto *opened = new QWidget(_openedStack);
    auto *openedColumn = new QVBoxLayout(opened);
    openedColumn->setContentsMargins(0, 0, 0, 0);
    openedColumn->setSpacing(0);
    _heading = new QLabel(opened);
    // Keeps a chapter name with angle brackets from being read as rich text.
    _heading->setTextFormat(Qt::PlainText);
    _heading->setContentsMargins(24, 0, 24, 8);
    setPixelSize(_heading, 16);
    openedColumn->addWidget(_heading);
    // Starts empty; updateOpened supplies text and keyword. The view model is passed as host,
    // hence the order in the destructor.
    _replaceText = new ReplaceText(QString(), QString(), vm(), opened);
    openedColumn->addWidget(_replaceText, 1);
    openedColumn->addWidget(buildBottomBar());
    // Second page of the stack: updateOpened selects it by index 1, so no page may be put before
    // it.
    _openedStack->addWidget(opened);
    column->addWidget(_openedStack, 1);
    return right;
}

QWidget *WriteGlobalSearchPage::buildBottomBar()
{
    auto *bar = new QWidget;
    bar->setFixedHeight(47);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    _replacement = new QLineEdit(bar);
    _replacement->setFixedWidth(159);
    _replacement->setPlaceholderText(QStringLiteral("替换的内容"));
    setPixelSize(_replacement, 12);
    // Asked for the colour whenever the glyph needs it, perhaps while there is no view model; the
    // arrow then counts as inactive.
    _previous = toolButton(Glyphs::chevronUp, 14, QStringLiteral("上一个"), bar,
        [this] { return arrowColour(baseVm() && vm()->findState().hasPrev); });
    _next = toolButton(Glyphs::chevronDown, 14, QStringLiteral("下一个"), bar,
        [this] { return arrowColour(baseVm() && vm()->findState().hasNext); });
    _counter = new QLabel(bar);
    // Keeps the buttons beside it from shifting while the counter's text is short.
    _counter->setMinimumWidth(60);
    _counter->setAlignment(Qt::AlignCenter);
    _replaceOne = new QPushButton(QStringLiteral("替换"), bar);
    _replaceAll = new QPushButton(QStringLiteral("全部替换"), bar);
    _undo = new QPushButton(QStringLiteral("撤销操作"), bar);
    row->addWidget(_replacement);
    row->addWidget(_previous);
    row->addWidget(_next);
    row->addWidget(_counter);
    row->addWidget(_replaceOne);
    row->addWidget(_replaceAll);
    row->addWidget(_undo);
    row->addStretch();
    // The arrows always pass the tap on; their state only chooses their look.
    connect(_previous, &QToolButton::clicked, this, [this] { _replaceText->state()->prev(); });
    connect(_next, &QToolButton::clicked, this, [this] { _replaceText->state()->next(); });
    // The find state is read at the moment of the click, so the action does not depend on the
    // button's enabled look alone.
    connect(_replaceOne, &QPushButton::clicked, this, [this] {
        if (vm()->findState().canReplace)
            _replaceText->state()->replace(_replacement->text());
    });
    connect(_replaceAll, &QPushButton::clicked, this, [this] {
        if (vm()->findState().canReplaceAll)
            _replaceText->state()->replaceAll(_replacement->text());
    });
    connect(_undo, &QPushButton::clicked, this, [this] {
        if (vm()->findState().canUndo)
            _replaceText->state()->repeal();
    });
    return bar;
}

void WriteGlobalSearchPage::updateScope()
{
    const bool book = vm()->scope() == WriteGlobalSearchPageVm::bookScope;
    // An exclusive group ignores unchecking its checked button, so the switch comes from the call
    // that checks the other. From volume to book, the first call does nothing and the second
    // checks book, which unchecks volume. The colours below must be read after both.
    _volumeBtn->setChecked(!book);
    _bookBtn->setChecked(book);
    for (QPushButton *button : {_volumeBtn, _bookBtn}) {
        QPalette palette = button->palette();
        palette.setColor(
            QPalette::ButtonText, button->isChecked() ? themes::colorPrimary() : themes::colorText());
        button->setPalette(palette);
    }
}

void WriteGlobalSearchPage::updateHitList()
{
    const bool empty = vm()->results()->rowCount() == 0;
    _empty->setText(vm()->emptyText());
    // The cast gives both branches a common pointer type, which the conditional operator needs.
    _listStack->setCurrentWidget(empty ? static_cast<QWidget *>(_empty) : _list);
}

// Without a selected hit the idle label covers the replace component, which keeps its last text;
// otherwise heading, text and keyword are replaced together.
void WriteGlobalSearchPage::updateOpened()
{
    const ChapterSearchHit &hit = vm()->selected();
    if (!hit) {
        _openedStack->setCurrentWidget(_idle);
        return;
    }
    _heading->setText(hit->name());
    _openedStack->setCurrentIndex(1);
    _replaceText->update(vm()->openedContent(), vm()->keyword());
}

// The push buttons are really disabled, while the arrows merely change colour and cursor.
void WriteGlobalSearchPage::updateBottomBar()
{
    const WriteGlobalSearchPageVm::FindState &find = vm()->findState();
    paintArrow(_previous, find.hasPrev);
    paintArrow(_next, find.hasNext);
    _counter->setText(vm()->counterText());
    _replaceOne->setEnabled(find.canReplace);
    _replaceAll->setEnabled(find.canReplaceAll);
    _undo->setEnabled(find.canUndo);
}
