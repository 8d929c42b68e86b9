/*
 * Hands the kept text to the model once, in initState after the base class's own, and stores the
 * counts.
 */
#include "desktop/page/home/write/outline/vm/write_words_info_dialog_vm.h"

WriteWordsInfoDialogVm::WriteWordsInfoDialogVm(QString text, QObject *parent)
    : ModelViewModel<WriteWordsInfoModel>(false, parent)
    , _text(std::move(text))
{ }

void WriteWordsInfoDialogVm::initState()
{
    ModelViewModel<WriteWordsInfoModel>::initState();
    _count = model()->computeWordCount(_text);
}
