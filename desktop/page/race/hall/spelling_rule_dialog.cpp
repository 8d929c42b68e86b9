/*
 * Shows the race rules as a scrolling column of titled panels. createBody lays out the sections
 * with the fixed texts in place and leaves the basic rules, the reward rows and the other rules
 * empty. refresh fills those three from the vm, once at the start and again on each changed
 * signal.
 */
#include "desktop/page/race/hall/spelling_rule_dialog.h"

#include "desktop/page/race/hall/hall_parts.h"
#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A rule section: its title as a heading, then its text in a bordered panel.
QLabel *addRuleItem(QVBoxLayout *column, const QString &title, const QString &text)
{
    column->addWidget(ThemedText::wrapping(ThemedText::text(title, 15, std::nullopt, true)));
    auto *panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    auto *inner = new QVBoxLayout(panel);
    auto *label = ThemedText::wrapping(ThemedText::text(text, 13));
    inner->addWidget(label);
    column->addWidget(panel);
    // Callers keep the label when its text comes later from the vm, and ignore it when the text is
    // fixed.
    return label;
}

} // namespace

SpellingRuleDialog::SpellingRuleDialog(QWidget *parent)
    : StandardDialog({QString(), QString()}, DialogOptions::ofWidth(439), parent)
{ }

SpellingRuleDialog::~SpellingRuleDialog()
{
    disposeState();
}

QWidget *SpellingRuleDialog::createBody()
{
    auto *scroll = new QScrollArea;
    scroll->setFixedHeight(560);
    // Lets the content follow the width of the view, so the wrapped texts break to fit it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    _basic = addRuleItem(column, QStringLiteral("基本规则"), QString());
    column->addWidget(
        ThemedText::wrapping(ThemedText::text(QStringLiteral("灵石奖惩"), 15, std::nullopt, true)));
    auto *ling = new QFrame;
    ling->setFrameShape(QFrame::StyledPanel);
    auto *lingColumn = new QVBoxLayout(ling);
    lingColumn->addWidget(ThemedText::wrapping(ThemedText::text(SpellingRuleDialogVm::lingIntroText(), 13)));
    // The rows get a layout of their own, so refresh can empty it without touching the intro text
    // above.
    _lingRows = new QVBoxLayout;
    lingColumn->addLayout(_lingRows);
    column->addWidget(ling);
    addRuleItem(column, QStringLiteral("码字要求"), SpellingRuleDialogVm::typingRuleText());
    _other = addRuleItem(column, QStringLiteral("其它"), QString());
    column->addStretch();
    // Comes last because QScrollArea needs the content's layout in place before it takes the
    // widget, which it then owns.
    scroll->setWidget(content);
    return scroll;
}

void SpellingRuleDialog::initState()
{
    StandardDialog::initState();
    connect(vm(), &SpellingRuleDialogVm::changed, this, &SpellingRuleDialog::refresh);
    // refresh writes to the labels and the row layout from createBody without null checks, so the
    // body must exist by now.
    refresh();
}

void SpellingRuleDialog::refresh()
{
    _basic->setText(vm()->basicRuleText());
    _other->setText(vm()->otherRuleText());
    // takeAt hands over the layout item but leaves its widget alive, so both are deleted; taking
    // index 0 until it gives null empties the layout. Without this each changed signal would add
    // the rows once more.
    while (QLayoutItem *item = _lingRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Cleared together with the rows, so lingRowTexts matches what is shown.
    _lingRowTexts.clear();
    for (const auto &row : vm()->lingRows()) {
        auto *box = new QWidget;
        auto *rowLine = new QHBoxLayout(box);
        rowLine->setContentsMargins(0, 4, 0, 4);
        rowLine->setSpacing(10);
        auto *picture
            = HallParts::picture(row.reward ? QStringLiteral("pic_spelling_annousce_lingshi_able")
                                            : QStringLiteral("pic_spelling_annousce_lingshi_unable"),
                40, 40, box);
        picture->setObjectName(QStringLiteral("LingRowPicture"));
        rowLine->addWidget(picture, 0, Qt::AlignTop);
        auto *rowColumn = new QVBoxLayout;
        rowColumn->setSpacing(2);
        rowColumn->addWidget(ThemedText::wrapping(ThemedText::text(row.title, 14)));
        // ThemeColour on both sides gives the conditional one type. A reward gets a fixed colour;
        // the other rows pass the theme function itself, not the colour it returns now.
        rowColumn->addWidget(ThemedText::wrapping(ThemedText::text(row.text, 13,
            row.reward ? ThemeColour(QColor(0x1A, 0x9E, 0x96)) : ThemeColour(themes::colorTextDisable))));
        rowLine->addLayout(rowColumn, 1);
        _lingRows->addWidget(box);
        _lingRowTexts << row.title + QStringLiteral("：") + row.text;
    }
}

QStringList SpellingRuleDialog::lingRowTexts() const
{
    return _lingRowTexts;
}
