#pragma once

#include "desktop/page/home/write/quick_input/vm/quick_input_manage_view_vm.h"
#include "widget/page/base_state.h"

#include <QCoroTask>

#include <cstdint>
#include <functional>

class QHBoxLayout;
class QPushButton;
class QToolButton;
class QuickInputChipArea;
class SelectBox;
class TextInputDialog;

// The quick-input manager: the strip's font size, the shortcut modifier (set on the write-setting
// dialog's hotkey tab), and the book's phrases as chips to add, edit, delete and reorder.
class QuickInputManageView : public StateOf<QuickInputManageViewVm>
{
    Q_OBJECT

public:
    QuickInputManageView(std::int64_t bookId, std::function<void()> close, QWidget *parent = nullptr);
    ~QuickInputManageView() override;

    void rebuild() override;

    SelectBox *fontSizeBox() const { return _fontSize; }
    QToolButton *hotkeyButton() const { return _hotkey; }
    QuickInputChipArea *chipArea() const { return _chips; }
    QPushButton *createButton() const { return _create; }
    QWidget *closeButton() const { return _close; }

    // The font-size box's choice: stored, then the writing page follows it.
    void chooseFontSize(int size);
    // "新增": the new-phrase dialog, or the toast when the book is full (none opened).
    TextInputDialog *openCreateDialog();
    // A chip's click: the edit dialog for the phrase.
    TextInputDialog *openEditDialog(const QString &phrase);
    // The shortcut row: the write-setting dialog on its hotkey tab; the row follows it once closed.
    void openHotkeySetting();

protected:
    BaseViewModel *createVM() override;
    void initState() override;

private:
    std::int64_t _bookId;
    std::function<void()> _closeView;
    QHBoxLayout *_fontSizeRow = nullptr;
    SelectBox *_fontSize = nullptr;
    QToolButton *_hotkey = nullptr;
    QuickInputChipArea *_chips = nullptr;
    QPushButton *_create = nullptr;
    QWidget *_close = nullptr;
};
