/*
 * Forwards text, title, selection, history and scrolling commands to the editor controller bound
 * at the moment. Callers go through the static methods, which fetch the controller from one shared
 * slot and raise when it is empty; editControllerOpt is the exception and hands back a null
 * pointer. Most of the methods are plain forwards, while getContent checks its range and
 * deleteContent is built on insertion. The binding class reads script arguments, calls the same
 * methods and wraps the results. ModuleChapter also relies on this module, for hiding the keyboard
 * and for saving when no chapter is open.
 */
#include "module/write/engine/module_editor.h"

#include "module/editor/edit_actions.h"
#include "module/write/engine/module_binding.h"
#include "module/write/engine/module_slot.h"
#include "util/argument_error.h"
#include "util/global_slate.h"

namespace {

// One slot for the whole process, created on first use. The callback registered with it empties
// the slot from outside, after which editController raises until the next bindAction.
ModuleSlot<EditActions> &editorSlot()
{
    static ModuleSlot<EditActions> instance("_Editor");
    static const GlobalSlate::Member joined("ModuleSlot _Editor", [] { instance.clear(); });
    return instance;
}

} // namespace

ModuleEditor::ModuleEditor()
    : EngineModule(QStringLiteral("Editor"))
{ }

// This list is separate from the map in members() and has to be changed along with it, including
// the argument names and the optional marks.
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
    editorSlot().clear();
}

void ModuleEditor::bindAction(EditActions *controller)
{
    editorSlot().bind(controller);
}

EditActions &ModuleEditor::editController()
{
    return editorSlot().require();
}

// For callers that can go on without an editor, such as ModuleChapter::deleteChapter. The result
// must be tested for null before use.
EditActions *ModuleEditor::editControllerOpt()
{
    return editorSlot().get();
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

// With no arguments the controller gets (0, none); start 5 alone gives (5, none); 5 and 9 give (5,
// 9). An end of 9 alone raises.
QString ModuleEditor::getContent(std::optional<int> start, std::optional<int> end)
{
    // Fetched before the range check, so with no editor bound that error is raised even when the
    // range is wrong too.
    EditActions &controller = editController();
    // Has to precede value_or(0) below, which would otherwise quietly turn a lone end into a range
    // from 0.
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

// Deletes by putting an empty string in place of the range: deleteContent(2, 5) becomes
// insertContent("", 2, 5) on the controller. A change to how the controller handles insertion
// therefore changes deletion as well.
void ModuleEditor::deleteContent(int start, int end)
{
    editController().insertContent(QString(), start, end);
}

// Missing offsets are passed on as none, not replaced by a number, so the controller decides where
// the text goes.
void ModuleEditor::insertContent(const QString &content, std::optional<int> start, std::optional<int> end)
{
    editController().insertContent(content, start, end);
}

// Nothing is awaited, so the work is already done when the call returns. Being a coroutine, it
// stores the error for a missing controller in the task, and the caller sees it only on awaiting.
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

// The controller is looked up once, before the wait. Binding another one during the save does not
// redirect the save already running.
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

namespace {

using hetu::Value;
namespace args = script_args;

// The table of what scripts may call on the editor. The keyboard, focus, save, import and
// word-info methods are not in it, so asking for them gives the "undefined" error.
class EditorClassBinding : public ModuleBinding
{
public:
    EditorClassBinding()
        : ModuleBinding(QStringLiteral("_Editor"), members())
    { }

private:
    // Adapts an operation without a result to a host function, which must return a Value. The
    // operation runs before none returns, so the callers' lambdas can capture their locals by
    // reference.
    static Value none(const std::function<void()> &operation)
    {
        return args::guarded([&] {
            operation();
            return Value();
        });
    }

    // Must stay static, because its result is an argument to the base constructor and it runs
    // before the object's base exists.
    static QMap<QString, hetu::HostFunction> members()
    {
        return {
            {QStringLiteral("_Editor.help"),
                [](const QList<Value> &) { return Value::text(ModuleEditor::help()); }},
            {QStringLiteral("_Editor.undo"), [](const QList<Value> &) { return none(&ModuleEditor::undo); }},
            {QStringLiteral("_Editor.redo"), [](const QList<Value> &) { return none(&ModuleEditor::redo); }},
            {QStringLiteral("_Editor.scrollToTop"),
                [](const QList<Value> &) { return none(&ModuleEditor::scrollToTop); }},
            {QStringLiteral("_Editor.scrollToBottom"),
                [](const QList<Value> &) { return none(&ModuleEditor::scrollToBottom); }},
            {QStringLiteral("_Editor.getTitleLength"),
                [](const QList<Value> &) {
                    return args::guarded([] { return Value::integer(ModuleEditor::getTitleLength()); });
                }},
            {QStringLiteral("_Editor.getContentLength"),
                [](const QList<Value> &) {
                    return args::guarded([] { return Value::integer(ModuleEditor::getContentLength()); });
                }},
            {QStringLiteral("_Editor.getTitle"),
                [](const QList<Value> &) {
                    return args::guarded([] { return Value::text(ModuleEditor::getTitle()); });
                }},
            {QStringLiteral("_Editor.getContent"),
                [](const QList<Value> &a) {
                    // Arguments are read in order, so when both are wrong the error names position
                    // 1. getContent(null, 9) passes the readers and raises in
                    // ModuleEditor::getContent.
                    const std::optional<int> start = args::optionalOffset(a, 0);
                    const std::optional<int> end = args::optionalOffset(a, 1);
                    return args::guarded([&] { return Value::text(ModuleEditor::getContent(start, end)); });
                }},
            {QStringLiteral("_Editor.getWords"),
                [](const QList<Value> &) {
                    return args::guarded([] { return Value::integer(ModuleEditor::getWords()); });
                }},
            {QStringLiteral("_Editor.setTitle"),
                [](const QList<Value> &a) {
                    // Read before none is entered, so a title of the wrong kind raises without
                    // touching the editor.
                    const QString title = args::text(a, 0);
                    return none([&] { ModuleEditor::setTitle(title); });
                }},
            {QStringLiteral("_Editor.setContent"),
                [](const QList<Value> &a) {
                    const QString content = args::text(a, 0);
                    // setContent("a") and setContent("a", null) both give no cursor offset here; 0
                    // is a real offset and is passed on as such.
                    const std::optional<int> cursor = args::optionalOffset(a, 1);
                    return none([&] { ModuleEditor::setContent(content, cursor); });
                }},
            {QStringLiteral("_Editor.getSelection"),
                [](const QList<Value> &) {
                    return args::guarded([] {
                        // The offsets are copied one by one into script integers in the
                        // controller's order, so offsets 3 and 8 reach the script as a list of 3
                        // and 8. An empty selection list gives an empty script list.
                        const QList<int> selection = ModuleEditor::getSelection();
                        QList<Value> items;
                        for (const int offset : selection)
                            items << Value::integer(offset);
                        return Value::list(items);
                    });
                }},
            {QStringLiteral("_Editor.setSelection"),
                [](const QList<Value> &a) {
                    // Both offsets are required: a null raises here, while the optional reader
                    // used for getContent would accept it.
                    const int start = args::offset(a, 0);
                    const int end = args::offset(a, 1);
                    return none([&] { ModuleEditor::setSelection(start, end); });
                }},
            {QStringLiteral("_Editor.deleteContent"),
                [](const QList<Value> &a) {
                    const int start = args::offset(a, 0);
                    const int end = args::offset(a, 1);
                    return none([&] { ModuleEditor::deleteContent(start, end); });
                }},
            {QStringLiteral("_Editor.insertContent"),
                [](const QList<Value> &a) {
                    const QString content = args::text(a, 0);
                    // The offsets sit at positions 1 and 2, after the text. insertContent("a",
                    // null, 4) therefore arrives as no start and an end of 4.
                    const std::optional<int> start = args::optionalOffset(a, 1);
                    const std::optional<int> end = args::optionalOffset(a, 2);
                    return none([&] { ModuleEditor::insertContent(content, start, end); });
                }},
        };
    }
};

} // namespace

// Each call builds a new binding with its own member map. The bindings share the static slot, so
// they all act on the same controller.
std::shared_ptr<hetu::ExternalClass> ModuleEditor::getBinding() const
{
    return std::make_shared<EditorClassBinding>();
}
