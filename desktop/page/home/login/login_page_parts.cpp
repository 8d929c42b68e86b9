#include "login_page_parts.h"

#include "tool/theme/themes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace LoginPageParts {

namespace {

void styleLabel(QLabel *label, const TextStyle &text, const QColor &color)
{
    label->setFont(text.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

QVBoxLayout *pageColumn(QWidget *page)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(sideMargin, 8, sideMargin, 20);
    column->setSpacing(0);
    return column;
}

QLabel *addHeading(QVBoxLayout *column, const QString &title, const QString &subtitle, const QString &hint)
{
    auto *titleLabel = new QLabel(title);
    styleLabel(titleLabel, themes::headline4().copyWith(26), themes::colorPrimary());
    column->addWidget(titleLabel);
    column->addSpacing(4);
    column->addWidget(textLabel(subtitle, 22, false));
    column->addSpacing(10);
    QLabel *hintLabel = textLabel(hint, 12, true);
    column->addWidget(hintLabel);
    column->addSpacing(22);
    return hintLabel;
}

QWidget *formRow(QBoxLayout *&row)
{
    auto *box = new QWidget;
    box->setFixedHeight(46);
    row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    return box;
}

void setSecret(QLineEdit *field, bool visible)
{
    field->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
}

QLabel *textLabel(const QString &text, qreal size, bool muted)
{
    auto *label = new QLabel(text);
    QColor color = themes::colorText();
    if (muted)
        color.setAlphaF(0.5);
    styleLabel(label, themes::bodyText1().copyWith(size), color);
    return label;
}

} // namespace LoginPageParts
