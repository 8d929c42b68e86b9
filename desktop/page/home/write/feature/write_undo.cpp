#include "write_undo.h"

#include "module/write/engine/module_editor.h"
#include "tool/toast/toasts.h"

ActivityWidget::Body WriteUndoView::buildBody(const WriteData &data) const
{
    return {glyph(), data.canUndo ? Tone::normal : Tone::dimmed};
}

QWidget *WriteUndo::build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent)
{
    auto *view = new WriteUndoView(shortcut, parent);
    view->build();
    return view;
}

QCoro::Task<void> WriteUndo::onClick(std::shared_ptr<Shortcut> shortcut)
{
    if (!shortcut->lastData.value_or(WriteData {}).canUndo) {
        Toasts::showInfo(QStringLiteral("没有可撤销的内容哦~"));
        co_return;
    }
    ModuleEditor::undo();
}
