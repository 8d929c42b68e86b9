/*
 * The stone shop dialog: a bar with tabs and the balance, and below it one content view at a time.
 * selectTab() throws the old view away, then builds and starts a new one, so a view's state does
 * not survive a change of tab. The views and the dialog redraw from their view models whenever
 * these emit changed. Goods buttons open the exchange dialog; task buttons close the shop and call
 * a router that is shared by the whole process and has to be set from outside.
 */
#include "stone_shop_dialog.h"

#include "desktop/page/home/login/login_link.h"
#include "exchange_goods_dialog.h"
#include "model/user_centre/goods_type.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "user_page_parts.h"
#include "util/global_slate.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/mobile_prompts.h"
#include "widget/display/app_image.h"
#include "widget/display/themed_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Returns a reference to the one static router, so the setter and the task view work on the same
// object. The first call also registers a function with GlobalSlate that empties the router; being
// static itself, the registration happens once.
std::function<void()> &bookShelfRouter()
{
    static std::function<void()> router;
    static const GlobalSlate::Member joined("StoneShopDialog.bookShelfRouter", [] { router = nullptr; });
    return router;
}

// A task row that answers a double click.
class TaskRow : public QWidget
{
public:
    // The handler may be empty; the row then ignores double clicks, as the daily tasks do.
    explicit TaskRow(std::function<void()> onDoubleTap, QWidget *parent = nullptr)
        : QWidget(parent)
        , _onDoubleTap(std::move(onDoubleTap))
    { }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && _onDoubleTap)
            _onDoubleTap();
    }

private:
    std::function<void()> _onDoubleTap;
};

// The small 灵石 picture beside a balance or a price.
AppImage *stonePicture(double size)
{
    return AppImage::asset(QStringLiteral("assets/images/task/pic_store_lingshi_small.svg"), {size, size});
}

// Wraps a layout in a bordered box, which takes ownership of the layout; the caller has to place
// the box. The rule is tied to the object name so that the border does not spread to the widgets
// inside.
QWidget *framed(QLayout *content)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("shopFrame"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#shopFrame { border: 1px solid %1; border-radius: 8px; }")
                           .arg(themes::colorDivider().name()));
    box->setLayout(content);
    return box;
}

} // namespace

GoodsView::GoodsView(QWidget *parent)
    : StateOf<GoodsViewVm>(parent)
{ }

GoodsView::~GoodsView()
{
    // Called in this destructor's body, while the members of this class still exist.
    disposeState();
}

void GoodsView::initState()
{
    _grid = new QGridLayout;
    _grid->setContentsMargins(12, 12, 12, 12);
    _grid->setHorizontalSpacing(8);
    _grid->setVerticalSpacing(8);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(framed(_grid));
    column->addStretch();
    // Connected before loading starts, so that a change emitted early in the load still reaches
    // refresh().
    connect(vm(), &GoodsViewVm::changed, this, &GoodsView::refresh);
    detachLogged(vm()->loadGoodsList(), QStringLiteral("GoodsViewVm.loadGoodsList"));
}

// A missing id goes through the same parsing as an empty one. An id that does not parse ends in
// the message, and no dialog is opened.
void GoodsView::openGoods(const GoodsDto &goods)
{
    const std::optional<GoodsType> type = GoodsTypes::tryParse(goods.id.value_or(QString()));
    if (!type) {
        vm()->showFail(QStringLiteral("未知类型"));
        return;
    }
    detachLogged(ExchangeGoodsDialog::showFor(*type), QStringLiteral("GoodsViewVm.showGoodsDetailDialog"));
}

// Rebuilds all tiles from the model's list rather than updating them in place.
void GoodsView::refresh()
{
    using namespace UserPageParts;
    for (QWidget *tile : std::as_const(_tiles)) {
        _grid->removeWidget(tile);
        // Deletion waits for the event loop, so a tile whose button is still handling a click is
        // not destroyed under it.
        tile->deleteLater();
    }
    _tiles.clear();
    int index = 0;
    for (const GoodsDto &goods : vm()->goodsList()) {
        auto *tile = new QWidget;
        tile->setFixedHeight(104);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(12);
        // The box keeps its 72 pixels even without a picture, so the texts of all tiles line up.
        // The picture is centred in it: (72 - 56) / 2 = 8.
        auto *pictureBox = new QWidget;
        pictureBox->setFixedSize(72, 72);
        const QString image = goods.image.value_or(QString());
        if (!image.isEmpty()) {
            AppImage *picture = AppImage::network(image, {56.0, 56.0}, pictureBox);
            picture->setGeometry(8, 8, 56, 56);
        }
        row->addWidget(pictureBox);
        auto *texts = new QVBoxLayout;
        texts->addWidget(ThemedText::text(goods.name.value_or(QString()), 14, std::nullopt, true));
        auto *labels = new QHBoxLayout;
        for (const QString &label : goods.labels.value_or(QStringList()))
            labels->addWidget(ThemedText::text(label, 10, themes::colorPrimary));
        labels->addStretch();
        texts->addLayout(labels);
        auto *price = new QHBoxLayout;
        price->setSpacing(4);
        price->addWidget(stonePicture(16));
        price->addWidget(ThemedText::text(QString::number(goods.ling.value_or(0)), 12));
        price->addStretch();
        texts->addLayout(price);
        row->addLayout(texts, 1);
        // A missing count is treated as zero, thus sold out. This changes the button's text and
        // colour only; the press handler below is set in both cases.
        const bool soldOut = goods.count.value_or(0) == 0;
        auto *button = new ModalBtn(soldOut ? QStringLiteral("抢完了") : QStringLiteral("兑换"), true, {});
        button->setFixedSize(60, 28);
        if (soldOut)
            button->setActiveColor(themes::colorBtnInactivate);
        // The handler needs its own copy, because the loop variable refers to an element of the
        // model's list, which may be replaced before the click.
        const GoodsDto record = goods;
        QPointer<GoodsView> self(this);
        button->setOnPressed([self, record] {
            if (self)
                self->openGoods(record);
        });
        row->addWidget(button);
        _tiles << tile;
        // Two tiles to a row: the fifth one, index 4, goes to row 2, column 0, counted from zero.
        _grid->addWidget(tile, index / 2, index % 2);
        ++index;
    }
}

DayTaskView::DayTaskView(std::function<void()> routerToBookShelf, QWidget *parent)
    : StateOf<DayTaskViewVm>(parent)
    , _routerToBookShelf(std::move(routerToBookShelf))
{ }

DayTaskView::~DayTaskView()
{
    disposeState();
}

void DayTaskView::initState()
{
    using namespace UserPageParts;
    vm()->routerToBookShelf = _routerToBookShelf;
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(24);
    // The list is taken as a reference to a pointer, so each call sets _daily or _main itself.
    // Both must be set before the first refresh(), which fills them.
    auto makeColumn = [&](const QString &title, const QString &note, QVBoxLayout *&list) {
        auto *column = new QVBoxLayout;
        auto *heading = new QHBoxLayout;
        heading->addWidget(ThemedText::text(title, 15, std::nullopt, true));
        heading->addStretch();
        heading->addWidget(ThemedText::text(note, 11, themes::colorTextDisable));
        column->addLayout(heading);
        list = new QVBoxLayout;
        list->setContentsMargins(12, 8, 12, 8);
        column->addWidget(framed(list), 1);
        columns->addLayout(column, 1);
    };
    makeColumn(QStringLiteral("每日任务"), QStringLiteral("每日00:00刷新"), _daily);
    makeColumn(QStringLiteral("主线任务"), QStringLiteral("*双击任务查看功能简介"), _main);
    connect(vm(), &DayTaskViewVm::changed, this, &DayTaskView::refresh);
}

// Needs both the title and the content; with either missing, the double click does nothing.
void DayTaskView::showIntro(const TaskDto::Task &task)
{
    if (!task.introTitle || !task.introContent)
        return;
    ConfirmDialog::Content content {*task.introTitle, *task.introContent};
    auto *prompt = new PromptDialog(content, QStringLiteral("知道了"));
    detachLogged(prompt->show(), QStringLiteral("DayTaskView.showIntro"));
}

// Builds one row: icon if there is one, name, reward line and status button. Only main tasks get
// the double click handler. The task is copied into it, since the row can outlive the list it was
// built from.
QWidget *DayTaskView::taskRow(const TaskDto::Task &task, bool main)
{
    using namespace UserPageParts;
    QPointer<DayTaskView> self(this);
    auto *row = new TaskRow(main ? std::function<void()>([self, task] {
        if (self)
            self->showIntro(task);
    })
                                 : std::function<void()>());
    row->setFixedHeight(56);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (!task.icon.isEmpty())
        layout->addWidget(AppImage::network(task.icon, {32.0, 32.0}));
    auto *texts = new QVBoxLayout;
    texts->addWidget(ThemedText::text(task.name, 13));
    QString reward = QStringLiteral("可获得") + QString::number(task.ling) + QStringLiteral("灵石");
    // The limit is appended after a space only when there is one, so a task with 20 stones and no
    // limit text reads "可获得20灵石".
    const QString limit = DayTaskViewVm::limitText(task);
    if (!limit.isEmpty())
        reward += QLatin1Char(' ') + limit;
    texts->addWidget(ThemedText::text(reward, 11, themes::colorTextDisable));
    layout->addLayout(texts, 1);
    const QString status = DayTaskViewVm::statusText(task);
    OutlineBtn *button = nullptr;
    // The button leads to the bookshelf only for an uncompleted task whose limit is not 1;
    // otherwise it shows the status and has no handler. The router is looked up at the click, not
    // when the row is built.
    if (task.limit != 1 && !task.completed) {
        button = new OutlineBtn(status, true, [self] {
            if (self && self->vm()->routerToBookShelf)
                self->vm()->routerToBookShelf();
        });
    } else {
        button = new OutlineBtn(status, false, {});
    }
    button->setFixedSize(60, 28);
    button->setFontSize(12);
    layout->addWidget(button);
    return row;
}

void DayTaskView::refresh()
{
    auto fill = [this](QVBoxLayout *list, QList<QWidget *> &rows, const std::vector<TaskDto::Task> &tasks,
                    bool main) {
        for (QWidget *row : std::as_const(rows)) {
            list->removeWidget(row);
            row->deleteLater();
        }
        rows.clear();
        // After the rows are gone, the stretch of the previous fill is still in the layout.
        // takeAt() hands it over, so it must be deleted here; otherwise every refresh would add
        // one more.
        while (QLayoutItem *rest = list->takeAt(0))
            delete rest;
        for (const TaskDto::Task &task : tasks) {
            QWidget *row = taskRow(task, main);
            rows << row;
            list->addWidget(row);
        }
        // Goes in after the rows to keep them at the top when there are few.
        list->addStretch();
    };
    fill(_daily, _dailyRows, vm()->dailyTasks(), false);
    fill(_main, _mainRows, vm()->mainTasks(), true);
}

StoneShopDialog::StoneShopDialog(QWidget *parent)
    : BaseDialog(DialogOptions::ofWidth(784), parent)
{ }

StoneShopDialog::~StoneShopDialog()
{
    disposeState();
}

// Completes when the shop has closed. The dialog pointer is not used after the wait.
QCoro::Task<> StoneShopDialog::showShop()
{
    auto *dialog = new StoneShopDialog;
    auto showing = dialog->show();
    co_await std::move(showing);
}

void StoneShopDialog::setRouterToBookShelf(std::function<void()> router)
{
    bookShelfRouter() = std::move(router);
}

// Builds the fixed parts only; the content area stays empty until selectTab() fills it. _balance,
// _tabs and _content are set here, and refresh() and selectTab() rely on them.
QWidget *StoneShopDialog::createChild()
{
    using namespace UserPageParts;
    auto *child = new QWidget;
    child->setFixedWidth(784);
    auto *column = new QVBoxLayout(child);
    column->setContentsMargins(24, 8, 8, 24);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(new CloseBtn([this] { dismiss(); }));
    column->addLayout(top);
    auto *bar = new QHBoxLayout;
    const QStringList titles {QStringLiteral("灵石兑换"), QStringLiteral("灵石任务")};
    // The position in the titles is the tab number that selectTab() gets: 0 for the goods, 1 for
    // the tasks.
    for (int i = 0; i < titles.size(); ++i) {
        auto *tab = new LoginLink(titles[i], [this, i] { selectTab(i); });
        tab->setFontSize(15);
        _tabs << tab;
        bar->addWidget(tab);
        bar->addSpacing(16);
    }
    bar->addStretch();
    auto *wallet = new QHBoxLayout;
    wallet->setContentsMargins(8, 0, 8, 0);
    wallet->addWidget(stonePicture(20));
    _balance = ThemedText::text(QString(), 13);
    wallet->addWidget(_balance, 1);
    auto *recharge = new LoginLink(QStringLiteral("充值"),
        [] { detachLogged(MobilePrompts::showLingRecharge(), QStringLiteral("StoneShopViewVm.recharge")); });
    recharge->setFontSize(12);
    wallet->addWidget(recharge);
    auto *bill = new LoginLink(QStringLiteral("明细"), [] {
        detachLogged(MobilePrompts::showBillRecharge(), QStringLiteral("StoneShopViewVm.billRecharge"));
    });
    bill->setFontSize(12);
    wallet->addWidget(bill);
    QWidget *walletBox = framed(wallet);
    walletBox->setFixedSize(240, 34);
    bar->addWidget(walletBox);
    bar->addSpacing(16);
    column->addLayout(bar);
    auto *contentBox = new QWidget;
    contentBox->setFixedHeight(580);
    _content = new QVBoxLayout(contentBox);
    _content->setContentsMargins(0, 0, 16, 0);
    column->addWidget(contentBox);
    return child;
}

void StoneShopDialog::initState()
{
    BaseDialog::initState();
    connect(vm(), &StoneShopViewVm::changed, this, &StoneShopDialog::refresh);
    // Shows the balance the model holds now, without waiting for its first change.
    refresh();
    // _tab starts at -1, so this call passes the test for an unchanged tab and builds the first
    // view.
    selectTab(0);
}

// Choosing the current tab again returns early and neither rebuilds nor reloads it. Otherwise the
// old view leaves the layout before the new one is added, so the layout holds one view at a time.
void StoneShopDialog::selectTab(int index)
{
    if (index == _tab)
        return;
    _tab = index;
    if (_view) {
        _content->removeWidget(_view);
        _view->deleteLater();
        _view = nullptr;
    }
    BaseState *view = nullptr;
    if (index == 0) {
        view = new GoodsView;
    } else {
        QPointer<StoneShopDialog> self(this);
        // The shop closes first and the router runs after that. The router is read from its static
        // and not from the dialog, so this step does not depend on the dialog still being there.
        view = new DayTaskView([self] {
            if (self)
                self->dismiss();
            if (bookShelfRouter())
                bookShelfRouter()();
        });
    }
    _view = view;
    _content->addWidget(view);
    view->start();
    // The selected tab gets an empty colour function and the others the theme's text colour.
    for (int i = 0; i < _tabs.size(); ++i)
        _tabs[i]->setColor(i == index ? nullptr : std::function<QColor()>(themes::colorText));
}

void StoneShopDialog::refresh()
{
    _balance->setText(QString::number(vm()->balance()));
}
