/*
 * Builds the column of basic writing settings and replaces it as a whole whenever one of them
 * changes. A control's handler starts storing the value, then redraw() calls buildColumn(), which
 * reads the settings again, so the controls need no updating of their own. Settings that show in
 * the editor are followed by notifyWriteSettingChange(). The fee is different: it is held in _fee
 * and changed through a dialog. The first time the tab is shown, it also lays a guide over the
 * dialog until the author confirms it.
 */
#include "desktop/page/home/write/setting/tab_basic.h"

#include "desktop/page/home/write/setting/book_fee_dialog.h"
#include "desktop/page/home/write/setting/notify_write_setting_change.h"
#include "desktop/page/home/write/setting/select_box.h"
#include "desktop/page/home/write/setting/setting_rows.h"
#include "desktop/page/home/write/setting/write_setting_dialog.h"
#include "desktop/page/home/write/vm/write_page_vm.h"
#include "module/account/master.h"
#include "module/write/session/writer_model.h"
#include "module/write/write_setting.h"
#include "page/view_model_registry.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "util/novel/writes.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/mobile_prompts.h"
#include "widget/scaffold/app_setup_container.h"
#include "widget/scroll/guide_scrollable.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Both are stored directly in the key-value store, and a missing key counts as switched on.
const QString spellingPanelKey = QStringLiteral("ShowSpellingPanel");
const QString adjustPluginKey = QStringLiteral("EditorAdjustPlugin");

// Gives null when no writing page is open, so callers test the result before using it.
WritePageVm *openPage()
{
    return findVMOpt<WritePageVm>();
}

// One grid-line style: solid lines for 1 and 2, dashed for 3 and 4, faint for the even ones; the
// chosen style has its border and lines in the selection colour.
class GridLineButton : public StableBtn
{
public:
    GridLineButton(int style, bool selected, std::function<void()> onTap, QWidget *parent)
        : StableBtn(parent)
        , _style(style)
        , _selected(selected)
    {
        setGuarded(false);
        setFeedbackRadius(4);
        setFixedSize(72, 48);
        setProperty("selected", selected);
        setAccessibleName(QStringLiteral("网格线%1").arg(style));
        setOnPressed(std::move(onTap));
    }

protected:
    void paintContent(QPainter &painter) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(_selected ? themes::colorIconSelect() : themes::colorDivider(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        QColor color = _selected ? themes::colorIconSelect() : themes::colorIconActivate();
        // Parity gives the strength and the size gives the dashes, so style 4 is both faint and
        // dashed. Dash lengths count in pen widths: {3, 2} at 1.5 is 4.5 pixels drawn and 3 left
        // out.
        if (_style % 2 == 0)
            color.setAlphaF(0.3);
        QPen pen(color, 1.5);
        if (_style >= 3)
            pen.setDashPattern({3, 2});
        painter.setPen(pen);
        // Four lines of 24 pixels, 6 apart, around the middle: in the 72 x 48 button they start at
        // x = 24 and lie at y = 15, 21, 27 and 33.
        const qreal left = width() / 2.0 - 12;
        for (int i = 0; i < 4; ++i) {
            const qreal y = height() / 2.0 - 9 + i * 6;
            painter.drawLine(QPointF(left, y), QPointF(left + 24, y));
        }
    }

private:
    int _style;
    bool _selected;
};

// The first-use cover over the dialog: translucent black, our picture at the bottom left and over
// it a transparent button that ends the guide. A click anywhere else asks to follow the guide.
class GuideOverlay : public QWidget
{
public:
    static constexpr int pictureHeight = 250;
    static constexpr int pictureWidth = 380;

    GuideOverlay(QWidget *host, std::function<void()> onDone)
        : QWidget(host)
        , _host(host)
    {
        setObjectName(QStringLiteral("writeSettingGuide"));
        button = new StableBtn(this);
        button->setObjectName(QStringLiteral("writeSettingGuideButton"));
        button->setGuarded(false);
        button->setFixedSize(200, 62);
        button->setOnPressed(std::move(onDone));
        // As a child the cover is not resized with its host, so it watches the host's events to
        // follow it. raise() puts it over the siblings that already exist.
        host->installEventFilter(this);
        place();
        show();
        raise();
    }

    StableBtn *button;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only looks at the event and lets it through, so the host still handles its own resize.
        if (watched == _host && event->type() == QEvent::Resize)
            place();
        return QWidget::eventFilter(watched, event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // An accepted press does not travel on to the parent, which keeps the dialog from reacting
        // to clicks on the cover.
        event->accept();
        Toasts::showInfo(QStringLiteral("请按指引进行操作"));
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // fromRgba() keeps the alpha part, 0x6D of 0xFF or about 43 percent; building the colour
        // directly from the number would make it opaque.
        painter.fillRect(rect(), QColor::fromRgba(0x6D000000));
        // The picture: a card that points at the tab column, with the button "我知道了".
        const QRectF card(16, height() - pictureHeight + 16, pictureWidth - 32, pictureHeight - 32);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themes::colorDialogBackground());
        painter.drawRoundedRect(card, 8, 8);
        TextStyle title = themes::headline6().copyWith(15);
        painter.setFont(title.font());
        painter.setPen(themes::colorText());
        painter.drawText(card.adjusted(24, 20, -24, 0), Qt::AlignLeft | Qt::AlignTop,
            QStringLiteral("码字界面的设置都在这里"));
        painter.setFont(themes::subtitle1().copyWith(12).font());
        painter.setPen(themes::subtitle1().color);
        painter.drawText(card.adjusted(24, 56, -24, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
            QStringLiteral("左侧切换基础、字体、排版、背景与快捷键设置，右侧的设置项可以上下滚动查看，"
                           "每项修改即时生效。"));
        // The visible button is derived from the real one, so both move together: 200 x 62 shrinks
        // to 152 x 40, and a radius of half the height rounds its ends fully. The clickable area
        // is the larger of the two.
        const QRectF done = QRectF(button->geometry()).adjusted(24, 11, -24, -11);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themes::colorPrimary());
        painter.drawRoundedRect(done, done.height() / 2, done.height() / 2);
        painter.setFont(themes::button().font());
        painter.setPen(Qt::white);
        painter.drawText(done, Qt::AlignCenter, QStringLiteral("我知道了"));
    }

private:
    // Keeps the cover at the bottom left of the host and no larger than it. With a height of 600
    // the card spans y = 366 to 584 and the button starts at 600 - 68 - 62 = 470, so its painted
    // part, 481 to 521, lies on the card.
    void place()
    {
        const int width = qMin(TabBasic::guideWidth, _host->width());
        const int height = qMin(TabBasic::guideHeight, _host->height());
        setGeometry(0, _host->height() - height, width, height);
        button->move(0, height - 68 - button->height());
    }

    QWidget *_host;
};

// Does not refer to the tab, so the question may outlive it. Anything but a confirmation ends
// here, and the setting stays as it was.
QCoro::Task<> askForMembership()
{
    ConfirmDialog::Content content;
    content.title = QStringLiteral("高级会员功能");
    content.content = QStringLiteral("单行聚焦为高级会员功能，您暂时无法使用，请开通会员后重试");
    content.maxWidth = 360;
    StandardDialogOptions standard;
    standard.btnCancel = QStringLiteral("取消");
    standard.btnConfirm = QStringLiteral("开通会员");
    auto *dialog = new ConfirmDialog(content, standard);
    auto asking = dialog->showSafe();
    const bool upgrade = co_await std::move(asking);
    if (!upgrade)
        co_return;
    auto prompting = MobilePrompts::showVipUpgrade();
    co_await std::move(prompting);
}

} // namespace

// The position in this list is the number that gets stored, so reordering or inserting entries
// would change the meaning of settings already saved.
const QStringList &TabBasic::focusOptions()
{
    static const QStringList options {
        QStringLiteral("关闭"), QStringLiteral("段落聚焦"), QStringLiteral("单行聚焦")};
    return options;
}

// Here too the position is the stored value; a new entry belongs at the end.
const QStringList &TabBasic::firstOperateOptions()
{
    static const QStringList options {QStringLiteral("定位至顶部"), QStringLiteral("定位至底部"),
        QStringLiteral("在章节头部开始编辑"), QStringLiteral("在章节尾部开始编辑"),
        QStringLiteral("上一次码字位置编辑")};
    return options;
}

// The fee is counted in hundredths of a yuan: 1500 is handed on as 15. Below 1 there is no fee
// yet, and the text invites the author to set one.
QString TabBasic::feeLabel(std::int64_t fee)
{
    if (fee < 1)
        return QStringLiteral("设置");
    return Writes::humanMoney(double(fee) / 100) + QStringLiteral("元/千字");
}

TabBasic::TabBasic(QWidget *parent)
    : QWidget(parent)
    , _scroll(new QScrollArea(this))
{
    // Has to come before redraw(), which puts _fee into the fee row. Without an open page or its
    // model the member keeps its initial value.
    if (WritePageVm *page = openPage(); page && page->writerModel())
        _fee = page->writerModel()->fee();
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_scroll);
    redraw();
}

AppCheckboxText *TabBasic::checkbox(const QString &label) const
{
    return _checkboxes.value(label);
}

// An unknown label gives null. The boxes belong to the current column, so a pointer must not be
// kept across a redraw.
SelectBox *TabBasic::selectBox(const QString &label) const
{
    return _selects.value(label);
}

QWidget *TabBasic::guideButton() const
{
    // The cast holds because showGuide() is where _guide is set, and it sets nothing but a
    // GuideOverlay.
    return _guide ? static_cast<GuideOverlay *>(_guide.data())->button : nullptr;
}

void TabBasic::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the tab again, for instance after switching tabs, does not start the guide a second
    // time.
    if (_shownOnce)
        return;
    _shownOnce = true;
    if (kv().containsKey(guideKey))
        return;
    // Laid over the dialog once it has its size.
    QTimer::singleShot(0, this, [this] { showGuide(); });
}

void TabBasic::showGuide()
{
    // Tested again because this runs from a timer: the guide may have been finished between the
    // request and now.
    if (_guide || kv().containsKey(guideKey))
        return;
    QWidget *host = window();
    // Looks upwards for the settings dialog so that the cover spans just that; the top-level
    // window serves when the tab sits in no such dialog.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<WriteSettingDialog *>(up)) {
            host = up;
            break;
        }
    }
    _guide = new GuideOverlay(host, [this] { closeGuide(); });
    // The cover goes with the tab.
    connect(this, &QObject::destroyed, _guide.data(), &QObject::deleteLater);
}

void TabBasic::closeGuide()
{
    if (_guide) {
        // Hidden at once but deleted later, because the button whose click is being handled is a
        // child of the cover.
        _guide->hide();
        _guide->deleteLater();
    }
    detachLogged(kv().setBool(guideKey, true), QStringLiteral("TabBasic.closeGuide"));
    // Waits 300 ms before pointing out that the column scrolls. With the tab as context object,
    // the timer does nothing if the tab is deleted first.
    QTimer::singleShot(300, this, [this] { guideScrollable(_scroll); });
}

// The order matters. The scroll position is read before the column is taken out, the lookup tables
// are emptied before buildColumn() fills them again, and the position is put back once the new
// column is in place. Without this the view would jump to the top at each click.
void TabBasic::redraw()
{
    const int offset = _scroll->verticalScrollBar()->value();
    // The control that asked for the redraw is still handling its click.
    if (QWidget *old = _scroll->takeWidget()) {
        // takeWidget() passes ownership to the caller, so the old column has to be deleted here.
        old->hide();
        old->deleteLater();
    }
    _checkboxes.clear();
    _selects.clear();
    _gridButtons.clear();
    _scroll->setWidget(buildColumn());
    _scroll->verticalScrollBar()->setValue(offset);
    emit redrawn();
}

// The label doubles as the key for checkbox(), so it must be unique among the check rows: a second
// one would replace the first in the table.
QWidget *TabBasic::checkRow(
    const QString &label, const QString &text, bool value, std::function<void(bool)> onChanged)
{
    auto *box = new AppCheckboxText(text, value, std::move(onChanged));
    box->setAccessibleName(text);
    _checkboxes.insert(label, box);
    return setting_rows::settingRow(label, box);
}

// The menu's items are the indexes 0, 1, 2 and so on; the formatter turns them into text and
// onSelected passes the index back. The option list is captured by copy because the menu asks for
// it after this call has ended. A `current` outside the list gives an empty text.
QWidget *TabBasic::selectRow(const QString &label, int width, const QStringList &options, int current,
    std::function<void(int)> onChosen)
{
    SelectBox::Options box;
    box.text = options.value(current);
    box.width = width;
    box.data = [options, current] {
        SelectMenuData data;
        data.selectedIndex = current;
        for (int i = 0; i < options.size(); ++i)
            data.items << i;
        return data;
    };
    box.itemFormatter = [options](const QVariant &item) { return options.value(item.toInt()); };
    box.onSelected = [onChosen = std::move(onChosen)](const QVariant &item) { onChosen(item.toInt()); };
    auto *select = new SelectBox(box);
    _selects.insert(label, select);
    return setting_rows::settingRow(label, select);
}

QWidget *TabBasic::gridRow()
{
    auto *buttons = new QWidget;
    buttons->setFixedSize(324, 48);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const qint64 current = WriteSetting::gridLine();
    for (int style = 1; style <= 4; ++style) {
        // Four buttons of 72 take 288 of the 324 pixels, and the three stretches share the other
        // 36. A stored 0 matches none of the styles 1 to 4, so no button is marked.
        if (style > 1)
            row->addStretch();
        auto *button = new GridLineButton(
            style, style == current, [this, style] { chooseGridLine(style); }, buttons);
        _gridButtons << button;
        row->addWidget(button);
    }
    return setting_rows::settingRow(QStringLiteral("网格线"), buttons, QStringLiteral("点击开启/关闭"));
}

QWidget *TabBasic::buildColumn()
{
    auto *column = new QWidget;
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    // A switch stored through `write`; `rebuild`: the writing page shows it.
    auto toggle
        = [this](const QString &label, const QString &text, bool value,
              std::function<QCoro::Task<bool>(bool)> write, bool rebuild, std::function<void()> after = {}) {
              // The write is started but not awaited, so the redraw depends on the getters giving
              // the new value as soon as `write` has been called. `after` and the notice to the
              // writing page come last. The captures are copies, because `toggle` and its
              // arguments are gone by the time of the click.
              return checkRow(label, text, value, [this, write, rebuild, after](bool on) {
                  detachLogged(write(on), QStringLiteral("TabBasic.store"));
                  redraw();
                  if (after)
                      after();
                  if (rebuild)
                      notifyWriteSettingChange();
              });
          };
    const QString show = QStringLiteral("显示");
    const QString on = QStringLiteral("开启");

    rows->addWidget(toggle(
        QStringLiteral("摸鱼提醒"), show, WriteSetting::writeLazyWarn(),
        [](bool v) { return WriteSetting::writeLazyWarn(v); }, false));
    // The box is used as a button: its new state is ignored and a click opens the fee dialog. The
    // tick only says whether a fee above 0 is set.
    rows->addWidget(
        checkRow(QStringLiteral("预估稿费"), feeLabel(_fee), _fee > 0, [this](bool) { editFee(); }));
    rows->addWidget(toggle(
        QStringLiteral("顶部格式栏"), QStringLiteral("启用"), WriteSetting::isDisplayTopBar(),
        [](bool v) { return WriteSetting::isDisplayTopBar(v); }, true));
    rows->addWidget(toggle(
        QStringLiteral("墨岚智能输入\n冒号开始&回车结束"), on, WriteSetting::isSmartInput(),
        [](bool v) { return WriteSetting::isSmartInput(v); }, false));
    rows->addWidget(toggle(
        QStringLiteral("标点符号补全"), on, WriteSetting::isPunctuationCompletion(),
        [](bool v) { return WriteSetting::isPunctuationCompletion(v); }, false));
    rows->addWidget(toggle(
        QStringLiteral("今日码字统计"), show, WriteSetting::isDisplayWriteStat(),
        [](bool v) { return WriteSetting::isDisplayWriteStat(v); }, true));
    rows->addWidget(toggle(
        QStringLiteral("实时码字信息"), show, WriteSetting::isDisplayWriteWords(),
        [](bool v) { return WriteSetting::isDisplayWriteWords(v); }, true));
    rows->addWidget(toggle(
        QStringLiteral("码字速度动画效果"), on, WriteSetting::writeSpeedAnim(),
        [](bool v) { return WriteSetting::writeSpeedAnim(v); }, true));
    // The page's speed is reset after the write and the redraw, which stops figures gathered in
    // the old unit from carrying over.
    rows->addWidget(toggle(
        QStringLiteral("码字速度按小时显示"), on, WriteSetting::writeSpeedHour(),
        [](bool v) { return WriteSetting::writeSpeedHour(v); }, false,
        [] {
            if (WritePageVm *page = openPage())
                page->resetWriteSpeed();
        }));
    rows->addWidget(toggle(
        QStringLiteral("字数超1万提醒"), on, WriteSetting::warnContentTooMany(),
        [](bool v) { return WriteSetting::warnContentTooMany(v); }, false));
    // Switching on removes the key, since a missing key already reads as true; only switching off
    // stores a value.
    rows->addWidget(toggle(
        QStringLiteral("默认显示拼字面板\n开赛期间触发"), on, kv().optBool(spellingPanelKey, true),
        [](bool v) { return v ? kv().remove(spellingPanelKey) : kv().setBool(spellingPanelKey, false); },
        false));
    rows->addWidget(toggle(
        QStringLiteral("右边栏自适应宽度"), on, kv().optBool(adjustPluginKey, true),
        [](bool v) { return kv().setBool(adjustPluginKey, v); }, false));

    // A stored number outside the list is drawn to its nearest end, so 7 shows as entry 2 and -1
    // as entry 0. This keeps the index valid for the select box.
    const int focusing = int(qBound<qint64>(0, WriteSetting::writeFocusing(), focusOptions().size() - 1));
    rows->addWidget(selectRow(QStringLiteral("专注模式"), 110, focusOptions(), focusing,
        [this](int value) { chooseFocusing(value); }));
    const int operate
        = int(qBound<qint64>(0, WriteSetting::firstOperate(), firstOperateOptions().size() - 1));
    rows->addWidget(selectRow(QStringLiteral("进入章节执行的操作"), 188, firstOperateOptions(), operate,
        [this](int value) { chooseFirstOperate(value); }));
    rows->addWidget(toggle(
        QStringLiteral("两端对齐\n存在缩进消失的BUG"), QStringLiteral("开启[仅供测试]"),
        WriteSetting::isJustify(), [](bool v) { return WriteSetting::isJustify(v); }, true));

    rows->addSpacing(12);
    rows->addWidget(setting_rows::indentedDivider(20, column));
    rows->addSpacing(12);
    rows->addWidget(gridRow());
    rows->addSpacing(100);
    // Takes up the spare height, so the rows stay together at the top when the view is taller than
    // the column.
    rows->addStretch();
    return column;
}

void TabBasic::chooseFocusing(int value)
{
    // Bounded in the same way as in buildColumn(), so it is compared with the entry the author
    // sees marked. With 7 stored and entry 2 shown, choosing entry 2 changes nothing.
    const qint64 current = qBound<qint64>(0, WriteSetting::writeFocusing(), focusOptions().size() - 1);
    if (value == current || value < 0 || value >= focusOptions().size())
        return;
    // Checked before anything is stored. No redraw is needed, as the select box still shows the
    // old text.
    if (value == focusSingleLine && Master::vipType() == VipType(VipType::free)) {
        detachLogged(askForMembership(), QStringLiteral("TabBasic.askForMembership"));
        return;
    }
    detachLogged(WriteSetting::writeFocusing(value), QStringLiteral("TabBasic.chooseFocusing"));
    redraw();
    notifyWriteSettingChange();
}

// Works like chooseFocusing() but without the membership check, and it does not notify the writing
// page.
void TabBasic::chooseFirstOperate(int value)
{
    const qint64 current = qBound<qint64>(0, WriteSetting::firstOperate(), firstOperateOptions().size() - 1);
    if (value == current || value < 0 || value >= firstOperateOptions().size())
        return;
    detachLogged(WriteSetting::firstOperate(value), QStringLiteral("TabBasic.chooseFirstOperate"));
    redraw();
}

void TabBasic::chooseGridLine(int value)
{
    // Choosing the active style switches the grid off: with 3 stored, a click on 3 stores 0 and a
    // click on 2 stores 2.
    const qint64 next = WriteSetting::gridLine() == value ? 0 : value;
    detachLogged(WriteSetting::gridLine(next), QStringLiteral("TabBasic.chooseGridLine"));
    redraw();
    notifyWriteSettingChange();
}

void TabBasic::editFee()
{
    WritePageVm *page = openPage();
    // The book id comes from the open page's model, so without one there is nothing to edit and
    // the click has no effect.
    if (!page || !page->writerModel())
        return;
    detachLogged(
        editBookFee(this, page->writerModel()->param().bookId, _fee), QStringLiteral("TabBasic.editFee"));
}

// The tab is handed over as a QPointer, since it may be closed while the dialog waits. An invalid
// result leaves the displayed fee alone.
QCoro::Task<> TabBasic::editBookFee(QPointer<TabBasic> tab, std::int64_t bookId, std::int64_t fee)
{
    auto *dialog = new BookFeeDialog(bookId, fee);
    auto showing = dialog->show();
    const QVariant result = co_await std::move(showing);
    // The writing page follows the book record by itself.
    if (tab && result.isValid())
        tab->setFee(result.toLongLong());
}

// Updates the displayed amount only; the redraw is needed because the fee row's text and tick are
// fixed when it is built.
void TabBasic::setFee(std::int64_t fee)
{
    _fee = fee;
    redraw();
}
