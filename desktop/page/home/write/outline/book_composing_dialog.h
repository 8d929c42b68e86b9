/*
 * Declares the whole-book layout dialog, which keeps the three choices as plain fields and makes
 * its view model from the book id. The accessors give outside code the widgets and the current
 * choices; the widget pointers are null until createChild() has run.
 */
#pragma once

#include "desktop/page/home/write/outline/vm/book_composing_dialog_vm.h"
#include "widget/dialog/base_dialog.h"

#include <cstdint>

class ModalBtn;
class TextSwitch;

// "全书排版": three switches (indent, remove extra spaces, one blank line between paragraphs) that
// start as indent on, spaces removed, blank line off every time, and "开始排版".
class BookComposingDialog : public BaseDialog
{
    Q_OBJECT

public:
    explicit BookComposingDialog(std::int64_t bookId, QWidget *parent = nullptr);
    ~BookComposingDialog() override;

    BookComposingDialogVm *vm() const { return typedVm<BookComposingDialogVm>(); }
    TextSwitch *indentSwitch() const { return _indentSwitch; }
    TextSwitch *spacesSwitch() const { return _spacesSwitch; }
    TextSwitch *blankLineSwitch() const { return _blankLineSwitch; }
    ModalBtn *startButton() const { return _start; }
    bool indent() const { return _indent; }
    bool removeSpaces() const { return _removeSpaces; }
    int keepLine() const { return _keepLine; }

protected:
    // createVM(), vmType(), vmTypeName() and the cast in vm() must all name the same class; change
    // them together.
    BaseViewModel *createVM() override { return new BookComposingDialogVm(_bookId); }
    std::type_index vmType() const override { return typeid(BookComposingDialogVm); }
    const char *vmTypeName() const override { return "BookComposingDialogVm"; }
    QWidget *createChild() override;
    void applyTheme() override;

private:
    std::int64_t _bookId;
    bool _indent = true;
    bool _removeSpaces = true;
    // 1 for a blank line between paragraphs, -1 for none.
    int _keepLine = -1;
    TextSwitch *_indentSwitch = nullptr;
    TextSwitch *_spacesSwitch = nullptr;
    TextSwitch *_blankLineSwitch = nullptr;
    ModalBtn *_start = nullptr;
    // Typed as plain widgets because applyTheme() only needs to set their style sheets.
    QWidget *_title = nullptr;
    QWidget *_note = nullptr;
};
