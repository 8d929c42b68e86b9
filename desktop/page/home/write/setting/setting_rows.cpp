/*
 * Builds divider lines and labelled settings rows from plain Qt widgets, with indentedDivider
 * placing a dividerLine inside side margins and settingRow packing the control into a holder for
 * AppSetupContainer.
 */
#include "desktop/page/home/write/setting/setting_rows.h"

#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"
#include "widget/scaffold/app_setup_container.h"

#include <QFrame>
#include <QHBoxLayout>

namespace setting_rows {

QFrame *dividerLine(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    // The frame has no shape to draw, so the visible line is just its auto-filled Window colour,
    // one pixel thick.
    ThemedText::followColour(line, QPalette::Window, themes::colorDialogDivider);
    if (orientation == Qt::Vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}

QWidget *indentedDivider(int indent, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(indent, 0, indent, 0);
    row->addWidget(dividerLine(Qt::Horizontal, holder));
    return holder;
}

AppSetupContainer *settingRow(const QString &label, QWidget *control, std::optional<QString> hint)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(control);
    // The stretch takes the spare width, so the control stays at the left instead of being spread
    // across the row.
    row->addStretch();
    AppSetupContainer::Options options;
    options.hint = std::move(hint);
    options.centerName = true;
    options.centerRow = true;
    return new AppSetupContainer(label, holder, options);
}

} // namespace setting_rows
