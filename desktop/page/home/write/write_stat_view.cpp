/*
 * Shows the view model's word count for today as a centred label and refreshes it on two signals,
 * the record's change and the page's word tick. Both lead to updateText(), which sets the text
 * and, once pinWidth() has fixed the width, adjusts the height only when the number of lines
 * changes.
 */
#include "desktop/page/home/write/write_stat_view.h"

#include "desktop/page/home/write/vm/write_page_vm.h"
#include "desktop/page/home/write/vm/write_words_text.h"
#include "widget/editor/edit_controller.h"

#include <QLabel>
#include <QVBoxLayout>

WriteStatView::WriteStatView(WritePageVm *writePageVm, EditController *controller, QWidget *parent)
    : StateOf<WriteStatViewVm>(parent)
    , _writePageVm(writePageVm)
    , _controller(controller)
    , _label(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QFont font = _label->font();
    font.setPixelSize(12);
    _label->setFont(font);
    _label->setAlignment(Qt::AlignCenter);
    layout->addWidget(_label);
    // Last, because initState() writes to the label through updateText().
    start();
}

BaseViewModel *WriteStatView::createVM()
{
    // The model's callback may outlive the controller, so it holds a QPointer and answers 0 once
    // that is gone.
    QPointer<EditController> controller = _controller;
    return new WriteStatViewVm([controller] { return controller ? controller->unrecordedWords() : 0; });
}

void WriteStatView::initState()
{
    connect(vm(), &WriteStatViewVm::recordedChanged, this, &WriteStatView::updateText);
    if (_writePageVm)
        connect(_writePageVm, &WritePageVm::wordsTicked, this, &WriteStatView::updateText);
    // Today's record may have been read already, as the model started (a day without records answers at
    // once): shown now, not at the next word.
    updateText();
}

void WriteStatView::updateText()
{
    const std::optional<qint64> words = vm()->words();
    const QString text = words ? WriteWordsText::today(*words, _fee ? _fee() : 0) : QString();
    _label->setText(text);
    // Empty text counts as 0 lines, and text with one line break as 2.
    const int lines = text.isEmpty() ? 0 : int(text.count(QLatin1Char('\n'))) + 1;
    // Equal minimum and maximum widths mean the width is pinned; until then the layout keeps
    // control of the height.
    if (lines == _lines || _label->minimumWidth() != _label->maximumWidth())
        return;
    _lines = lines;
    _label->setFixedHeight(_label->sizeHint().height());
}

void WriteStatView::pinWidth(int width)
{
    _label->setFixedWidth(width);
    // No text has -1 lines, so the following updateText() is sure to set the height again, even
    // with the same text.
    _lines = -1;
    updateText();
}

QString WriteStatView::text() const
{
    return _label->text();
}
