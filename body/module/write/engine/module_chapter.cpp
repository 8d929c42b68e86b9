/*
 * Carries out chapter commands for scripts and the host on whatever delegate is currently bound.
 * The static methods fetch the delegate from one shared slot, take the open chapter session and
 * the writer model from it, and act on those. bindAction must therefore run before the commands,
 * and unbindAction empties the slot again. Switching and deleting are coroutines that can outlast
 * the page, so they watch the model through a QPointer and test it again after waiting. The
 * binding class at the end exposes part of these methods to scripts under "_Chapter." names.
 */
#include "module/write/engine/module_chapter.h"

#include "module/editor/edit_actions.h"
#include "module/write/engine/chapter_action_delegate.h"
#include "module/write/engine/module_binding.h"
#include "module/write/engine/module_editor.h"
#include "module/write/engine/module_slot.h"
#include "module/write/engine/script_pending.h"
#include "module/write/session/chapter_session.h"
#include "module/write/session/writer_model.h"
#include "tool/tasks/detach_logged.h"
#include "tool/toast/toasts.h"
#include "util/global_slate.h"

#include <QPointer>

namespace {

// Both statics are built on the first call, the slot before the callback that clears it. The
// callback is registered once, however often the slot is fetched.
ModuleSlot<ChapterActionDelegate> &chapterSlot()
{
    static ModuleSlot<ChapterActionDelegate> instance("_Chapter");
    static const GlobalSlate::Member joined("ModuleSlot _Chapter", [] { instance.clear(); });
    return instance;
}

} // namespace

ModuleChapter::ModuleChapter()
    : EngineModule(QStringLiteral("Chapter"))
{ }

// This text is kept apart from the map in ChapterClassBinding. A member added to one has to be
// added to the other, or help and the callable members drift apart.
QString ModuleChapter::declareStatement()
{
    return declarationOf(QStringLiteral("_Chapter"),
        {"help()", "  ", "switchChapter(chapterId: num)", "  ", "showChapterInfo()", "  ", "deleteChapter()",
            "  ", "previewChapter()"});
}

QString ModuleChapter::help()
{
    return helpText(QStringLiteral("Chapter"), declareStatement());
}

void ModuleChapter::unbindAction()
{
    chapterSlot().clear();
}

void ModuleChapter::bindAction(ChapterActionDelegate *delegate)
{
    chapterSlot().bind(delegate);
}

ChapterActionDelegate &ModuleChapter::chapterAction()
{
    return chapterSlot().require();
}

// Resolves the requested id to a real chapter id, then opens that one. With chapter 7 open, 7
// returns at once, 12 opens chapter 12, and nextId (-3) opens the id getNextId finds, or shows a
// toast and stops when there is none.
QCoro::Task<void> ModuleChapter::switchChapter(std::int64_t chapterId)
{
    ChapterActionDelegate &action = chapterAction();
    // Becomes null by itself when the model is destroyed, which can happen while this coroutine is
    // suspended.
    QPointer<WriterModel> model(action.model());
    if (chapterId == createId && model && model->onCreateChapter)
        model->onCreateChapter();
    const ChapterSession &open = action.chapter();
    // A copy, so the book and volume ids stay those of the chapter the switch started from even if
    // the session changes during the wait below.
    const WriteChapterParam current = open.param();
    std::int64_t target = chapterId;
    if (chapterId > 0) {
        if (chapterId == current.chapterId)
            co_return;
    } else if (chapterId == createId) {
        auto creating = model->chapters().createEmptyChapter(current.bookId, current.volumeId);
        const DocumentSpecialClient created = co_await std::move(creating);
        // The new chapter has its own id from here on, while chapterId stays createId (0) and
        // still marks the request as a creation.
        target = created.id;
    } else if (chapterId == previousId || chapterId == nextId) {
        // Neighbours are looked up by the open chapter's sort value within its volume, not by
        // counting its id up or down.
        const std::optional<std::int64_t> found = chapterId == previousId
            ? model->chapters().getPreviousId(current.bookId, current.volumeId, open.sort())
            : model->chapters().getNextId(current.bookId, current.volumeId, open.sort());
        if (!found) {
            Toasts::showInfo(
                chapterId == previousId ? QStringLiteral("没有上一章了") : QStringLiteral("没有下一章了"));
            co_return;
        }
        target = *found;
    }
    // Needed after the creation wait: the model may be gone by now, and then nothing is opened.
    if (!model)
        co_return;
    WriteChapterParam next;
    next.bookId = current.bookId;
    next.volumeId = current.volumeId;
    next.chapterId = target;
    // Tests the requested id, not target, which already holds the created chapter's id.
    next.created = chapterId == createId;
    next.displayMode = DisplayMode::tab;
    auto opening = model->openChapter(next);
    co_await std::move(opening);
}

void ModuleChapter::showChapterInfo()
{
    ChapterActionDelegate &action = chapterAction();
    // The result is unused, but the call comes first so that if it throws, onShowChapterInfo does
    // not run.
    action.chapter();
    action.onShowChapterInfo();
}

// Finishes without trashing anything when the model is gone, when it has no confirm callback, or
// when the user declines.
QCoro::Task<void> ModuleChapter::deleteChapter()
{
    ChapterActionDelegate &action = chapterAction();
    // Read before the question is asked, so the answer applies to the chapter that was open then,
    // even if another is opened meanwhile.
    const std::int64_t chapterId = action.chapter().param().chapterId;
    QPointer<WriterModel> model(action.model());
    // The chapter is the active session: the page's editor gives up the keyboard of its area.
    if (EditActions *editor = ModuleEditor::editControllerOpt())
        editor->hideKeyboard();
    if (!model || !model->confirm)
        co_return;
    auto asking = model->confirm(QStringLiteral("删除章节"),
        QStringLiteral("章节删除后，可通过章节回收站恢复，是否确认删除？"), QString(), QString());
    const bool confirmed = co_await std::move(asking);
    // The dialog can stay open for long, so the model is tested a second time before it is used.
    if (!confirmed || !model)
        co_return;
    // Not awaited: this coroutine can complete before the chapter is in the trash, so a caller
    // must not take its end as proof of the move.
    detachLogged(model->chapters().trashChapter(chapterId), QStringLiteral("ModuleChapter.deleteChapter"));
}

void ModuleChapter::previewChapter()
{
    ChapterActionDelegate &action = chapterAction();
    action.onPreviewChapter(action.chapter());
}

void ModuleChapter::exportChapter()
{
    ChapterActionDelegate &action = chapterAction();
    action.chapter();
    action.onExportChapter();
}

ChapterInfoVo ModuleChapter::getChapterInfo()
{
    return chapterAction().chapter().getChapterInfo();
}

QCoro::Task<void> ModuleChapter::waitingSave()
{
    ChapterActionDelegate &action = chapterAction();
    // An open chapter's own save takes precedence. The co_return inside keeps the editor's save
    // below from running as well.
    if (ChapterSession *chapter = action.chapterOpt()) {
        auto waiting = chapter->waitingSave();
        co_await std::move(waiting);
        co_return;
    }
    auto saving = ModuleEditor::saveContent();
    co_await std::move(saving);
}

namespace {

using hetu::Value;
namespace args = script_args;

// Maps script names to the static methods above. exportChapter, getChapterInfo and waitingSave are
// left out, so a script asking for them gets the "undefined" error. The lambdas hold no state of
// their own and find the delegate at call time.
class ChapterClassBinding : public ModuleBinding
{
public:
    ChapterClassBinding()
        : ModuleBinding(QStringLiteral("_Chapter"),
            {
                {QStringLiteral("_Chapter.help"),
                    [](const QList<Value> &) { return Value::text(ModuleChapter::help()); }},
                {QStringLiteral("_Chapter.switchChapter"),
                    [](const QList<Value> &a) {
                        // Read outside guarded, because the reader already raises a ScriptError.
                        const qint64 chapterId = args::integer(a, 0);
                        return args::guarded([&] {
                            // Called for its failure alone. With no delegate bound it raises here,
                            // where guarded can catch it; inside the coroutine the same error
                            // would be stored in the task instead.
                            ModuleChapter::chapterAction();
                            return ScriptPending::of(ModuleChapter::switchChapter(chapterId));
                        });
                    }},
                {QStringLiteral("_Chapter.showChapterInfo"),
                    [](const QList<Value> &) {
                        return args::guarded([] {
                            ModuleChapter::showChapterInfo();
                            return Value();
                        });
                    }},
                {QStringLiteral("_Chapter.deleteChapter"),
                    [](const QList<Value> &) {
                        return args::guarded([] {
                            // Checks the delegate and the open chapter before the coroutine
                            // starts, so either failure reaches the script directly from this
                            // call.
                            ModuleChapter::chapterAction().chapter();
                            return ScriptPending::of(ModuleChapter::deleteChapter());
                        });
                    }},
                {QStringLiteral("_Chapter.previewChapter"),
                    [](const QList<Value> &) {
                        return args::guarded([] {
                            ModuleChapter::previewChapter();
                            return Value();
                        });
                    }},
            })
    { }
};

} // namespace

std::shared_ptr<hetu::ExternalClass> ModuleChapter::getBinding() const
{
    return std::make_shared<ChapterClassBinding>();
}
