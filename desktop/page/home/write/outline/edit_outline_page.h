#pragma once

#include "desktop/page/home/write/outline/vm/edit_outline_page_vm.h"
#include "module/editor/editor_history.h"
#include "widget/page/base_state.h"

#include <QCoroTask>

class EditorEditableTextState;
class QLineEdit;
class QMenu;
class QToolButton;
class SimpleEditor;

// The outline editor of the plug-in panel: back to the list, the type label with its menu, "删除",
// the title field (20 characters) and the content editor (10000 characters) with its undo history.
class EditOutlinePage : public StateOf<EditOutlinePageVm>
{
    Q_OBJECT

public:
    static inline const QString route = QStringLiteral("/edit_outline");
    static constexpr int titleLimit = 20;

    explicit EditOutlinePage(QWidget *parent = nullptr);
    ~EditOutlinePage() override;

    // Opens the editor in the outline navigator.
    static QCoro::Task<> goTo(EditOutlinePageData data);

    QToolButton *backButton() const { return _back; }
    QToolButton *typeButton() const { return _typeButton; }
    QMenu *typeMenu() const { return _typeMenu; }
    QToolButton *moreButton() const { return _more; }
    QMenu *moreMenu() const { return _moreMenu; }
    QLineEdit *titleField() const { return _title; }
    EditorEditableTextState *contentState() const { return _contentState; }
    SimpleEditor *contentEditor() const { return _content; }
    bool canUndo() const { return _canUndo; }
    bool canRedo() const { return _canRedo; }

protected:
    BaseViewModel *createVM() override;
    void initState() override;

private:
    void showFields();
    void showType();
    void onContentChanged(const TextEditingValue &oldValue, const TextEditingValue &newValue);
    void historyStep(bool undo);
    void showSaveFailure(const QString &reason);

    EditorHistory _contentHistory;
    bool _canUndo = false;
    bool _canRedo = false;
    QToolButton *_back = nullptr;
    QToolButton *_typeButton = nullptr;
    QMenu *_typeMenu = nullptr;
    QToolButton *_more = nullptr;
    QMenu *_moreMenu = nullptr;
    QLineEdit *_title = nullptr;
    EditorEditableTextState *_contentState = nullptr;
    SimpleEditor *_content = nullptr;
};
