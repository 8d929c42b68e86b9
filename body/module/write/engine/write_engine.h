#pragma once

#include "module/write/write_feature.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class ChapterActionDelegate;
class EditActions;
class EngineModule;
class OutlineActionDelegate;
class WritePageAction;

// Runs the editor features of one writing page: native ones directly, scripted ones in a fresh
// interpreter with the script modules the script names. Mounting fills the modules' slots with the
// page's objects; unmounting empties them.
class WriteEngine
{
public:
    using ModuleTable = QList<std::pair<QString, std::shared_ptr<EngineModule>>>;

    WriteEngine();
    ~WriteEngine();
    WriteEngine(const WriteEngine &) = delete;
    WriteEngine &operator=(const WriteEngine &) = delete;

    // Mounts "_Editor", "_Composing", "_Clipboard", "_Toast", "_Chapter" and "_Outline" (in this order).
    void mountAction(EditActions *editController, EditActions *composingController,
        ChapterActionDelegate *chapterAction, OutlineActionDelegate *outlineAction);
    // Mounts "_Panel" on the writing page.
    void mountPageAction(WritePageAction *page);
    // Empties the slot of every module of the table, in table order.
    void unmountAction();

    // Runs a feature that is not an activity feature: a native one is started and not waited for; a
    // scripted one is run to its end. Every failure is dropped (logged at debug level).
    QCoro::Task<void> execute(WriteFeaturePtr feature);

    // The modules a script names ("_Editor." ...), each once in order of first mention, and their
    // declarations, one per line.
    struct Prelude
    {
        QStringList ids;
        QString text;
    };
    Prelude prelude(const QString &source) const;
    // Runs a script in a new interpreter with the modules it names; raises the script's failure.
    QCoro::Task<void> _runScript(QString source);

    // Module id to module, in insertion order.
    const ModuleTable &modules() const { return _modules; }
    std::shared_ptr<EngineModule> module(const QString &id) const;

private:
    void put(std::shared_ptr<EngineModule> module);
    static QCoro::Task<void> runDirect(WriteFeaturePtr feature, QString where);

    ModuleTable _modules;
};
