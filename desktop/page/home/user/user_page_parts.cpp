/*
 * Builds two shared pieces of the pages: a framed row button of fixed size, and a title bar with a
 * padded column below it for the caller to fill.
 */
#include "user_page_parts.h"

#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"
#include "widget/scaffold/title_bar.h"

#include <QVBoxLayout>

namespace UserPageParts {

OutlineBtn *rowButton(const QString &caption, std::function<void()> action, int width)
{
    auto *button = new OutlineBtn(caption, true, std::move(action));
    button->setFixedSize(width, 28);
    button->setFontSize(12);
    return button;
}

QVBoxLayout *titledColumn(QWidget *page, const QString &title)
{
    // Becomes the page's own layout, so the page must not have one already.
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    TitleBar::Options options;
    options.title = title;
    options.bottomDivider = true;
    outer->addWidget(new TitleBar(options));
    auto *column = new QVBoxLayout;
    column->setContentsMargins(32, 8, 32, 16);
    column->setSpacing(0);
    // Stretch 1 gives the column the height that the title bar leaves.
    outer->addLayout(column, 1);
    return column;
}

} // namespace UserPageParts
