/*
 * Builds a column of select boxes and tick boxes from the stored write settings, and replaces the
 * whole column after a choice instead of updating a control in place. A choice hands its setter's
 * task to detachLogged(), then redraw() reads the settings again through buildColumn(); the select
 * boxes also call notifyWriteSettingChange() last. This order relies on the getters returning the
 * new value before the storing task has finished. The lookup maps are refilled on each redraw, so
 * a control fetched from them must not be kept across a choice.
 */
#include "desktop/page/home/write/setting/tab_compose.h"

#include "desktop/page/home/write/setting/notify_write_setting_change.h"
#include "desktop/page/home/write/setting/select_box.h"
#include "desktop/page/home/write/setting/setting_rows.h"
#include "module/write/write_setting.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/scaffold/app_setup_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Keeps the order of `values`, so an index found in that list also marks the right menu item.
QVariantList intItems(const QList<int> &values)
{
    QVariantList items;
    for (int value : values)
        items << value;
    return items;
}

} // namespace

QString TabCompose::lineSpaceLabel(double value)
{
    // The 'g' format drops trailing zeros: 1.25 stays "1.25", but 1.0 becomes "1" and needs the
    // ".0" added below.
    QString text = QString::number(value, 'g', 6);
    // Infinity equals its own floor, so without the isfinite() test it would read "inf.0".
    if (std::isfinite(value) && value == std::floor(value))
        text += QStringLiteral(".0");
    return text;
}

QString TabCompose::spaceLabel(int value, bool bottom)
{
    // Only the exact values 0 and 50 get a note: 50 gives "50%（编辑器中间）" with `bottom` and plain
    // "50%" without it.
    QString text = QString::number(value) + QLatin1Char('%');
    if (bottom && value == 0)
        text += QStringLiteral("（编辑器最底）");
    else if (bottom && value == 50)
        text += QStringLiteral("（编辑器中间）");
    return text;
}

QString TabCompose::keepLineLabel(int value)
{
    // Every negative number reads as unlimited, not just the -1 offered in the menu.
    return value < 0 ? QStringLiteral("不限") : QString::number(value);
}

TabCompose::TabCompose(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    redraw();
}

void TabCompose::redraw()
{
    // The control that asked for the redraw is still handling its click.
    if (_column) {
        // deleteLater() leaves the old column alive until control is back in the event loop;
        // hidden, it takes no room in the layout beside the new one.
        _column->hide();
        _column->deleteLater();
    }
    _selects.clear();
    _checkboxes.clear();
    _column = buildColumn();
    layout()->addWidget(_column);
    // Sent last, so that a listener already finds the new controls through selectBox() and
    // checkbox().
    emit redrawn();
}

// Creates the box and files it under `row`, but leaves placing it to the caller. `text` is
// separate from `selected` so that the closed box can show a stored value that is not among the
// items, with -1 as its index.
SelectBox *TabCompose::addSelect(const QString &row, const QVariantList &items, int selected,
    const QString &text, std::function<QString(const QVariant &)> format,
    std::function<void(const QVariant &)> onChosen)
{
    SelectBox::Options options;
    options.text = text;
    options.width = 188;
    options.data = [items, selected] { return SelectMenuData {selected, items}; };
    options.itemFormatter = std::move(format);
    options.onSelected = std::move(onChosen);
    auto *box = new SelectBox(options);
    _selects.insert(row, box);
    return box;
}

QWidget *TabCompose::buildColumn()
{
    auto *column = new QWidget(this);
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Shared end of the select handlers. It is copied into callbacks that outlive this function,
    // so it captures only `this`. A QCoro task starts running when the setter is called, so
    // storing has begun before redraw() reads the settings.
    const auto stored = [this](QCoro::Task<bool> storing) {
        detachLogged(std::move(storing), QStringLiteral("TabCompose.store"));
        redraw();
        notifyWriteSettingChange();
    };

    // A stored line spacing that is none of the choices is shown as written and marks nothing.
    const double lineSpace = WriteSetting::lineSpace();
    QVariantList lineItems;
    for (double value : WriteSettingResource::lineSpace())
        lineItems << value;
    // The doubles are compared exactly; a spacing that equals no choice gives -1.
    const int lineIndex = int(WriteSettingResource::lineSpace().indexOf(lineSpace));
    rows->addWidget(setting_rows::settingRow(lineSpaceRow,
        addSelect(
            lineSpaceRow, lineItems, lineIndex, lineSpaceLabel(lineSpace),
            [](const QVariant &item) { return lineSpaceLabel(item.toDouble()); },
            [stored](const QVariant &item) { stored(WriteSetting::lineSpace(item.toDouble())); })));

    // A margin outside 0 … 80 once its fraction is dropped is shown as the first choice.
    const auto spaceRow = [&](const QString &row, const QList<int> &values, double current, bool bottom,
                              std::function<QCoro::Task<bool>(double)> write) {
        // A stored 50.7 is looked up as 50. NaN and infinity are caught before the cast, because
        // converting them to int is undefined. The fallback to index 0 changes only what is shown,
        // not what is stored, and it needs `values` to have at least one entry.
        const double whole = std::trunc(current);
        const int found = std::isfinite(whole) ? int(values.indexOf(int(whole))) : -1;
        const int index = found < 0 ? 0 : found;
        rows->addWidget(setting_rows::settingRow(row,
            addSelect(
                row, intItems(values), index, spaceLabel(values.at(index), bottom),
                [bottom](const QVariant &item) { return spaceLabel(item.toInt(), bottom); },
                [stored, write](const QVariant &item) { stored(write(item.toDouble())); })));
    };
    spaceRow(horizontalRow, WriteSettingResource::horizontalSpace(), WriteSetting::horizontalSpace(), false,
        [](double value) { return WriteSetting::horizontalSpace(value); });
    spaceRow(bottomRow, WriteSettingResource::bottomSpace(), WriteSetting::bottomSpace(), true,
        [](double value) { return WriteSetting::bottomSpace(value); });

    rows->addSpacing(12);
    rows->addWidget(setting_rows::indentedDivider(20));
    rows->addSpacing(12);

    // One-key layout: the switches only redraw the tab; they are read when the layout runs.
    auto *group = new QWidget;
    auto *groupColumn = new QVBoxLayout(group);
    groupColumn->setContentsMargins(0, 18, 0, 0);
    groupColumn->setSpacing(12);
    auto *switches = new QHBoxLayout;
    switches->setSpacing(24);
    auto *indent = new AppCheckboxText(indentBox, WriteSetting::isIndent(), [this](bool on) {
        detachLogged(WriteSetting::isIndent(on), QStringLiteral("TabCompose.isIndent"));
        redraw();
    });
    auto *single = new AppCheckboxText(singleSpaceBox, WriteSetting::isSingleSpace(), [this](bool on) {
        detachLogged(WriteSetting::isSingleSpace(on), QStringLiteral("TabCompose.isSingleSpace"));
        redraw();
    });
    indent->setAccessibleName(indentBox);
    single->setAccessibleName(singleSpaceBox);
    _checkboxes.insert(indentBox, indent);
    _checkboxes.insert(singleSpaceBox, single);
    switches->addWidget(indent);
    switches->addWidget(single);
    switches->addStretch();
    groupColumn->addLayout(switches);

    // The value -1 is a real choice at index 0, while an index of -1 means nothing is marked. A
    // stored 2 gives index 3; a stored 5 gives index -1, yet the box still shows "5" because its
    // text comes from the stored value.
    const QList<int> keepValues {-1, 0, 1, 2, 3};
    const int keepLine = int(WriteSetting::keepLine());
    const int keepIndex = int(keepValues.indexOf(keepLine));
    auto *keepRow = new QHBoxLayout;
    keepRow->setSpacing(12);
    auto *keepLabel = new QLabel(keepLineRow, group);
    keepLabel->setFont(themes::overline().font());
    keepRow->addWidget(keepLabel);
    keepRow->addWidget(addSelect(
        keepLineRow, intItems(keepValues), keepIndex, keepLineLabel(keepLine),
        [](const QVariant &item) { return keepLineLabel(item.toInt()); },
        [stored](const QVariant &item) { stored(WriteSetting::keepLine(item.toInt())); }));
    keepRow->addStretch();
    groupColumn->addLayout(keepRow);
    AppSetupContainer::Options options;
    rows->addWidget(new AppSetupContainer(QStringLiteral("一键排版"), group, options));
    rows->addStretch();
    return column;
}
