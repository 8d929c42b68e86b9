#include "user_page_parts.h"

#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"
#include "widget/scaffold/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace UserPageParts {

QLabel *text(const QString &content, qreal size, std::function<QColor()> color, bool bold)
{
    auto *label = new QLabel(content);
    // Texts from the service are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    // Sizes in the pixels the theme's text styles use (13 is the 13 px of the settings tab's rows; as
    // points the user centre's texts were a third larger than the rest and no longer fit their rows).
    QFont font = label->font();
    font.setPixelSize(qMax(1, qRound(size)));
    font.setBold(bold);
    label->setFont(font);
    ThemedText::followColour(
        label, QPalette::WindowText, color ? std::move(color) : [] { return themes::colorText(); });
    return label;
}

OutlineBtn *rowButton(const QString &caption, std::function<void()> action, int width)
{
    auto *button = new OutlineBtn(caption, true, std::move(action));
    button->setFixedSize(width, 28);
    button->setFontSize(12);
    return button;
}

QWidget *divider()
{
    return ThemedText::divider();
}

QWidget *settingRow(const QString &label, QWidget *value, QWidget *trailing)
{
    auto *row = new QWidget;
    row->setMinimumHeight(56);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QLabel *name = text(label, 13);
    name->setFixedWidth(96);
    layout->addWidget(name);
    if (value)
        layout->addWidget(value, 1);
    else
        layout->addStretch(1);
    if (trailing)
        layout->addWidget(trailing);
    return row;
}

QVBoxLayout *titledColumn(QWidget *page, const QString &title)
{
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
    outer->addLayout(column, 1);
    return column;
}

} // namespace UserPageParts
