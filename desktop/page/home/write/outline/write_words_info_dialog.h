#pragma once

#include "desktop/page/home/write/outline/vm/write_words_info_dialog_vm.h"
#include "widget/dialog/base_dialog.h"

#include <QList>

class EditController;
class QLabel;

// The word counts of the editor's text: words, characters, paragraphs, Chinese characters and
// English words, counted once when the dialog opens.
class WriteWordsInfoDialog : public BaseDialog
{
    Q_OBJECT

public:
    explicit WriteWordsInfoDialog(QString text, QWidget *parent = nullptr);
    ~WriteWordsInfoDialog() override;

    // Shows the counts of the editor's whole current text without style markup.
    static void showFor(EditController *controller);

    WriteWordsInfoDialogVm *vm() const { return typedVm<WriteWordsInfoDialogVm>(); }
    // The five values, in the order of the rows.
    QStringList valueTexts() const;

protected:
    BaseViewModel *createVM() override { return new WriteWordsInfoDialogVm(_text); }
    std::type_index vmType() const override { return typeid(WriteWordsInfoDialogVm); }
    const char *vmTypeName() const override { return "WriteWordsInfoDialogVm"; }
    QWidget *createChild() override;
    void initState() override;
    void applyTheme() override;

private:
    QString _text;
    QList<QLabel *> _labels;
    QList<QLabel *> _values;
};
