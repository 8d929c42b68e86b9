/*
 * Builds the rows and blocks of a settings page: a label column of fixed width on the left and the
 * caller's control on the right. Label texts go through styledLabel, which hands ThemedText a
 * style function rather than a finished style. The two helpers at the end wrap existing widgets in
 * a box that has no parent, so the caller must place that box.
 */
#include "widget/scaffold/app_setup_container.h"

#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QLabel *styledLabel(const QString &text, std::function<TextStyle()> style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    ThemedText::follow(label, std::move(style));
    return label;
}

AppSetupContainer::AppSetupContainer(QString name, QWidget *child, Options options, QWidget *parent)
    : QWidget(parent)
{
    _label = new QWidget(this);
    // A narrow column with a hint is 161 by 80; the default without one is 164 by 60.
    _label->setFixedSize(options.narrow ? 161 : 164, options.hint ? 80 : 60);
    auto *column = new QVBoxLayout(_label);
    column->setContentsMargins(24, 0, 0, 0);
    column->setSpacing(0);
    auto *title = styledLabel(
        name, [] { return themes::overline(); }, _label);
    if (!options.hint) {
        column->addWidget(
            title, 0, options.centerName ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignTop);
    } else {
        // This stretch and the one after the hint centre name and hint as a pair; without
        // centerName only the last one takes spare height, so the pair starts 5 below the top.
        if (options.centerName)
            column->addStretch();
        else
            column->addSpacing(5);
        column->addWidget(title);
        column->addSpacing(4);
        column->addWidget(styledLabel(
            *options.hint, [] { return themes::subtitle1().copyWith(11, std::nullopt, 400); }, _label));
        column->addStretch();
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_label, 0, Qt::AlignTop | Qt::AlignLeft);
    // Stretch 1 against the label's 0 gives the control all the remaining width.
    row->addWidget(child, 1, options.centerRow ? Qt::AlignVCenter : Qt::AlignTop);
}

AppSetupLayout::AppSetupLayout(QString name, QWidget *child, QWidget *parent)
    : QWidget(parent)
{
    auto *label = new QWidget(this);
    label->setFixedWidth(161);
    auto *labelColumn = new QVBoxLayout(label);
    // The name starts 5 lower than the controls, 21 against 16.
    labelColumn->setContentsMargins(24, 21, 0, 0);
    labelColumn->addWidget(styledLabel(
        name, [] { return themes::overline(); }, label));
    labelColumn->addStretch();
    auto *childColumn = new QVBoxLayout;
    childColumn->setContentsMargins(0, 16, 0, 0);
    childColumn->addWidget(child);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(label, 0, Qt::AlignTop);
    row->addLayout(childColumn, 1);
}

QWidget *alignRadioOrCheckbox(QWidget *child)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(5, 0, 0, 0);
    // The layout makes the box the child's parent, so deleting the box deletes the child too.
    row->addWidget(child);
    return box;
}

QWidget *textAround(QWidget *leading, QWidget *text, int gap)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    row->addWidget(leading);
    row->addWidget(text);
    return box;
}
