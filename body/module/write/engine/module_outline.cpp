/*
 * Gives scripts the "_Outline" module, which acts on the outline open in the writing page. One
 * process-wide slot holds the delegate: bindAction fills it, unbindAction empties it, and the
 * static operations fetch it through outlineAction, so they raise while nothing is bound.
 * OutlineClassBinding maps script calls onto those same static operations, and switchOutline comes
 * back to the script as a pending value it can await.
 */
#include "module/write/engine/module_outline.h"

#include "module/write/engine/module_binding.h"
#include "module/write/engine/module_slot.h"
#include "module/write/engine/outline_action_delegate.h"
#include "module/write/engine/script_pending.h"
#include "module/write/session/outline_session.h"
#include "module/write/session/writer_model.h"
#include "util/global_slate.h"

#include <QPointer>

namespace {

// Both statics are made on the first call, instance before joined, so the clearing function handed
// to GlobalSlate refers to a slot that already exists.
ModuleSlot<OutlineActionDelegate> &outlineSlot()
{
    static ModuleSlot<OutlineActionDelegate> instance("_Outline");
    static const GlobalSlate::Member joined("ModuleSlot _Outline", [] { instance.clear(); });
    return instance;
}

} // namespace

ModuleOutline::ModuleOutline()
    : EngineModule(QStringLiteral("Outline"))
{ }

QString ModuleOutline::declareStatement()
{
    // Entries of blanks only come out as spacing lines, while "help()" becomes "  static fun
    // help();". Changing an entry changes the help text too.
    return declarationOf(QStringLiteral("_Outline"),
        {"help()", "  ", "switchOutline(outlineId: num)", "  ", "showOutlineInfo()", "  ", "exportOutline()",
            "  ", "deleteOutline()"});
}

QString ModuleOutline::help()
{
    return helpText(QStringLiteral("Outline"), declareStatement());
}

void ModuleOutline::unbindAction()
{
    outlineSlot().clear();
}

void ModuleOutline::bindAction(OutlineActionDelegate *delegate)
{
    outlineSlot().bind(delegate);
}

OutlineActionDelegate &ModuleOutline::outlineAction()
{
    return outlineSlot().require();
}

QCoro::Task<void> ModuleOutline::switchOutline(std::int64_t outlineId)
{
    OutlineActionDelegate &action = outlineAction();
    WriteOutlineParam next;
    // The book is taken from the outline now open, so a switch stays within that book. This also
    // raises when the active session is not an outline.
    next.bookId = action.outline().param().bookId;
    next.outlineId = outlineId;
    next.displayMode = DisplayMode::tab;
    QPointer<WriterModel> model(action.model());
    if (!model)
        co_return;
    auto opening = model->openOutline(next);
    co_await std::move(opening);
}

void ModuleOutline::showOutlineInfo()
{
    outlineAction().outline();
}

namespace {

using hetu::Value;
namespace args = script_args;

// exportOutline and deleteOutline are declared and not bound: a call is "undefined".
class OutlineClassBinding : public ModuleBinding
{
public:
    OutlineClassBinding()
        : ModuleBinding(QStringLiteral("_Outline"),
            {
                {QStringLiteral("_Outline.help"),
                    [](const QList<Value> &) { return Value::text(ModuleOutline::help()); }},
                {QStringLiteral("_Outline.switchOutline"),
                    [](const QList<Value> &a) {
                        const qint64 outlineId = args::integer(a, 0);
                        return args::guarded([&] {
                            // An exception thrown inside the switchOutline coroutine is kept in
                            // its task and appears when that is awaited. This extra check makes a
                            // missing delegate or outline fail at the call itself, inside guarded.
                            ModuleOutline::outlineAction().outline();
                            return ScriptPending::of(ModuleOutline::switchOutline(outlineId));
                        });
                    }},
                {QStringLiteral("_Outline.showOutlineInfo"),
                    [](const QList<Value> &) {
                        return args::guarded([] {
                            ModuleOutline::showOutlineInfo();
                            return Value();
                        });
                    }},
            })
    { }
};

} // namespace

std::shared_ptr<hetu::ExternalClass> ModuleOutline::getBinding() const
{
    return std::make_shared<OutlineClassBinding>();
}
