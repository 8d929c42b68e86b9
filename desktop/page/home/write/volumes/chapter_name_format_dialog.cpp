/*
 * Lets the author pick one of four chapter name formats and stores the choice as a number from 1
 * to 4. The constructor reads the stored number, createBody checks the matching option, and choose
 * only changes the number held in the dialog. Nothing is written to the settings until confirm
 * runs, so closing without confirming keeps the old format.
 */
#include "chapter_name_format_dialog.h"

#include "module/helper/setting_helper.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "volume_dialog_options.h"
#include "widget/display/themed_text.h"

#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace { } // namespace

ChapterNameFormatDialog::ChapterNameFormatDialog(QWidget *parent)
    : StandardDialog({}, volumeDialogOptions(), parent)
    , _index(int(hGetChapterNameFormat()))
{
    // A stored value outside the four options, such as 0 or 5, falls back to the first, so one
    // option is always checked at the start.
    if (_index < 1 || _index > 4)
        _index = 1;
}

QWidget *ChapterNameFormatDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 8, 24, 16);
    column->setSpacing(8);
    auto *caption = new QLabel(QStringLiteral("请选择初始章名格式"));
    column->addWidget(caption);
    // The order matters: the option at position i is stored as i + 1, so "1章 xxxx" at position 2
    // is saved as 3. Moving an entry would change what saved numbers mean.
    const QStringList texts {QStringLiteral("第一章 xxxx"), QStringLiteral("第1章 xxxx"),
        QStringLiteral("1章 xxxx"), QStringLiteral("1 xxxx")};
    auto *group = new QWidget;
    auto *options = new QVBoxLayout(group);
    options->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < texts.size(); ++i) {
        const int index = i + 1;
        auto *radio = new QRadioButton(texts.at(i), group);
        radio->setChecked(index == _index);
        connect(radio, &QRadioButton::clicked, this, [this, index] { choose(index); });
        _options.append(radio);
        options->addWidget(radio);
    }
    column->addWidget(group);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    // Passes the colour function itself rather than its current result.
    ThemedText::followColour(divider, QPalette::Window, themes::colorDivider);
    column->addWidget(divider);
    auto *note = new QLabel(QStringLiteral(
        "*在符合格式的章节后新建章节，章节序号会自动累加\n*阿拉伯数字前可加0占位，例如：第0001章"));
    QFont font = note->font();
    font.setPixelSize(12);
    note->setFont(font);
    note->setWordWrap(true);
    column->addWidget(note);
    return body;
}

void ChapterNameFormatDialog::choose(int index)
{
    _index = index;
    for (int i = 0; i < _options.size(); ++i)
        _options.at(i)->setChecked(i + 1 == index);
}

void ChapterNameFormatDialog::onConfirm()
{
    detachLogged(confirm(), QStringLiteral("ChapterNameFormatDialog.confirm"));
}

QCoro::Task<> ChapterNameFormatDialog::confirm()
{
    // Ignores a second confirm once storing has begun.
    if (_confirming)
        co_return;
    _confirming = true;
    QPointer<ChapterNameFormatDialog> self(this);
    auto storing = hSetChapterNameFormat(_index);
    co_await std::move(storing);
    // The dialog can be gone by the time storing ends, hence the check before closing it.
    if (self)
        self->dismiss(true);
}
