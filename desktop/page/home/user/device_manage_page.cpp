/*
 * Lists the devices of an account inside a card that floats over a dimmed window.
 * DeviceManageRoute owns the card and a nested navigator, whose root page is DeviceManagePage.
 * That page builds its frame once in initState(), then asks the view model for the list; `changed`
 * leads to refresh(), which updates the quota line and replaces the rows. A row's menu calls
 * renameDevice() or removeDevice(), which ask the user first and then leave the work to the view
 * model.
 */
#include "device_manage_page.h"

#include "desktop/page/home/bookshelf/shelf_menu.h"
#include "desktop/page/home/login/login_link.h"
#include "desktop/page/home/user/vm/device_routes.h"
#include "exchange_goods_dialog.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "user_page_parts.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/mobile_prompts.h"
#include "widget/dialog/text_input_dialog.h"
#include "widget/display/themed_text.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"
#include "widget/route/local_route.h"
#include "widget/scaffold/box_decoration.h"
#include "widget/scaffold/dialog_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The platform badge: a circle with the platform's glyph and, for a signed-in device, the dot.
class DeviceBadge : public QWidget
{
public:
    // The 24-pixel glyph placed at 12,12 has its centre at 24,24, the centre of the 48-pixel
    // circle that paintEvent() draws. A platform without a glyph leaves a plain circle.
    DeviceBadge(qint64 platform, qint64 status, QWidget *parent = nullptr)
        : QWidget(parent)
        , _status(status)
    {
        setFixedSize(52, 52);
        if (const std::optional<uint> glyph = glyphOf(platform)) {
            auto *icon = new GlyphIcon(*glyph, 24, Qt::white, this);
            icon->setGeometry(12, 12, 24, 24);
        }
    }

    static std::optional<uint> glyphOf(qint64 platform)
    {
        switch (platform) {
        case 1:
            return 59096;
        case 2:
            return 59100;
        case 3:
            return 59095;
        case 4:
            return 59097;
        case 5:
            return 59093;
        case 6:
            return 59099;
        default:
            return std::nullopt;
        }
    }

protected:
    // Status 2 dims the circle and has no dot. Status 0 adds a dot in the primary colour and
    // status 1 one in the disabled colour; any other value gives the active circle alone.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_status == 2 ? themes::colorTextDisable() : themes::colorBtnActivate());
        painter.drawEllipse(QRectF(0, 0, 48, 48));
        if (_status == 0 || _status == 1) {
            painter.setPen(QPen(themes::colorBackground(), 2));
            painter.setBrush(_status == 0 ? themes::colorPrimary() : themes::colorTextDisable());
            // The dot spans 36 to 50, and its 2-pixel outline reaches one pixel further, to 51.
            // That is why the widget is 52 wide although the circle needs 48.
            painter.drawEllipse(QRectF(36, 36, 14, 14));
        }
    }

private:
    qint64 _status;
};

} // namespace

DeviceManagePage::DeviceManagePage(QWidget *parent)
    : StateOf<DeviceManagePageVm>(parent)
{
    markAsPage();
}

DeviceManagePage::~DeviceManagePage()
{
    disposeState();
}

void DeviceManagePage::initState()
{
    using namespace UserPageParts;
    _menu = new ShelfMenu(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 12, 12, 24);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(new CloseBtn([this] { back({}); }));
    column->addLayout(top);

    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 12, 0);
    inner->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(ThemedText::text(QStringLiteral("登录设备管理"), 18, std::nullopt, true));
    auto *info = new QToolButton;
    info->setAutoRaise(true);
    info->setCursor(Qt::PointingHandCursor);
    info->setToolTip(QStringLiteral("登录设备"));
    info->setAccessibleName(QStringLiteral("登录设备"));
    GlyphIcon::onButton(info, Glyphs::information, 16, [] { return themes::colorIconActivate(); });
    connect(info, &QToolButton::clicked, this, [] {
        auto *prompt = new PromptDialog(
            {QStringLiteral("登录设备"),
                QStringLiteral("不同会员等级，可同时登录的设备数不同，后登录的设备会自动顶下之前登录的"
                               "设备，无需调整设备权限")},
            QStringLiteral("知道了"));
        detachLogged(prompt->show(), QStringLiteral("DeviceManagePage.info"));
    });
    titleRow->addWidget(info);
    titleRow->addStretch();
    inner->addLayout(titleRow);
    QLabel *hint = ThemedText::text(
        QStringLiteral("登录过账号的设备都将在此显示，黑色为已登录设备，绿点表示设备当前在线"), 12,
        themes::colorTextDisable);
    hint->setWordWrap(true);
    inner->addWidget(hint);

    auto *quota = new QHBoxLayout;
    _total = ThemedText::text(QString(), 13);
    quota->addWidget(_total);
    quota->addStretch();
    auto *upgrade = new LoginLink(QStringLiteral("升级会员"), [] {
        detachLogged(MobilePrompts::showVipUpgrade(), QStringLiteral("DeviceManagePageVm.showBuyVip"));
    });
    upgrade->setFontSize(12);
    // The members are plain QWidget pointers, so link settings such as the font size are made
    // through the local variable first.
    _upgrade = upgrade;
    quota->addWidget(_upgrade);
    _upgradeDivider = new QWidget;
    _upgradeDivider->setFixedSize(1, 12);
    _upgradeDivider->setStyleSheet(QStringLiteral("background: %1;").arg(themes::colorDivider().name()));
    quota->addWidget(_upgradeDivider);
    QPointer<DeviceManagePageVm> model(vm());
    auto *exchange = new LoginLink(QStringLiteral("灵石兑换"), [model] {
        // The model is a parameter, not a capture, because a coroutine copies its parameters into
        // its frame. Captures would live in this local lambda object, which is gone when the click
        // handler returns while the dialog is still open.
        auto exchanging = [](QPointer<DeviceManagePageVm> model) -> QCoro::Task<> {
            auto showing = ExchangeGoodsDialog::showFor(GoodsType::deviceCount);
            co_await std::move(showing);
            // The result of the dialog is not looked at: the quota is refreshed after a cancelled
            // exchange too, provided the view model still exists.
            if (model)
                model->refreshVip();
        };
        detachLogged(exchanging(model), QStringLiteral("DeviceManagePageVm.showExchangeGoods"));
    });
    exchange->setFontSize(12);
    _exchange = exchange;
    quota->addWidget(_exchange);
    inner->addLayout(quota);

    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("deviceBox"));
    box->setStyleSheet(QStringLiteral("#deviceBox { border: 1px solid %1; border-radius: 8px; }")
                           .arg(themes::colorDivider().name()));
    _list = new QVBoxLayout(box);
    _list->setContentsMargins(12, 0, 0, 0);
    _list->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(box);
    inner->addWidget(scroll, 1);
    column->addLayout(inner, 1);

    // Connected before loading starts, so no `changed` from the load is missed. The direct
    // refresh() shows the values known so far while the list is being fetched.
    connect(vm(), &DeviceManagePageVm::changed, this, &DeviceManagePage::refresh);
    refresh();
    detachLogged(vm()->loadDeviceList(), QStringLiteral("DeviceManagePageVm.loadDeviceList"));
}

// Replaces the rows instead of updating them, so pointers taken from rows() are outdated after a
// `changed` signal.
void DeviceManagePage::refresh()
{
    _total->setText(QStringLiteral("当前可登录设备总数：") + QString::number(vm()->deviceTotal()));
    _upgrade->setVisible(!vm()->isVip());
    _upgradeDivider->setVisible(!vm()->isVip());
    for (QWidget *row : std::as_const(_rowWidgets)) {
        _list->removeWidget(row);
        // The row leaves the layout now but is deleted from the event loop, since the refresh may
        // have been set off from within one of its own handlers.
        row->deleteLater();
    }
    _rowWidgets.clear();
    // The stretch from the previous refresh is still in the layout. With two devices, three items
    // were there and one is left at this point; takeAt() hands over its ownership, so it is
    // deleted here. Otherwise a further stretch would pile up with every refresh.
    while (QLayoutItem *rest = _list->takeAt(0))
        delete rest;
    for (const DeviceInfoDto &device : vm()->devices()) {
        QWidget *row = deviceRow(device);
        _rowWidgets << row;
        _list->addWidget(row);
    }
    // Takes the spare height, so a short list stays at the top of the box.
    _list->addStretch();
}

// Builds one row without a parent; refresh() adds it to the list layout, which takes it over. The
// row keeps its own copy of the device, so its menu works with the values shown even if the view
// model's list has changed since.
QWidget *DeviceManagePage::deviceRow(const DeviceInfoDto &device)
{
    auto *row = new QWidget;
    row->setFixedHeight(64);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new DeviceBadge(device.platform, device.status));
    QLabel *name = ThemedText::text(
        device.name, 14, device.status == 2 ? themes::colorTextDisable : themes::colorText);
    // A long name takes a second line rather than widening the list.
    name->setWordWrap(true);
    layout->addWidget(name, 1);
    auto *more = new LoginLink(QStringLiteral("更多"), {});
    more->setGlyph(Glyphs::more);
    more->setColor(themes::colorText);
    more->setFixedSize(56, 64);
    QPointer<DeviceManagePage> self(this);
    // `more` is the link that runs this handler, so the bare pointer is valid during the call. The
    // page is guarded because the menu actions run later.
    more->setOnPressed([self, device, more] {
        if (!self)
            return;
        MenuData data;
        const bool current = DeviceManagePageVm::isCurrent(device);
        data.items = {
            TextMenuItem {
                QStringLiteral("修改备注"), std::nullopt, std::nullopt, self->_menu->closing([self, device] {
                    if (self)
                        self->renameDevice(device);
                })},
            TextMenuItem {QStringLiteral("删除设备"),
                current ? std::optional<QColor>(themes::colorTextDisable()) : std::nullopt, std::nullopt,
                self->_menu->closing([self, device] {
                    if (self)
                        self->removeDevice(device);
                })},
        };
        // The menu starts at the link's lower edge, at x = 56 - 120 = -64 from its left side, so a
        // menu 120 wide ends flush with the link's right side.
        self->_menu->show(data, more->mapToGlobal(QPoint(more->width() - 120, more->height())));
    });
    layout->addWidget(more);
    return row;
}

// The permission is tested here and not in the menu, so the entry stays available and a user
// without it gets an explanation instead of the input dialog.
void DeviceManagePage::renameDevice(const DeviceInfoDto &device)
{
    if (!DeviceManagePageVm::canRename()) {
        auto *prompt = new PromptDialog(
            {QStringLiteral("高级会员功能"),
                QStringLiteral("修改设备备注为专业会员功能，您暂时无法使用，请开通会员后重试")},
            QStringLiteral("知道了"));
        detachLogged(prompt->show(), QStringLiteral("DeviceManagePage.renamePrompt"));
        return;
    }
    // The dialog is not a child of the page and can outlast it. Hence the submit handler holds a
    // guarded view model and a copied id, not the page or the device reference.
    QPointer<DeviceManagePageVm> model(vm());
    const QString id = device.id;
    TextInputDialog::Content content;
    content.title = QStringLiteral("修改设备备注");
    content.hint = QStringLiteral("点此输入设备备注");
    content.maxLength = 20;
    content.onSubmit = [model, id](QString name) -> QCoro::Task<bool> {
        // The dialog closes at once; the rename runs behind the page's waiting dialog.
        if (model)
            detachLogged(
                model->modifyDeviceName(id, name), QStringLiteral("DeviceManagePageVm.modifyDeviceName"));
        co_return true;
    };
    auto *dialog = new TextInputDialog(std::move(content));
    detachLogged(dialog->show(), QStringLiteral("DeviceEditDialog.show"));
}

void DeviceManagePage::removeDevice(const DeviceInfoDto &device)
{
    // This refusal also covers direct calls, as the method is public and the menu does not block
    // the entry.
    if (DeviceManagePageVm::isCurrent(device)) {
        vm()->showInfo(QStringLiteral("无法删除当前设备"));
        return;
    }
    QPointer<DeviceManagePageVm> model(vm());
    // Model and id are passed as parameters so that they live in the coroutine's frame; the lambda
    // object itself ends with this method, long before the user answers.
    auto asking = [](QPointer<DeviceManagePageVm> model, QString id) -> QCoro::Task<> {
        auto *dialog = new ConfirmDialog({QStringLiteral("删除设备"),
            QStringLiteral("该设备删除后，下一次登录会重新同步数据，是否确认删除？")});
        auto showing = dialog->showSafe();
        const bool confirmed = co_await std::move(showing);
        // Nothing is deleted if the user declines or if the view model went away while the
        // question was open.
        if (!confirmed || !model)
            co_return;
        CommonLog::logInfo(QStringLiteral("delete id = ") + id);
        auto deleting = model->deleteDevice(id);
        co_await std::move(deleting);
    };
    detachLogged(asking(model, device.id), QStringLiteral("DeviceManagePage.deleteDevice"));
}

DeviceManageRoute::DeviceManageRoute(QWidget *parent)
    : BaseState(parent)
{
    markAsPage();
}

DeviceManageRoute::~DeviceManageRoute()
{
    // The nested navigator and its pages are destroyed first, while this object is still complete,
    // rather than later by QWidget's clean-up of children. Deleting it also takes it out of the
    // card's child list, so it is not deleted twice; if initState() never ran, the pointer is null
    // and this does nothing.
    delete _route;
    _route = nullptr;
    disposeState();
}

PageDefinition DeviceManageRoute::getPage()
{
    return {DeviceRoutes::route, [] { return new DeviceManageRoute; }, PageTransition::Fade, 300, false};
}

void DeviceManageRoute::initState()
{
    _card = new DialogPanel(this);
    // The size is fixed, so resizeEvent() has just the position to work out.
    _card->setFixedSize(432, 581);
    _route = new LocalRoute(DeviceRoutes::routeId,
        PageTable(
            {{QStringLiteral("/"), [] { return new DeviceManagePage; }, PageTransition::None, 0, true}}),
        QStringLiteral("/"), {}, _card);
    auto *layout = new QVBoxLayout(_card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_route);
}

void DeviceManageRoute::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Dims whatever lies behind the route: alpha 0x33 is 51 of 255, or 20 %. The card is a child
    // widget and is painted on top of this.
    painter.fillRect(rect(), QColor(0, 0, 0, 0x33));
}

void DeviceManageRoute::resizeEvent(QResizeEvent *event)
{
    BaseState::resizeEvent(event);
    // A resize can arrive before initState() has made the card. In a window of 1280 x 720 the card
    // goes to (1280 - 432) / 2 = 424 and (720 - 581) / 2 = 69; in a window narrower than the card,
    // x turns negative and both sides are cut off equally.
    if (_card)
        _card->move((width() - _card->width()) / 2, (height() - _card->height()) / 2);
}
