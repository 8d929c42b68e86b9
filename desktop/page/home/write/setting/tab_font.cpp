/*
 * Shows the settings for how the written text looks and applies each choice at once. A handler
 * usually stores the value, tells the writing page through notifyWriteSettingChange(), and calls
 * rebuild(), which replaces the rows inside a scroll area that stays. The control pointers are set
 * anew by each build, so they are good only until the next one. Dialogs, the font list and the
 * switch of the writing font are awaited in detached coroutines; those that use the tab after
 * waiting hold it in a QPointer, since it may be gone by then.
 */
#include "desktop/page/home/write/setting/tab_font.h"

#include "desktop/page/home/write/setting/font_color_panel.h"
#include "desktop/page/home/write/setting/notify_write_setting_change.h"
#include "desktop/page/home/write/setting/select_box.h"
#include "desktop/page/home/write/setting/setting_rows.h"
#include "desktop/page/home/write/setting/write_font_color_custom_dialog.h"
#include "desktop/page/home/write/setting/write_font_shadow_dialog.h"
#include "module/account/master.h"
#include "module/write/write_setting.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/mobile_prompts.h"
#include "widget/scaffold/app_setup_container.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Stores a setting without waiting: the store holds the new value at once.
void store(QCoro::Task<bool> storing, const char *where)
{
    detachLogged(std::move(storing), QString::fromLatin1(where));
}

// A choice of numbers for a select box, the stored one marked (none when it is not a choice).
SelectMenuData numberChoices(const QList<int> &values, qint64 current)
{
    SelectMenuData data;
    for (int value : values)
        data.items << value;
    // The index is looked up in the same list the items were made from, so both orders agree.
    data.selectedIndex = int(values.indexOf(int(current)));
    return data;
}

} // namespace

// The first entry, an empty string, is also what deleteColor() selects when the colour in use is
// removed. The list is built once, so the returned reference stays valid.
const QStringList &TabFont::presetColors()
{
    static const QStringList colors {QString(), QStringLiteral("#FF487AB9"), QStringLiteral("#FF2B909A"),
        QStringLiteral("#FF42787D"), QStringLiteral("#FF5CB1BA"), QStringLiteral("#FF8ABE8E"),
        QStringLiteral("#FF8CB1D2"), QStringLiteral("#FF5E77B0"), QStringLiteral("#FFB24878"),
        QStringLiteral("#FFBB5454"), QStringLiteral("#FF4E473D"), QStringLiteral("#FF77634D"),
        QStringLiteral("#FFDCB77C"), QStringLiteral("#FF616F7D")};
    return colors;
}

TabFont::TabFont(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    _layout = new QVBoxLayout(content);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() switches this fill on for its widget, so it has to be turned off
    // after that call, not before.
    content->setAutoFillBackground(false);
    outer->addWidget(scroll);
    rebuild();
    // Started after the first build: the rows do not wait for the font list, and the font menu
    // makes do with the current font until it arrives.
    detachLogged(loadFonts(), QStringLiteral("TabFont.loadFonts"));
}

void TabFont::rebuild()
{
    // Until the old rows are really deleted they are still in the layout; hiding them keeps them
    // from taking space next to the new ones.
    if (_rows) {
        // The control that asked may still be on the stack.
        _rows->hide();
        _rows->deleteLater();
    }
    _rows = buildRows();
    _layout->addWidget(_rows);
}

QWidget *TabFont::buildRows()
{
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 12, 60);
    column->setSpacing(0);

    _bold = new AppCheckboxText(QStringLiteral("启用"), WriteSetting::isFontBold(), [this](bool value) {
        // The value has to be stored before rebuild(), which reads isFontBold() again for the new
        // tick box.
        store(WriteSetting::isFontBold(value), "TabFont.bold");
        notifyWriteSettingChange();
        rebuild();
    });
    column->addWidget(setting_rows::settingRow(QStringLiteral("字体加粗"), alignRadioOrCheckbox(_bold)));

    _shadow = new OutlineBtn(QStringLiteral("效果调整"), true,
        [this] { detachLogged(openShadow(), QStringLiteral("TabFont.openShadow")); });
    _shadow->setFixedSize(80, 28);
    _shadow->setFontSize(12);
    column->addWidget(setting_rows::settingRow(QStringLiteral("字体阴影"), _shadow));

    const FontInfo writeFont = _fontManager.getWriteFont();
    SelectBox::Options font;
    font.text = writeFont.name;
    // Each call reads `_fonts` afresh, so once loadFonts() has filled it the full list is offered
    // without a rebuild. Before that the menu holds just the font in use.
    font.data = [this, writeFont] {
        const QList<FontInfo> fonts = _fonts.isEmpty() ? QList<FontInfo> {writeFont} : _fonts;
        SelectMenuData data;
        for (const FontInfo &info : fonts)
            data.items << QVariant::fromValue(info.toJson());
        // Fonts are matched by family, not by name. With families A, B and C and C in use the
        // index is 2; if the family in use is not in the list, the first entry stays marked.
        data.selectedIndex = 0;
        for (int i = 0; i < fonts.size(); ++i) {
            if (fonts.at(i).family == writeFont.family) {
                data.selectedIndex = i;
                break;
            }
        }
        return data;
    };
    // Menu items carry a font in its JSON form. One that cannot be read back shows an empty name
    // here and is ignored by onSelected.
    font.itemFormatter = [](const QVariant &item) {
        const std::optional<FontInfo> info = FontInfo::fromJson(item.toString());
        return info ? info->name : QString();
    };
    font.onSelected = [this](const QVariant &item) {
        if (const std::optional<FontInfo> info = FontInfo::fromJson(item.toString()))
            chooseFont(*info);
    };
    _font = new SelectBox(font);
    column->addWidget(setting_rows::settingRow(QStringLiteral("码字字体"), _font));

    // The size shows as the text is drawn, as the header's chooser shows it; the stored value is kept.
    _size = numberBox(
        WriteSettingResource::fontSize(), WriteSetting::editFontSize(),
        [](qint64 value) { return WriteSetting::editFontSize(value); },
        [](qint64 value) { return QString::number(WriteSetting::contentFontSizeOf(value)); });
    column->addWidget(setting_rows::settingRow(QStringLiteral("字体大小"), _size));
    _space = numberBox(WriteSettingResource::letterSpace(), WriteSetting::letterSpace(),
        [](qint64 value) { return WriteSetting::letterSpace(value); });
    column->addWidget(setting_rows::settingRow(QStringLiteral("字间距设置"), _space));

    column->addSpacing(12);
    column->addWidget(setting_rows::indentedDivider(20));
    column->addSpacing(28);

    // The panel only reports clicks; storing, limits and redrawing are decided in the three
    // methods called here.
    _colors = new FontColorPanel(presetColors(), WriteSetting::fontColorCustom(), WriteSetting::fontColor(),
        {.onSelect = [this](const QString &text) { selectColor(text); },
            .onDelete = [this](const QString &text) { deleteColor(text); },
            .onAdd = [this] { addColor(); }});
    column->addWidget(
        setting_rows::settingRow(QStringLiteral("字体颜色"), _colors, QStringLiteral("右键删除自定义颜色")));
    column->addStretch();
    return rows;
}

// Builds a select box for a whole-number setting. `shown` changes only the wording: the marked
// item is found by the stored value, and that raw value is what goes to `setter`. The callbacks
// copy all they need, since they run long after this method has returned.
SelectBox *TabFont::numberBox(const QList<int> &values, qint64 current,
    std::function<QCoro::Task<bool>(qint64)> setter, std::function<QString(qint64)> shown)
{
    // Calling an empty std::function throws, so a row without its own wording gets the plain
    // number.
    if (!shown)
        shown = [](qint64 value) { return QString::number(value); };
    // Designated initialisers have to follow the order in which SelectBox::Options declares its
    // fields.
    return new SelectBox({.text = shown(current),
        .data = [values, current] { return numberChoices(values, current); },
        .onSelected =
            [this, setter](const QVariant &item) {
                store(setter(item.toInt()), "TabFont.number");
                notifyWriteSettingChange();
                rebuild();
            },
        .itemFormatter = [shown](const QVariant &item) { return shown(item.toLongLong()); }});
}

QCoro::Task<> TabFont::loadFonts()
{
    QPointer<TabFont> self(this);
    auto reading = _fontManager.getFonts();
    QList<FontInfo> fonts = co_await std::move(reading);
    // The tab may have been closed during the wait, so no member may be touched before this test.
    if (!self)
        co_return;
    _fonts = std::move(fonts);
    _fontsLoaded = true;
}

// A font for the whole program is set by a direct call and the rows are rebuilt at once; a font
// for the editor alone goes through storeWriteFont(), which has to wait for the switch before it
// redraws.
void TabFont::chooseFont(const FontInfo &font)
{
    if (_fontManager.isWriteFontFollowAppFont()) {
        // The editor follows the application font: the whole program takes the font.
        _fontManager.useAppFont(font);
        rebuild();
        return;
    }
    detachLogged(storeWriteFont(font), QStringLiteral("TabFont.chooseFont"));
}

// Takes the font by value: the coroutine can outlive the caller's object, and a reference would
// then dangle.
QCoro::Task<> TabFont::storeWriteFont(FontInfo font)
{
    QPointer<TabFont> self(this);
    auto using_ = _fontManager.useWriteFont(std::move(font));
    co_await std::move(using_);
    // Comes after the wait, so that the switch is finished, and outside the test below, so that
    // the writing page is told even when the tab has been closed.
    notifyWriteSettingChange();
    if (self)
        self->rebuild();
}

void TabFont::selectColor(const QString &text)
{
    // Choosing the colour already in use stores nothing and spares a rebuild. askCustomColor() has
    // to allow for this early return.
    if (text == WriteSetting::fontColor())
        return;
    store(WriteSetting::fontColor(text), "TabFont.fontColor");
    notifyWriteSettingChange();
    rebuild();
}

void TabFont::deleteColor(const QString &text)
{
    QStringList customs = WriteSetting::fontColorCustom();
    // A colour that is not in the custom list, such as a preset, ends here with nothing stored.
    if (!customs.removeOne(text))
        return;
    store(WriteSetting::fontColorCustom(customs), "TabFont.deleteColor");
    // If the deleted colour was in use, selectColor() switches to the empty choice, tells the
    // writing page and rebuilds, so a second rebuild is not needed. Otherwise the text keeps its
    // colour and only the panel has to change. The shortened list is stored first because the
    // rebuild reads it.
    if (text == WriteSetting::fontColor()) {
        selectColor(QString());
        return;
    }
    rebuild();
}

void TabFont::addColor()
{
    const qsizetype count = WriteSetting::fontColorCustom().size();
    // The upper limit comes first, so at that point a member is refused as well and nobody is
    // offered an upgrade that would not help. With the limits named in the messages, 2 and 6, a
    // count of 1 opens the colour dialog for everyone, 3 opens it only for a VIP type above 1, and
    // 6 is refused.
    if (count >= maxCustomColors) {
        Toasts::showInfo(QStringLiteral("最多添加6个自定义字体颜色"));
        return;
    }
    if (count < freeCustomColors || Master::vipTypeValue() > 1)
        detachLogged(askCustomColor(), QStringLiteral("TabFont.askCustomColor"));
    else
        detachLogged(askMembership(), QStringLiteral("TabFont.askMembership"));
}

QCoro::Task<> TabFont::askCustomColor()
{
    QPointer<TabFont> self(this);
    auto *dialog = new WriteFontColorCustomDialog;
    auto showing = dialog->show();
    const QVariant result = co_await std::move(showing);
    if (!self || !result.isValid())
        co_return;
    const QString text = result.toString();
    // The list is read again after the dialog instead of relying on the count addColor() saw,
    // because it may have changed while the dialog was open.
    QStringList customs = WriteSetting::fontColorCustom();
    // A colour already there, or a list filled meanwhile, changes nothing.
    if (text.isEmpty() || customs.contains(text) || customs.size() >= maxCustomColors)
        co_return;
    customs << text;
    store(WriteSetting::fontColorCustom(customs), "TabFont.addColor");
    // The new custom colour can equal the one in use, for example a preset. selectColor() would
    // then return early and the panel would not show the addition, so the rows are rebuilt
    // directly.
    if (text == WriteSetting::fontColor())
        self->rebuild();
    else
        self->selectColor(text);
}

// Uses nothing of the tab after waiting, so it needs no guard. It adds no colour itself: after the
// upgrade prompt the user has to ask for a new colour again.
QCoro::Task<> TabFont::askMembership()
{
    StandardDialogOptions options;
    options.btnCancel = QStringLiteral("取消");
    options.btnConfirm = QStringLiteral("开通会员");
    auto *dialog
        = new ConfirmDialog({QStringLiteral("已达上限"),
                                QStringLiteral("普通会员仅支持设置2个自定义颜色，请开通高级会员后增加颜色")},
            options);
    auto asking = dialog->showSafe();
    const bool upgrade = co_await std::move(asking);
    if (!upgrade)
        co_return;
    auto prompting = MobilePrompts::showVipUpgrade();
    co_await std::move(prompting);
}

QCoro::Task<> TabFont::openShadow()
{
    QPointer<TabFont> self(this);
    auto *dialog = new WriteFontShadowDialog;
    auto showing = dialog->show();
    co_await std::move(showing);
    // Closed by either button: the page draws with whatever is stored now.
    notifyWriteSettingChange();
    // Only the rebuild depends on the tab; the page has been told already, even if the tab went
    // away while the dialog was open.
    if (self)
        self->rebuild();
}
