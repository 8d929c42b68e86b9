/*
 * Centres a title inside a scaffold that carries the window caption. The constructor builds the
 * widgets without fonts or colours; applyTheme() supplies both, so it can run again without
 * rebuilding anything.
 */
#include "pages/home_placeholder_page.h"

#include "tool/theme/themes.h"
#include "widget/scaffold/page_scaffold.h"

#include <QLabel>
#include <QVBoxLayout>

HomePlaceholderPage::HomePlaceholderPage(QWidget *parent)
    : StateOf<BaseHomePageVm>(parent)
{
    markAsPage();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->addStretch();
    _title = new QLabel(QStringLiteral("墨岚创作"), body);
    _title->setAlignment(Qt::AlignCenter);
    column->addWidget(_title);
    column->addStretch();
    PageScaffold::Options options;
    options.showCaption = true;
    auto *scaffold = new PageScaffold(body, options, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

void HomePlaceholderPage::applyTheme()
{
    auto style = [](QLabel *label, const TextStyle &text) {
        label->setFont(text.font());
        QPalette palette = label->palette();
        // QLabel paints its text in the WindowText role, so this entry is what carries the theme's
        // text colour.
        palette.setColor(QPalette::WindowText, text.color);
        label->setPalette(palette);
    };
    style(_title, themes::headline1().copyWith(32));
    update();
}
