/*
 * Shows a layout editor: a dimmed page with a fixed-size panel that holds two rows of bar places,
 * a tabbed feature picker and the cancel and save buttons. The widgets are built once in
 * initState, which also fills the lookup tables of buttons and marks. Clicks go to the view model,
 * and its refreshed signal brings control back to showValues, which sets places and picker cells
 * from the model's state. The feature registry is built in createVM, ahead of the view model, and
 * the picker takes its categories from it.
 */
#include "workspace_setting_page.h"

#include "desktop/page/home/write/feature/feature_icon.h"
#include "desktop/page/home/write/feature/write_features.h"
#include "module/write/write_feature_registry.h"
#include "tool/route/routes.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int panelWidth = 778;
constexpr int panelHeight = 525;

// A place of a bar: the feature's icon, 26 high, with its mark kept at the top right corner.
class SlotButton : public QToolButton
{
public:
    // The mark is a child of the button, so Qt deletes it along with the button. It starts hidden
    // because a place counts as free until showValues fills it.
    SlotButton()
    {
        setMinimumSize(38, 36);
        setAutoRaise(true);
        _mark = new GlyphIcon(Glyphs::close, 10, themes::colorTextDisable(), this);
        // Clicks pass through the mark to the button beneath, so a tap on the cross counts as a
        // tap on the place.
        _mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        _mark->hide();
    }
    GlyphIcon *mark() const { return _mark; }
    // The feature's glyph (0: a free place, which shows a faded "add" glyph). Kept as the property
    // "glyph", which is what the button draws.
    void setGlyph(uint glyph)
    {
        // A dynamic property does not repaint the button by itself, hence the explicit update.
        setProperty("glyph", glyph);
        update();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QToolButton::resizeEvent(event);
        // Keeps the mark one pixel from the top and right edges at any width: a mark 12 wide on a
        // button 38 wide goes to x 25.
        _mark->move(width() - _mark->width() - 1, 1);
    }
    void paintEvent(QPaintEvent *event) override
    {
        // The base class draws first, so its hover and pressed frame lies under the glyph.
        QToolButton::paintEvent(event);
        const uint glyph = property("glyph").toUInt();
        QPainter painter(this);
        if (glyph)
            FeatureIcon::paint(painter, rect(), glyph, themes::colorIconActivate());
        else
            FeatureIcon::paint(painter, rect(), Glyphs::add, themes::colorTextDisable());
    }

private:
    GlyphIcon *_mark;
};

} // namespace

WorkspaceSettingPage::WorkspaceSettingPage(QWidget *parent)
    : StateOf<WorkspaceSettingPageVm>(parent)
{
    markAsPage();
}

WorkspaceSettingPage::~WorkspaceSettingPage()
{
    // Called here, while this class's members and overrides still exist; in a base destructor
    // virtual calls would no longer reach them.
    disposeState();
}

QCoro::Task<> WorkspaceSettingPage::goTo()
{
    auto routing = Routes::routeTo(route, {}, false);
    co_await std::move(routing);
}

BaseViewModel *WorkspaceSettingPage::createVM()
{
    WriteFeatures::buildWriteFeature();
    return new WorkspaceSettingPageVm;
}

void WorkspaceSettingPage::initState()
{
    auto *outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    _panel = new QWidget;
    _panel->setObjectName(QStringLiteral("WorkspacePanel"));
    _panel->setAttribute(Qt::WA_StyledBackground);
    _panel->setFixedSize(panelWidth, panelHeight);
    // The object name in the selector keeps the background and the rounded corners from spreading
    // to the panel's children.
    ThemedText::followSheet(_panel, [] {
        return QStringLiteral("#WorkspacePanel { background: %1; border-radius: 6px; }")
            .arg(themes::colorDialogBackground().name(QColor::HexArgb));
    });
    outer->addWidget(_panel, 0, Qt::AlignCenter);

    auto *column = new QVBoxLayout(_panel);
    // The right margin is just 8 so that the close button sits near the corner. The bars, the
    // picker and the bottom buttons add 28 of their own, which makes 36 as on the left.
    column->setContentsMargins(36, 8, 8, 24);
    column->setSpacing(12);
    column->addWidget(new CloseBtn([this] { vm()->back(); }), 0, Qt::AlignRight);
    auto *bars = new QHBoxLayout;
    bars->setContentsMargins(0, 0, 28, 0);
    bars->setSpacing(20);
    bars->addWidget(buildBar(DisplayArea::header, QStringLiteral("顶部导航栏右侧 ↗")));
    bars->addWidget(buildBar(DisplayArea::footer, QStringLiteral("底部信息栏右侧 ↘")));
    column->addLayout(bars);
    // The stretch gives the picker the height that the bars and the buttons leave over.
    column->addWidget(buildPicker(), 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 28, 0);
    buttons->addStretch();
    _cancel = new OutlineBtn(QStringLiteral("取消"), true, [this] { vm()->back(); });
    _cancel->setFixedSize(120, 36);
    // The click does not wait for storing: save runs detached and closes the page itself once both
    // bars are written.
    _save = new ModalBtn(QStringLiteral("保存"), true,
        [this] { detachLogged(vm()->save(), QStringLiteral("WorkspaceSettingPageVm.save")); });
    _save->setFixedSize(120, 36);
    buttons->addWidget(_cancel);
    buttons->addWidget(_save);
    column->addLayout(buttons);

    connect(vm(), &WorkspaceSettingPageVm::refreshed, this, [this] { showValues(); });
    // Fills the new widgets by hand, since a refreshed signal sent before the connection above
    // would not have reached them.
    showValues();
    // The marks take the theme's colours anew at a switch, while the page is in use.
    connect(ThemeProvider::instance(), &ThemeProvider::themeChanged, this, [this] {
        if (isMounted())
            showValues();
    });
}

// Builds one card with its row of places and the caption beneath. Each button is also entered in
// the member lists, through which showValues and slotButton reach it later.
QWidget *WorkspaceSettingPage::buildBar(DisplayArea area, const QString &caption)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("BarCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setFixedHeight(48);
    ThemedText::followSheet(card, [] {
        return QStringLiteral("#BarCard { background: %1; border: 1px solid %2; border-radius: 4px; }")
            .arg(themes::colorBackground().name(QColor::HexArgb), themes::colorDivider().name());
    });
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(4, 0, area == DisplayArea::header ? 8 : 12, 0);
    row->setSpacing(0);
    // Pushes the places to the right end of the card, where they stand in the real bars.
    row->addStretch();
    const int count = area == DisplayArea::header ? WorkspaceSettingPageVm::headerSlots
                                                  : WorkspaceSettingPageVm::footerSlots;
    // A reference to the member list, not a copy. Buttons are appended in order, so the position
    // in the list equals the place number sent to tapSlot.
    QList<QToolButton *> &places = area == DisplayArea::header ? _headerSlots : _footerSlots;
    for (int i = 0; i < count; ++i) {
        auto *place = new SlotButton;
        // The returned message is dropped because tapSlot has already shown it.
        connect(place, &QToolButton::clicked, this, [this, area, i] { vm()->tapSlot(area, i); });
        row->addWidget(place);
        places.append(place);
        // The mark is stored under its button, which lets showValues and slotMark find it without
        // a cast.
        _marks.insert(place, place->mark());
    }
    if (area == DisplayArea::header) {
        // The fixed settings button that ends the writing page's top bar.
        auto *settings = new GlyphIcon(Glyphs::settings, FeatureIcon::size, QColor());
        // The colour is worked out on request, not fixed here, so it can follow the theme.
        // Multiplying keeps a transparency the theme colour already has: an alpha of 0.5 becomes
        // 0.15.
        settings->setColorSource([] {
            QColor faded = themes::colorIconActivate();
            faded.setAlphaF(faded.alphaF() * 0.3);
            return faded;
        });
        auto *settingsBox = new QWidget;
        settingsBox->setFixedWidth(40);
        auto *centre = new QHBoxLayout(settingsBox);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(settings, 0, Qt::AlignCenter);
        row->addWidget(settingsBox);
    }
    column->addWidget(card);
    auto *label = new QLabel(caption);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return holder;
}

// Makes one scrollable tab for each category of the registry and enters the cells in _features by
// feature id. Texts, check marks and the checked state are left to showValues.
QWidget *WorkspaceSettingPage::buildPicker()
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 28, 0);
    _tabs = new QTabWidget;
    auto *hint = new QLabel(QStringLiteral("* 选中功能后点击对应位置即可添加/替换功能"));
    _tabs->setCornerWidget(hint, Qt::TopRightCorner);
    for (const WriteFeatureCategory &category : WriteFeatureRegistry::categories()) {
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto *grid = new QWidget;
        auto *cells = new QGridLayout(grid);
        cells->setVerticalSpacing(24);
        // Cells fill the grid row by row: index 7 lands in row 2, column 1.
        for (qsizetype i = 0; i < category.features.size(); ++i) {
            const WriteFeaturePtr feature = category.features[i];
            auto *cell = new QToolButton;
            // Qt flips the check on a click before the handler runs. showValues then sets it again
            // from the model's pick, so the model decides which cell stays checked.
            cell->setCheckable(true);
            cell->setAutoRaise(true);
            cell->setMinimumHeight(45);
            cell->setToolTip(feature->description);
            // The icon in the colour of the cell's text.
            cell->setIcon(GlyphIcon::icon(feature->glyph, [cell = QPointer<QToolButton>(cell)] {
                return cell ? cell->palette().color(QPalette::ButtonText) : themes::colorIconActivate();
            }));
            cell->setIconSize(QSize(FeatureIcon::size, FeatureIcon::size));
            cell->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // The check mark of a feature placed in a bar, at the cell's top left.
            auto *placed = new GlyphIcon(Glyphs::check, 12, QColor(), cell);
            // showValues looks the mark up by this name, so the two strings have to change
            // together.
            placed->setObjectName(QStringLiteral("PlacedMark"));
            placed->setColorSource([] { return themes::colorIconSelect(); });
            placed->setAttribute(Qt::WA_TransparentForMouseEvents);
            placed->move(2, 2);
            placed->hide();
            // The feature pointer is captured by value, since the loop variable is gone when the
            // click comes.
            connect(cell, &QToolButton::clicked, this, [this, feature] { vm()->select(feature); });
            // Three to a row: a fourth column of the longer descriptions is wider than the panel.
            cells->addWidget(cell, int(i / 3), int(i % 3));
            _features.insert(feature->id, cell);
        }
        scroll->setWidget(grid);
        _tabs->addTab(scroll, category.name);
    }
    column->addWidget(_tabs);
    return holder;
}

// Brings all buttons in line with the view model. It keeps no state of its own and can be run
// again at any time, as the refreshed signal and a theme switch do.
void WorkspaceSettingPage::showValues()
{
    // Before initState has made the panel there are no buttons to fill.
    if (!_panel)
        return;
    WorkspaceSettingPageVm *model = vm();
    const bool replacing = model->selected() != nullptr;
    for (const DisplayArea area : {DisplayArea::header, DisplayArea::footer}) {
        const QMap<int, WriteFeaturePtr> &places = model->slotsOf(area);
        const QList<QToolButton *> &buttons = area == DisplayArea::header ? _headerSlots : _footerSlots;
        // Walks the buttons and not the map: places that lost their feature are reset, and entries
        // numbered below 0 are passed over.
        for (int i = 0; i < buttons.size(); ++i) {
            const auto it = places.constFind(i);
            const bool filled = it != places.constEnd();
            // The lists are typed as plain tool buttons, but buildBar appends nothing other than
            // SlotButton objects, which makes the cast valid. Glyph 0 stands for a free place.
            static_cast<SlotButton *>(buttons[i])->setGlyph(filled ? (*it)->glyph : 0);
            buttons[i]->setToolTip(filled ? (*it)->name : QString());
            buttons[i]->setAccessibleName(filled ? (*it)->name : QString());
            GlyphIcon *mark = _marks.value(buttons[i]);
            mark->setGlyph(replacing ? Glyphs::replace : Glyphs::close);
            mark->setColor(replacing ? themes::colorWarn() : themes::colorTextDisable());
            mark->setVisible(filled);
        }
    }
    for (auto it = _features.constBegin(); it != _features.constEnd(); ++it) {
        // Looked up again by id; a cell whose feature the registry does not return keeps its
        // present text and marks.
        const WriteFeaturePtr feature = WriteFeatureRegistry::feature(it.key());
        if (!feature)
            continue;
        it.value()->setText(feature->name + QLatin1Char('\n') + feature->description);
        it.value()
            ->findChild<GlyphIcon *>(QStringLiteral("PlacedMark"))
            ->setVisible(model->isPlaced(feature->id));
        // Compared by id, the same test that select uses to recognise the picked feature.
        it.value()->setChecked(model->selected() && model->selected()->id == feature->id);
    }
}

QToolButton *WorkspaceSettingPage::slotButton(DisplayArea area, int index) const
{
    const QList<QToolButton *> &buttons = area == DisplayArea::header ? _headerSlots : _footerSlots;
    // An index outside the list, such as 7 for the header, gives a null pointer instead of
    // failing.
    return buttons.value(index);
}

GlyphIcon *WorkspaceSettingPage::slotMark(DisplayArea area, int index) const
{
    // A null button has no entry in the map, so a bad index gives a null mark as well.
    return _marks.value(slotButton(area, index));
}

QToolButton *WorkspaceSettingPage::featureButton(const QString &id) const
{
    // Null for an id that has no cell in the picker.
    return _features.value(id);
}

void WorkspaceSettingPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black at 51 of 255, a fifth opaque, dims whatever lies under the page.
    painter.fillRect(rect(), QColor(0, 0, 0, 51));
}
