#include "module/write/engine/module_editor.h"

#include "module/write/engine/module_slot.h"
#include "util/argument_error.h"
#include "widget/editor/core/edit_actions.h"

namespace {

ModuleSlot<EditActions> &slot()
{
    static ModuleSlot<EditActions> instance("_Editor");
    return instance;
}

} // namespace

ModuleEditor::ModuleEditor()
    : EngineModule(QStringLiteral("Editor"))
{ }

QString ModuleEditor::declareStatement()
{
    return declarationOf(QStringLiteral("_Editor"),
        {"help()", "getContent()", "setContent(content: str)", "undo()", "redo()", "getTitleLength()",
            "getContentLength()", "getTitle()", "getContent([start: num, end: num])", "setTitle(title: str)",
            "setContent(content: str, [cursorOffset: num?])", "getSelection()",
            "setSelection(start: num, end: num)", "deleteContent(start: num, end: num)",
            "insertContent(content: str, [start: num?, end: num?])", "scrollToTop()", "scrollToBottom()",
            "getWords()"});
}

QString ModuleEditor::help()
{
    return helpText(QStringLiteral("Editor"), declareStatement());
}

void ModuleEditor::unbindAction()
{
    slot().clear();
}

void ModuleEditor::bindAction(EditActions *controller)
{
    slot().bind(controller);
}

EditActions &ModuleEditor::editController()
{
    return slot().require();
}

EditActions *ModuleEditor::editControllerOpt()
{
    return slot().get();
}

void ModuleEditor::undo()
{
    editController().undo();
}

void ModuleEditor::redo()
{
    editController().redo();
}

void ModuleEditor::scrollToTop()
{
    editController().scrollToTop();
}

void ModuleEditor::scrollToBottom()
{
    editController().scrollToBottom();
}

int ModuleEditor::getTitleLength()
{
    return editController().getTitleLength();
}

int ModuleEditor::getContentLength()
{
    return editController().getContentLength();
}

QString ModuleEditor::getTitle()
{
    return editController().getTitle();
}

QString ModuleEditor::getContent(std::optional<int> start, std::optional<int> end)
{
    EditActions &controller = editController();
    if (!start && end)
        throw ArgumentError(
            QStringLiteral("start"), QStringLiteral("必须与 end 一同给出"), QStringLiteral("null"));
    return controller.getContent(start.value_or(0), end);
}

int ModuleEditor::getWords()
{
    return editController().getWords();
}

void ModuleEditor::setTitle(const QString &title)
{
    editController().setTitle(title);
}

void ModuleEditor::setContent(const QString &content, std::optional<int> cursorOffset)
{
    editController().setContent(content, cursorOffset);
}

QList<int> ModuleEditor::getSelection()
{
    return editController().getSelection();
}

void ModuleEditor::setSelection(int start, int end)
{
    editController().setSelection(start, end);
}

void ModuleEditor::deleteContent(int start, int end)
{
    editController().insertContent(QString(), start, end);
}

void ModuleEditor::insertContent(const QString &content, std::optional<int> start, std::optional<int> end)
{
    editController().insertContent(content, start, end);
}

QCoro::Task<void> ModuleEditor::hideKeyboard()
{
    editController().hideKeyboard();
    co_return;
}

QCoro::Task<void> ModuleEditor::showKeyboard()
{
    editController().showKeyboard();
    co_return;
}

bool ModuleEditor::hasFocus()
{
    return editController().hasFocus();
}

QCoro::Task<void> ModuleEditor::saveContent()
{
    auto saving = editController().saveContent();
    co_await std::move(saving);
}

QCoro::Task<void> ModuleEditor::importText()
{
    auto importing = editController().importText();
    co_await std::move(importing);
}

void ModuleEditor::showWordsInfo()
{
    editController().showWordsInfo();
}
