/*
 * Builds a menu of selectable rows from data that arrives asynchronously. The panel hands its base
 * class a loader; the loader awaits the data and turns each item into a row builder and a
 * selection callback.
 */
#include "widget/button/select_menu_panel.h"

#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"
#include "widget/icon/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>

AppMenuPanel::AppMenuPanel(QWidget *anchor, Builder builder, MenuPanelOptions options,
    CustomMenuController *controller, QWidget *parent)
    : MenuPanel(anchor, std::move(builder), options, controller, parent)
{ }

namespace {

// Offset, position and width vary from panel to panel; the height limit and the row extent are
// fixed here.
MenuPanelOptions selectOptions(QPointF offset, MenuPosition position, double width)
{
    MenuPanelOptions options;
    options.width = width;
    options.maxHeight = 224;
    options.offset = offset;
    options.itemExtent = 40;
    options.position = position;
    return options;
}

QLabel *oneLine(const QString &text, std::function<TextStyle()> style)
{
    auto *label = new QLabel;
    // Item text is shown literally, even when it looks like markup.
    label->setTextFormat(Qt::PlainText);
    ThemedText::follow(
        label, style ? std::move(style) : [] { return themes::overline(); });
    label->setText(text);
    // The minimum width and the ignored size hint let the label become narrower than its text, so
    // a long entry can't widen the row. The tooltip carries the text that no longer fits.
    label->setMinimumWidth(1);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setToolTip(ThemedText::plainToolTip(text));
    return label;
}

} // namespace

// The panel may be gone when the data arrives: the coroutine works on its own copies.
QCoro::Task<MenuData> SelectMenuPanel::loadEntries(std::function<QCoro::Task<SelectMenuData>()> dataBuilder,
    SelectMenuOptions options, std::function<void(const QVariant &)> onSelected)
{
    const SelectMenuData data = co_await dataBuilder();
    co_return buildEntries(data, options, onSelected);
}

MenuData SelectMenuPanel::buildEntries(const SelectMenuData &data, const SelectMenuOptions &options,
    const std::function<void(const QVariant &)> &onSelected)
{
    MenuData menu;
    // An index that matches no item, such as -1, leaves all rows unselected.
    menu.selectedIndex = data.selectedIndex;
    for (int i = 0; i < data.items.size(); ++i) {
        const QVariant item = data.items.at(i);
        const bool selected = i == data.selectedIndex;
        // The builder outlives this call, so it captures copies of the item and the options
        // instead of the references passed in.
        auto builder = [item, selected, options]() -> QWidget * {
            auto *row = new QWidget;
            row->setObjectName(selected ? QStringLiteral("selectedEntry") : QStringLiteral("entry"));
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(16, 0, 12, 0);
            // A custom builder may return null for an item, which then gets the plain text label.
            QWidget *first = options.itemWidgetBuilder ? options.itemWidgetBuilder(item) : nullptr;
            if (!first) {
                const QString text = options.itemFormatter ? options.itemFormatter(item) : item.toString();
                first = oneLine(text, options.firstStyle);
            }
            layout->addWidget(first, 1);
            if (options.supportTwoText) {
                const QString text
                    = options.secondItemFormatter ? options.secondItemFormatter(item) : item.toString();
                layout->addWidget(oneLine(text, options.secondStyle), 1);
            }
            // The other rows keep 16 pixels free at the end, where this one has its icon.
            if (selected)
                layout->addWidget(GlyphIcon::following(0xE693, 16, [] { return themes::colorIconSelect(); }));
            else
                layout->addSpacing(16);
            return row;
        };
        // Passes on the item itself, not its formatted text. The test matters because calling an
        // empty std::function throws.
        menu.items << CustomMenuItem(builder, [onSelected, item] {
            if (onSelected)
                onSelected(item);
        });
    }
    return menu;
}

// The loader lambda captures copies and is no coroutine itself. loadEntries takes its arguments by
// value, so the coroutine holds its own copies even if the lambda is destroyed while the data is
// awaited.
SelectMenuPanel::SelectMenuPanel(QWidget *anchor, std::function<QCoro::Task<SelectMenuData>()> dataBuilder,
    QPointF offset, std::function<void(const QVariant &)> onSelected, MenuPosition position,
    SelectMenuOptions options, QWidget *parent)
    : AppMenuPanel(
        anchor, [dataBuilder, options, onSelected] { return loadEntries(dataBuilder, options, onSelected); },
        selectOptions(offset, position, options.width), nullptr, parent)
{ }
