/*
 * Builds the race tab once and then redraws it from its view model. The constructor lays out the
 * strip, two nested stacks and the side panel; initState connects the signals, draws the current
 * state and asks for the first status check. After that each changed signal runs refresh, which
 * picks the outer page: the status view while there is no status or a reason to show, the inner
 * stack once the status text is empty. The inner pages are made at the first usable status and
 * kept, and adaptPage switches between them as the room comes and goes.
 */
#include "desktop/page/race/hall/spelling_home_view.h"

#include "desktop/page/home/user/stone_shop_dialog.h"
#include "desktop/page/race/common/spelling_card.h"
#include "desktop/page/race/common/spelling_outline.h"
#include "desktop/page/race/hall/hall_parts.h"
#include "desktop/page/race/hall/spelling_create_dialog.h"
#include "desktop/page/race/hall/spelling_half_join_dialog.h"
#include "desktop/page/race/hall/spelling_hall_view.h"
#include "desktop/page/race/hall/spelling_history_dialog.h"
#include "desktop/page/race/hall/spelling_in_room_view.h"
#include "desktop/page/race/hall/spelling_password_dialog.h"
#include "desktop/page/race/hall/spelling_rule_dialog.h"
#include "desktop/page/race/hall/spelling_search_dialog.h"
#include "desktop/page/race/hall/spelling_setting_dialog.h"
#include "module/account/master.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/display/marquee_label.h"
#include "widget/display/themed_text.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A label that reports presses (the balance block).
class PressLabel : public QLabel
{
public:
    explicit PressLabel(std::function<void()> onPress)
        : _onPress(std::move(onPress))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on the release and only inside the label, so a press dragged off it before letting
        // go does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onPress();
    }

private:
    // Called without a check, so it must hold a function: an empty one would throw
    // std::bad_function_call.
    std::function<void()> _onPress;
};

// The one-time notice; whatever closes it, it is not shown again.
QCoro::Task<> askNotice(ConfirmDialog *confirm, TextDialog dialog, QPointer<SpellingHomeViewVm> vm)
{
    // The coroutine's parameters live in its frame, which is why the dialog's texts come by value:
    // the signal's reference may be gone when the await returns.
    auto showing = confirm->showSafe();
    const bool confirmed = co_await std::move(showing);
    // The vm may have been deleted while the notice was open; the answer is then dropped.
    if (vm)
        vm->textDialogClosed(dialog, confirmed);
}

} // namespace

SpellingHomeView::SpellingHomeView(QWidget *parent)
    : StateOf<SpellingHomeViewVm>(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 44, 16, 16);
    row->setSpacing(16);
    auto *left = new QVBoxLayout;
    auto *stripContent = new QWidget;
    auto *strip = new QHBoxLayout(stripContent);
    strip->setContentsMargins(12, 0, 12, 0);
    _marquee = new SpellingCard(stripContent, std::nullopt, 44);
    auto *notice = GlyphIcon::following(Glyphs::notice, 16, [] { return themes::colorPrimary(); });
    notice->setObjectName(QStringLiteral("MarqueeNotice"));
    strip->addWidget(notice);
    _marqueeText = new MarqueeLabel;
    // The text is read from the vm at the click, so the prompt shows the announcement of that
    // moment, not the one the strip was made with.
    connect(_marqueeText, &MarqueeLabel::clicked, this, [this] {
        auto *prompt
            = new PromptDialog({QStringLiteral("拼字公告"), vm()->marquee()}, QStringLiteral("知道了"));
        prompt->open();
    });
    strip->addWidget(_marqueeText, 1);
    // The strip and its divider stay hidden until refresh finds an announcement.
    _marquee->setVisible(false);
    left->addWidget(_marquee);
    _marqueeDivider = ThemedText::divider();
    _marqueeDivider->setVisible(false);
    left->addWidget(_marqueeDivider);

    // The outer stack chooses between the status view and _pages; _pages, empty for now, later
    // chooses between the room card and the hall. refresh and shownPage rely on this nesting.
    _center = new QStackedWidget;
    _status = new HallEmptyView;
    _status->showLoading();
    _center->addWidget(_status);
    _pages = new QStackedWidget;
    _center->addWidget(_pages);
    left->addWidget(_center, 1);
    row->addLayout(left, 1);

    // buildMain also sets _balance, which refresh writes to without a null check, so the panel has
    // to be built before initState runs.
    _side = buildMain();
    _side->setVisible(false);
    row->addWidget(_side);
}

SpellingHomeView::~SpellingHomeView()
{
    // Done here and not left to a base destructor: by then this class's members are destroyed and
    // virtual calls no longer reach its overrides.
    disposeState();
}

void SpellingHomeView::initState()
{
    connect(vm(), &SpellingHomeViewVm::changed, this, &SpellingHomeView::refresh);
    connect(vm(), &SpellingHomeViewVm::hasRoomChanged, this, &SpellingHomeView::adaptPage);
    connect(vm(), &SpellingHomeViewVm::textDialogRequested, this, &SpellingHomeView::showTextDialog);
    connect(vm(), &SpellingHomeViewVm::passwordDialogRequested, this,
        [](EntryType entryType, const SpellingRoomDto &room) {
            (new SpellingPasswordDialog(entryType, room))->open();
        });
    connect(vm(), &SpellingHomeViewVm::halfJoinDialogRequested, this,
        [](EntryType entryType, const SpellingRoomDto &room) {
            (new SpellingHalfJoinDialog(entryType, room))->open();
        });
    // The signals report only later changes, so the state the vm already has is drawn once by
    // hand.
    refresh();
    // The first status check, as each later showing of the tab does.
    setTabVisible(_tabVisible);
}

void SpellingHomeView::setTabVisible(bool visible)
{
    // std::exchange gives the old flag while storing the new one, so shown is true only on a
    // change from hidden to visible: false then true gives true, true twice gives false. With
    // visible false the && skips the exchange, and the next line does the storing.
    const bool shown = visible && !std::exchange(_tabVisible, visible);
    _tabVisible = visible;
    // Before the start only the flag is kept; initState passes it in again.
    if (!isStarted() || !visible)
        return;
    // Shown again after being hidden, or the first time: after the frame, the status check.
    if (shown || !vm()->statusText()) {
        // _tabVisible starts as true, so the call from initState is no change from hidden; it gets
        // here because there is no status text yet.
        QPointer<SpellingHomeView> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                detachLogged(
                    self->vm()->handleMasterStatus(), QStringLiteral("SpellingHomeView.handleMasterStatus"));
        });
        // A hall already in front is told here, since adaptPage tells it only when the page
        // changes, and coming back to the tab does not change the page by itself.
        if (_hall && _pages->currentWidget() == _hall)
            _hall->becameVisible();
    }
}

QLabel *SpellingHomeView::statusLabel() const
{
    return _status->label();
}

int SpellingHomeView::shownPage() const
{
    // The inner stack keeps its current page while the status view covers it, so the outer stack
    // is asked first; otherwise an unusable race would still report 0 or 1.
    if (_center->currentWidget() != _pages || !_pages->currentWidget())
        return -1;
    return _pages->currentWidget() == _inRoom ? SpellingHomeViewVm::inRoomPage : SpellingHomeViewVm::hallPage;
}

QPushButton *SpellingHomeView::menu(const QString &text) const
{
    // Compares the whole text; the entries are in the order they were made, so the first of two
    // equal texts would win.
    for (QPushButton *button : _menus) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

void SpellingHomeView::refresh()
{
    // The status has three cases: no value means still loading, an empty text means usable, and
    // any other text is the reason to show.
    const auto &status = vm()->statusText();
    const QString marquee = vm()->marquee();
    _marquee->setVisible(!marquee.isEmpty());
    _marqueeDivider->setVisible(!marquee.isEmpty());
    _marqueeText->setText(marquee);
    // Read from the account at each refresh, so a changed balance appears with the vm's next
    // changed signal.
    _balance->setText(QString::number(Master::ling()));
    const bool usable = status && status->isEmpty();
    _side->setVisible(usable);
    if (!status) {
        _status->showLoading();
        _center->setCurrentWidget(_status);
    } else if (!usable) {
        _status->showText(*status);
        _center->setCurrentWidget(_status);
    } else {
        // The pages must exist before the inner stack comes to the front; adaptPage then puts the
        // right one on top.
        buildPages();
        _center->setCurrentWidget(_pages);
        adaptPage();
    }
}

void SpellingHomeView::buildPages()
{
    // _hall stands for both pages, as they are made together. Without this return each refresh
    // would add another pair and start another hall.
    if (_hall)
        return;
    _inRoom = new SpellingInRoomView(vm());
    // A QStackedWidget makes the first widget added its current one, so the room card is in front
    // unless the hall is chosen below.
    _pages->addWidget(_inRoom);
    _hall = new SpellingHallView;
    _pages->addWidget(_hall);
    // The hall's start asks for page 1; showing it first does not ask again.
    if (vm()->currentPage() == SpellingHomeViewVm::hallPage)
        _pages->setCurrentWidget(_hall);
    // Started even when the room card is in front, so the hall is ready when the room is left;
    // adaptPage then calls becameVisible.
    _hall->start();
}

void SpellingHomeView::adaptPage()
{
    // Rebuilt before the page check below, since the room's data can change while the card stays
    // in front.
    if (_inRoom)
        _inRoom->rebuild();
    if (!_hall)
        return;
    // The cast gives both arms of the conditional one type. Any page other than inRoomPage falls
    // to the hall.
    QWidget *page
        = vm()->currentPage() == SpellingHomeViewVm::inRoomPage ? static_cast<QWidget *>(_inRoom) : _hall;
    // Without this return every refresh with the hall in front would call becameVisible again.
    if (_pages->currentWidget() == page)
        return;
    _pages->setCurrentWidget(page);
    if (page == _hall)
        _hall->becameVisible();
}

QWidget *SpellingHomeView::buildMain()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 12, 8, 12);
    column->setSpacing(8);
    // Has no captures and is copied into both labels, so the balance and the recharge text open
    // the same shop.
    const auto openShop
        = [] { detachLogged(StoneShopDialog::showShop(), QStringLiteral("SpellingHomeView.shop")); };
    auto *stone = HallParts::picture(QStringLiteral("pic_pc_spelling_lingshi"), 48, 48);
    stone->setObjectName(QStringLiteral("BalanceStone"));
    column->addWidget(stone, 0, Qt::AlignHCenter);
    auto *title
        = ThemedText::wrapping(ThemedText::text(QStringLiteral("灵石余额"), 12, themes::colorTextDisable));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    _balance = new PressLabel(openShop);
    QFont font = _balance->font();
    font.setPointSizeF(15);
    font.setBold(true);
    _balance->setFont(font);
    _balance->setAlignment(Qt::AlignCenter);
    column->addWidget(_balance);
    auto *recharge = new PressLabel(openShop);
    recharge->setText(QStringLiteral("点击充值"));
    auto *rechargeRow = new QHBoxLayout;
    rechargeRow->setSpacing(2);
    rechargeRow->addStretch();
    rechargeRow->addWidget(recharge);
    auto *rechargeIcon
        = GlyphIcon::following(Glyphs::chevronRight, 12, [] { return themes::colorPrimary(); });
    rechargeIcon->setObjectName(QStringLiteral("RechargeIcon"));
    rechargeRow->addWidget(rechargeIcon);
    rechargeRow->addStretch();
    column->addLayout(rechargeRow);
    column->addSpacing(8);
    // addMenu only makes the button and appends it to _menus; the loop below places these entries
    // in the panel.
    addMenu(QStringLiteral("创建房间"), QStringLiteral("btn_pc_spelling_menu_createroom"), true,
        [this] { openWhenNotInRoom([] { (new SpellingCreateDialog)->open(); }); });
    addMenu(QStringLiteral("搜索房间"), QStringLiteral("btn_pc_spelling_menu_searchroom"), true,
        [this] { openWhenNotInRoom([] { (new SpellingSearchDialog)->open(); }); });
    addMenu(QStringLiteral("历史战绩"), QStringLiteral("btn_pc_spelling_menu_history"), false,
        [] { (new SpellingHistoryDialog)->open(); });
    addMenu(QStringLiteral("规则说明"), QStringLiteral("btn_pc_spelling_menu_rule"), false,
        [] { (new SpellingRuleDialog)->open(); });
    addMenu(QStringLiteral("偏好设置"), QStringLiteral("btn_pc_spelling_menu_rule"), false,
        [] { (new SpellingSettingDialog)->open(); });
    // Must run before the refresh entry is made: that one joins _menus too, and would otherwise be
    // placed here as well, above the divider.
    for (QPushButton *button : _menus)
        column->addWidget(button);
    column->addStretch();
    column->addWidget(ThemedText::divider());
    column->addWidget(addMenu(QStringLiteral("刷新列表"), QStringLiteral("btn_pc_spelling_menu_refresh"),
        false, [this] { vm()->clickRefresh(); }));
    SpellingOutline::Options options;
    options.width = 132;
    options.height = 514;
    return new SpellingOutline(content, options);
}

QPushButton *SpellingHomeView::addMenu(
    const QString &text, const QString &icon, bool highlighted, std::function<void()> onTap)
{
    auto *button = new QPushButton(text);
    button->setFixedHeight(36);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(16, 16));
    // Captures by value, because it runs again on theme changes after addMenu has returned.
    const auto style = [button, icon, highlighted] {
        const QColor textColor = highlighted ? QColor(Qt::white) : themes::colorText();
        const QColor fill = highlighted ? themes::colorBtnActivate() : themes::colorBackground2();
        button->setIcon(QIcon(HallParts::icon(icon, 16, textColor, fill)));
        button->setStyleSheet(highlighted
                ? QStringLiteral(
                    "QPushButton{background:%1;color:white;border:none;border-radius:4px;font-size:11px;}")
                      .arg(themes::colorBtnActivate().name())
                : QStringLiteral("QPushButton{background:transparent;color:%1;border:1px solid %2;"
                                 "border-radius:4px;font-size:11px;}")
                      .arg(themes::colorText().name(), themes::colorDivider().name()));
    };
    // themeChanged reports only later changes, so the first look is applied here. The button is
    // also the context of the connection below, which therefore ends with it, before the captured
    // pointer could dangle.
    style();
    // The menu is made once: it takes the colours of a new theme itself.
    connect(ThemeProvider::instance(), &ThemeProvider::themeChanged, button, style);
    connect(button, &QPushButton::clicked, this, std::move(onTap));
    _menus << button;
    return button;
}

void SpellingHomeView::openWhenNotInRoom(const std::function<void()> &open)
{
    // Asked at the click and not when the menu is built, so the entry follows the current room.
    // Only creating and searching go through here; the other entries work inside a room too.
    if (vm()->hasRoom()) {
        Toasts::showInfo(QStringLiteral("您已在拼字房间内"));
        return;
    }
    open();
}

void SpellingHomeView::showTextDialog(const TextDialog &dialog)
{
    StandardDialogOptions buttons;
    buttons.btnCancel = dialog.cancel;
    buttons.btnConfirm = dialog.confirm;
    auto *confirm = new ConfirmDialog({dialog.title, dialog.content}, buttons);
    detachLogged(askNotice(confirm, dialog, vm()), QStringLiteral("SpellingHomeView.showTextDialog"));
}
