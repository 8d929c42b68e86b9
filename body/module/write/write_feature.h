#pragma once

#include "module/write/target_ref.h"
#include "module/write/write_page_action.h"

#include <QCoroTask>
#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class QWidget;
class Shortcut;

// One editor feature of the writing page: its id (unique; the key stored in the toolbar lists),
// name (also the toolbar tooltip), description (shown in the feature picker) and icon glyph. A feature
// runs natively (ScriptOptimize), draws a live icon (WriteFeatureActivity), or carries a script that
// the feature engine runs.
class WriteFeature
{
public:
    WriteFeature() = default;
    WriteFeature(QString id, QString name, QString description, uint glyph = 0)
        : id(std::move(id))
        , name(std::move(name))
        , description(std::move(description))
        , glyph(glyph)
    { }
    WriteFeature(const WriteFeature &) = default;
    WriteFeature &operator=(const WriteFeature &) = default;
    virtual ~WriteFeature() = default;

    // The script source; a feature without one raises "不可执行的脚本".
    virtual QString script() const;

    // Equal when of the same concrete type with the same id.
    bool operator==(const WriteFeature &other) const;

    QString id;
    QString name;
    QString description;
    uint glyph = 0;
};

using WriteFeaturePtr = std::shared_ptr<WriteFeature>;

size_t qHash(const WriteFeature &feature, size_t seed = 0);
// "WriteFeature{id: <id>, name: <name>}".
QString toString(const WriteFeature &feature);

// A feature that runs natively: the engine calls runDirect instead of any script and does not wait.
class ScriptOptimize
{
public:
    virtual ~ScriptOptimize() = default;
    virtual QCoro::Task<void> runDirect() = 0;
};

// A native feature that also needs the writing page: the page sets itself as `state` each time it
// builds the feature's toolbar button; before that the feature cannot run.
class ScriptStateful : public ScriptOptimize
{
public:
    TargetRef<WritePageAction> state;
};

// A feature with a live toolbar icon that handles its own click; never run by the engine.
class WriteFeatureActivity
{
public:
    virtual ~WriteFeatureActivity() = default;
    // The icon view of the toolbar slot (made by the desktop side of the feature).
    virtual QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) = 0;
    virtual QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) = 0;
};

// A tab of the feature picker.
struct WriteFeatureCategory
{
    QString name;
    QList<WriteFeaturePtr> features;
};
