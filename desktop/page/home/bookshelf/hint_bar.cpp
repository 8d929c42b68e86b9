/*
 * Installs the page's column layout, so the page must not have a layout yet, and returns the bar's
 * row. The stretch behind the label pushes widgets the caller adds later to the right.
 */
#include "hint_bar.h"

#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QHBoxLayout *addHintBar(QWidget *page, const QString &hint)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 52, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget;
    bar->setFixedHeight(64);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(40, 0, 40, 0);
    row->setSpacing(20);
    auto *label = new QLabel(hint);
    ThemedText::follow(
        label, [] { return themes::caption().copyWith(std::nullopt, themes::colorTextDisable()); });
    row->addWidget(label);
    row->addStretch();
    column->addWidget(bar);
    return row;
}
