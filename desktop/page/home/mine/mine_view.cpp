/*
 * Builds the two-pane settings tab and keeps it in step with its view model. initState lays out
 * the left column once and ties taps to view-model methods; rebuild copies the model's state into
 * the labels, card and rows, then lets showPanel swap the right-hand panel. applyTheme colours the
 * same widgets, finding the divider lines by object name. Show and hide events and setTabVisible
 * meet in updateVisible, which passes the page's visibility to the model and schedules a cache
 * count when the tab comes into view.
 */
#include "desktop/page/home/mine/mine_view.h"

#include "desktop/page/home/user/about_us_view.h"
#include "desktop/page/home/user/account_bind_page.h"
#include "desktop/page/home/user/user_info_view.h"
#include "desktop/page/rooming/write_room_rescue_dialog.h"
#include "desktop/page/setting/theme_style_view.h"
#include "tool/event/page_visible_notifier.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/button/toggles.h"
#include "widget/dialog/mobile_prompts.h"
#include "widget/display/app_image.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A panel whose page is not part of this build yet: its title in the middle of the pane.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    // The line is drawn by its background fill alone, so its colour is the palette's Window role,
    // which applyTheme sets.
    line->setAutoFillBackground(true);
    line->setObjectName(QStringLiteral("mineDivider"));
    return line;
}

// Changes copies of the label's own font and palette, so the family and the other colour roles
// stay as they were. The size is in points, and leaving out `bold` turns bold off.
void colorLabel(QLabel *label, const QColor &color, qreal size, bool bold = false)
{
    QFont font = label->font();
    font.setPointSizeF(size);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

// The cloud card's bar, 8 high: the used part in the primary colour, in the error colour once full.
class MineView::CloudBar : public QWidget
{
public:
    explicit CloudBar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(8);
    }
    // The ratio is kept unclamped, so color() and ratio() still see a value above 1; only the
    // painting limits it.
    void setRatio(double ratio)
    {
        _ratio = ratio;
        update();
    }
    double ratio() const { return _ratio; }
    // Exactly full already counts as full: 1.0 gives the error colour, 0.99 the primary one.
    QColor color() const { return _ratio >= 1 ? themes::colorError() : themes::colorPrimary(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(track, themes::colorDivider());
        // On a bar 300 wide a ratio of 0.25 fills 75 pixels, while 1.2 is cut to 1.0 and fills all
        // 300 in the error colour.
        const double shown = qBound(0.0, _ratio, 1.0);
        if (shown <= 0)
            return;
        QPainterPath used;
        used.addRoundedRect(QRectF(0, 0, width() * shown, height()), 4, 4);
        painter.fillPath(used, color());
    }

private:
    double _ratio = 0;
};

MineView::MineView(std::function<MineViewVm *()> makeVm, QWidget *parent)
    : StateOf<MineViewVm>(parent)
    , _makeVm(std::move(makeVm))
{ }

MineView::~MineView()
{
    // Runs while the MineView part still exists; from a base-class destructor, virtual calls would
    // no longer reach this class's overrides.
    disposeState();
}

BaseViewModel *MineView::createVM()
{
    // Without a factory the view model is made with its default arguments and so picks the
    // program's own sync manager and scheduler.
    return _makeVm ? _makeVm() : new MineViewVm;
}

// Returns a widget without a parent, so the caller has to take ownership, as showPanel does. The
// pages with a case return from the switch; the empty view leaves it and gets the picture built
// below.
QWidget *MineView::buildPanel(MineRightView view)
{
    switch (view) {
    case MineRightView::themeModel: {
        auto *page = new ThemeStyleView;
        page->start();
        return page;
    }
    // Every time the pane opens its page gets a new state.
    case MineRightView::userInfo: {
        auto *page = new UserInfoView;
        page->start();
        return page;
    }
    case MineRightView::accountBind:
        return new AccountRoute;
    case MineRightView::aboutUs: {
        auto *page = new AboutUsView;
        page->start();
        return page;
    }
    case MineRightView::empty:
        break;
    }
    auto *empty = new QWidget;
    auto *column = new QVBoxLayout(empty);
    AppImage::Box box;
    box.width = 260;
    box.height = 320;
    box.fit = Qt::KeepAspectRatio;
    auto *picture = AppImage::themedAsset(QStringLiteral("logo_empty"), box, empty);
    picture->setObjectName(QStringLiteral("logoEmpty"));
    picture->setFixedSize(260, 320);
    // The equal stretches above and below keep the picture in the vertical middle of the pane.
    column->addStretch();
    column->addWidget(picture, 0, Qt::AlignCenter);
    column->addStretch();
    return empty;
}

void MineView::initState()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setFixedWidth(columnWidth);
    // The content widget follows the viewport's size, so the rows fill the column's width and the
    // stretch at its end can take up the spare height.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *left = new QWidget(scroll);
    scroll->setWidget(left);
    row->addWidget(scroll);
    auto *upright = new QFrame(this);
    upright->setFixedWidth(1);
    upright->setAutoFillBackground(true);
    // applyTheme looks this name up to colour the upright line together with the horizontal ones
    // from divider().
    upright->setObjectName(QStringLiteral("mineDivider"));
    row->addWidget(upright);
    _pane = new QWidget(this);
    auto *paneLayout = new QVBoxLayout(_pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the pane all the width that the fixed column and the 1-pixel line leave
    // over.
    row->addWidget(_pane, 1);

    auto *column = new QVBoxLayout(left);
    // Under the window caption.
    column->setContentsMargins(16, 52, 16, 16);
    column->setSpacing(8);

    // The account header: stand-alone mode, or an account whose login ended.
    _header = new StableBtn(left);
    _header->setGuarded(false);
    _header->setOnPressed([this] { vm()->routerUserInfoPage(); });
    auto *headerColumn = new QVBoxLayout(_header);
    headerColumn->setContentsMargins(8, 12, 8, 12);
    _headerTitle = new QLabel(_header);
    // The title can hold the account's name, which must appear as typed even when it looks like
    // markup.
    _headerTitle->setTextFormat(Qt::PlainText);
    _headerSubtitle = new QLabel(_header);
    _headerSubtitle->setTextFormat(Qt::PlainText);
    // Both buttons exist all the time and rebuild shows one of them. They run the same action as a
    // tap on the header, which leads to the sign-in while no account is signed in.
    _signIn = new OutlineBtn(
        QStringLiteral("登录&注册"), true, [this] { vm()->routerUserInfoPage(); }, _header);
    _signInAgain = new OutlineBtn(
        QStringLiteral("重新登录"), true, [this] { vm()->routerUserInfoPage(); }, _header);
    for (OutlineBtn *button : {_signIn, _signInAgain})
        button->setFixedSize(96, 32);
    headerColumn->addWidget(_headerTitle);
    headerColumn->addWidget(_headerSubtitle);
    headerColumn->addWidget(_signIn, 0, Qt::AlignLeft);
    headerColumn->addWidget(_signInAgain, 0, Qt::AlignLeft);
    column->addWidget(_header);

    // The cloud-space card of a signed-in account.
    _card = new StableBtn(left);
    _card->setGuarded(false);
    _card->setFeedbackRadius(8);
    _card->setOnPressed([this] { vm()->routerSyncCloudPage(); });
    auto *cardColumn = new QVBoxLayout(_card);
    cardColumn->setContentsMargins(16, 12, 16, 12);
    cardColumn->setSpacing(8);
    _cloudText = new QLabel(_card);
    _cloudBar = new CloudBar(_card);
    auto *cardFoot = new QHBoxLayout;
    auto *upgrade = new QLabel(QStringLiteral("升级会员，拓展空间"), _card);
    auto *look = new QLabel(QStringLiteral("查看同步空间 >"), _card);
    // Kept in a list only so that applyTheme can colour them again.
    _cardLabels << upgrade << look;
    cardFoot->addWidget(upgrade);
    cardFoot->addStretch();
    cardFoot->addWidget(look);
    cardColumn->addWidget(_cloudText);
    cardColumn->addWidget(_cloudBar);
    cardColumn->addLayout(cardFoot);
    column->addWidget(_card);
    column->addWidget(divider(left));

    // Each label is paired with the view-model method its tap runs. The label is also the key by
    // which rebuild and row() find a row, so a text changed here has to change there too.
    const struct
    {
        QString label;
        void (MineViewVm::*action)();
    } rows[] = {
        {QStringLiteral("个人资料"), &MineViewVm::routerUserInfoPage},
        {QStringLiteral("会员中心"), &MineViewVm::gotoVipPage},
        {QStringLiteral("账号与安全"), &MineViewVm::routerAccountBindPage},
        {QStringLiteral("个性化设置"), &MineViewVm::routerNightModelPage},
        {QStringLiteral("解救好友"), &MineViewVm::routerWriteRoomRescueDialog},
    };
    for (const auto &entry : rows) {
        // The action is copied into the lambda because the table is a local that ends with
        // initState. The row gets its parent from the layout when it is added to the column.
        auto *made
            = new TextMore(entry.label, QString(), [this, action = entry.action] { (vm()->*action)(); });
        _rows << made;
        column->addWidget(made);
    }
    column->addSpacing(8);
    column->addWidget(divider(left));
    column->addSpacing(8);
    // rebuild recognises this row by its label and writes the cache size into it as its value.
    auto *clear = new TextMore(QStringLiteral("清除缓存"), QString(),
        [this] { detachLogged(vm()->clearCache(), QStringLiteral("MineViewVm.clearCache")); });
    clear->setObjectName(QStringLiteral("cacheRow"));
    auto *update = new TextMore(QStringLiteral("检查更新"), QString(),
        [this] { detachLogged(vm()->checkUpdate(), QStringLiteral("MineViewVm.checkUpdate")); });
    auto *about = new TextMore(QStringLiteral("关于墨岚"), QString(), [this] { vm()->routerAboutUsPage(); });
    _rows << clear << update << about;
    column->addWidget(clear);
    column->addWidget(update);
    column->addWidget(about);
    column->addStretch();

    // The view model holds no widgets and only signals these requests. With `this` as context the
    // connections end with the view.
    connect(vm(), &MineViewVm::vipUpgradeRequested, this,
        [] { detachLogged(MobilePrompts::showVipUpgrade(), QStringLiteral("showVipUpgrade")); });
    connect(vm(), &MineViewVm::writeRoomRescueRequested, this, [] {
        auto *dialog = new WriteRoomRescueDialog;
        dialog->open();
    });
    rebuild();
    // Read from the widget itself, since no show or hide event need have come yet; the flag's
    // initial false would report a tab that is not on screen as visible.
    _covered = !isVisible();
    updateVisible();
}

void MineView::showPanel(MineRightView view)
{
    // _panelView starts as empty, so the flag is needed to tell "nothing built yet" from "the
    // empty panel is showing". Without it a first call with empty would return here and leave the
    // pane blank.
    if (_panelShown && view == _panelView)
        return;
    _panelShown = true;
    _panelView = view;
    // The old panel goes on the next turn: the tap that changed the pane may be running in it.
    if (_panel) {
        // Hidden at once because deleteLater keeps the widget in the layout until the event loop
        // deletes it; a hidden widget takes no room beside the new panel.
        _panel->hide();
        _panel->deleteLater();
    }
    _panel = buildPanel(view);
    _panel->setParent(_pane);
    _pane->layout()->addWidget(_panel);
    // setParent leaves a widget hidden, so the panel is shown explicitly.
    _panel->show();
}

void MineView::rebuild()
{
    BaseState::rebuild();
    // _header stands for all the widgets: while it is null, initState has not built them.
    if (!_header || !isStarted())
        return;
    MineViewVm *model = vm();
    const bool alone = model->isAlone();
    // Exact opposite of the condition for the card below, so one of the two shows at a time: the
    // header in stand-alone mode or after a login ended, the card for a signed-in account.
    _header->setVisible(alone || !model->isLogged());
    _headerTitle->setText(alone ? QStringLiteral("单机模式·未登录") : model->userName());
    _headerSubtitle->setText(
        alone ? QStringLiteral("未登录状态下可单机创作") : QStringLiteral("当前设备已离线，无法云同步"));
    _signIn->setVisible(alone);
    _signInAgain->setVisible(!alone);
    _card->setVisible(model->isUserLogged());
    _cloudText->setText(model->cloudSizeText());
    _cloudBar->setRatio(model->cloudSizeRatio());
    for (TextMore *made : std::as_const(_rows)) {
        if (made->label() == QStringLiteral("会员中心")) {
            made->setVisible(model->isLogged());
            made->setValue(model->vipType().label());
        } else if (made->label() == QStringLiteral("清除缓存")) {
            made->setValue(model->cacheSizeText());
        }
    }
    // Safe to reach on each rebuild: showPanel returns early for an unchanged view, so an open
    // page keeps its state.
    showPanel(model->rightView());
}

void MineView::applyTheme()
{
    // The theme may be applied before initState has made the widgets; there is nothing to colour
    // then.
    if (!_header)
        return;
    colorLabel(_headerTitle, themes::colorText(), 16, true);
    colorLabel(_headerSubtitle, themes::colorTextDisable(), 12);
    colorLabel(_cloudText, themes::colorText(), 20, true);
    _card->setFillColor(themes::colorDialogBackground());
    for (QLabel *label : std::as_const(_cardLabels))
        colorLabel(label, themes::colorTextDisable(), 12);
    for (QFrame *line : findChildren<QFrame *>(QStringLiteral("mineDivider"))) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, themes::colorDivider());
        line->setPalette(palette);
    }
    // The bar reads the theme's colours while painting, so a repaint is enough.
    _cloudBar->update();
}

QString MineView::headerTitle() const
{
    return _headerTitle->text();
}

QString MineView::headerSubtitle() const
{
    return _headerSubtitle->text();
}

OutlineBtn *MineView::headerButton() const
{
    // isHidden tells whether the button itself was hidden by rebuild; isVisible would also be
    // false whenever the header or the window is not on screen.
    return _signIn->isHidden() ? _signInAgain : _signIn;
}

QString MineView::cloudText() const
{
    return _cloudText->text();
}

double MineView::cloudBarRatio() const
{
    return _cloudBar->ratio();
}

QColor MineView::cloudBarColor() const
{
    return _cloudBar->color();
}

// A hidden row counts as absent, so asking for the membership row while not logged in gives
// nullptr, and callers have to check for it.
TextMore *MineView::row(const QString &label) const
{
    for (TextMore *made : _rows) {
        if (made->label() == label && !made->isHidden())
            return made;
    }
    return nullptr;
}

// Labels in the order of the column: eight while logged in, seven otherwise, as rebuild then hides
// the membership row.
QStringList MineView::rowLabels() const
{
    QStringList labels;
    for (TextMore *made : _rows) {
        if (!made->isHidden())
            labels << made->label();
    }
    return labels;
}

void MineView::setTabVisible(bool visible)
{
    // Stored before updateVisible checks for the start, so a value set early is still used when
    // initState calls updateVisible.
    _tabVisible = visible;
    updateVisible();
}

void MineView::showEvent(QShowEvent *event)
{
    StateOf<MineViewVm>::showEvent(event);
    _covered = false;
    updateVisible();
}

void MineView::hideEvent(QHideEvent *event)
{
    StateOf<MineViewVm>::hideEvent(event);
    // A minimised window is not a covered page.
    if (event->spontaneous())
        return;
    _covered = true;
    updateVisible();
}

// The page counts as visible only when the tab is selected and the widget is not hidden.
// Refreshing needs a change from not visible to visible, so two setTabVisible(true) calls in a row
// count the cache once.
void MineView::updateVisible()
{
    if (!isStarted())
        return;
    const bool visible = _tabVisible && !_covered;
    vm()->pageVisible().setValue(visible);
    // Each showing counts the cache again, after the frame that shows the tab.
    if (visible && !_reportedVisible) {
        QPointer<MineView> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->vm()->refresh();
        });
    }
    // Stored after the comparison above; set earlier, it would hide the change that triggers the
    // refresh.
    _reportedVisible = visible;
}
