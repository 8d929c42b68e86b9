/*
 * Shows five figures about the editor's text in a small grid. showFor takes the text and opens the
 * dialog, createVM passes it to the view model, which does the counting, and initState copies the
 * results into the value labels that createChild left empty. Names and figures are matched by
 * position only.
 */
#include "desktop/page/home/write/outline/write_words_info_dialog.h"

#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/editor/edit_controller.h"

#include <QGridLayout>
#include <QLabel>

namespace {

DialogOptions wordsOptions()
{
    return DialogOptions::ofWidth(280);
}

} // namespace

WriteWordsInfoDialog::WriteWordsInfoDialog(QString text, QWidget *parent)
    : BaseDialog(wordsOptions(), parent)
    , _text(std::move(text))
{ }

void WriteWordsInfoDialog::showFor(EditController *controller)
{
    // Without a controller or an active input the text is empty, and the dialog still opens.
    QString text = controller && controller->inputOpt() ? controller->getContent() : QString();
    auto *dialog = new WriteWordsInfoDialog(std::move(text));
    detachLogged(dialog->show(), QStringLiteral("WriteWordsInfoDialog.show"));
}

// The state is disposed while this class's overrides can still be reached; in a base destructor
// they no longer could.
WriteWordsInfoDialog::~WriteWordsInfoDialog()
{
    disposeState();
}

QWidget *WriteWordsInfoDialog::createChild()
{
    auto *container = new QWidget;
    container->setFixedHeight(280);
    auto *grid = new QGridLayout(container);
    grid->setContentsMargins(32, 20, 32, 20);
    grid->setVerticalSpacing(0);
    // This order must match that of the figures in initState; a name moved here alone would stand
    // beside another count.
    const QStringList names {QStringLiteral("字数"), QStringLiteral("字符数"), QStringLiteral("段落数"),
        QStringLiteral("中文字符"), QStringLiteral("英文单词")};
    for (int i = 0; i < names.size(); ++i) {
        auto *label = new QLabel(names.at(i), container);
        auto *value = new QLabel(container);
        label->setFixedHeight(46);
        value->setFixedHeight(46);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, i, 0);
        grid->addWidget(value, i, 1);
        _labels.append(label);
        _values.append(value);
    }
    return container;
}

void WriteWordsInfoDialog::initState()
{
    // The base class goes first, so that the view model's count is read only after the base has
    // done its own setup.
    BaseDialog::initState();
    const WordCount &count = vm()->count();
    const QList<std::int64_t> figures {
        count.words, count.characters, count.paragraphs, count.chineseCharacters, count.englishWords};
    // Bounded by both lists, so a row without a figure stays blank and is not read out of range.
    for (int i = 0; i < _values.size() && i < figures.size(); ++i)
        _values.at(i)->setText(QString::number(figures.at(i)));
}

QStringList WriteWordsInfoDialog::valueTexts() const
{
    QStringList texts;
    for (QLabel *value : _values)
        texts << value->text();
    return texts;
}

void WriteWordsInfoDialog::applyTheme()
{
    BaseDialog::applyTheme();
    const QString style = QStringLiteral("color:%1;font-size:14px;").arg(themes::colorText().name());
    for (QLabel *shown : _labels + _values)
        shown->setStyleSheet(style);
}
