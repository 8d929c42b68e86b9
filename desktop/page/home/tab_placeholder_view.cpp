/*
 * Shows one title in the middle of an otherwise empty page; the label itself stores the title, and
 * its style is applied again after a palette or style change.
 */
#include "tab_placeholder_view.h"

#include "desktop/page/home/bookshelf/label_style.h"
#include "tool/theme/themes.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

TabPlaceholderView::TabPlaceholderView(const QString &title, QWidget *parent)
    : QWidget(parent)
    , _title(new QLabel(title, this))
{
    auto *column = new QVBoxLayout(this);
    // Together with the stretch below, this shares the spare height equally, so the title stays
    // vertically centred.
    column->addStretch();
    _title->setAlignment(Qt::AlignCenter);
    column->addWidget(_title);
    column->addStretch();
    applyTheme();
}

QString TabPlaceholderView::title() const
{
    return _title->text();
}

void TabPlaceholderView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyTheme();
}

void TabPlaceholderView::applyTheme()
{
    styleLabel(_title, themes::headline5(), themes::colorTextDisable());
}
