#pragma once

#include "module/write/panel_name.h"
#include "util/hetu/external_class.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

// The binding of one module's external class: its members by full name ("_Editor.getTitle").
class ModuleBinding : public hetu::ExternalClass
{
public:
    ModuleBinding(QString id, QMap<QString, hetu::HostFunction> members);

    QString id() const override { return _id; }
    // An unknown member raises the interpreter's "undefined" error.
    hetu::HostFunction member(const QString &fullName) const override;

private:
    QString _id;
    QMap<QString, hetu::HostFunction> _members;
};

// How a binding reads a call's positional values: each reader raises a ScriptError naming the
// position when the value is missing or of another kind.
namespace script_args {

QString text(const QList<hetu::Value> &args, int index);
qint64 integer(const QList<hetu::Value> &args, int index);
// An integer that fits the editor's offsets.
int offset(const QList<hetu::Value> &args, int index);
std::optional<int> optionalOffset(const QList<hetu::Value> &args, int index);
std::optional<QString> optionalText(const QList<hetu::Value> &args, int index);
// A panel's name as text ("search").
PanelName panel(const QList<hetu::Value> &args, int index);

// Runs a module operation for a script: its failure becomes a ScriptError with the same message.
hetu::Value guarded(const std::function<hetu::Value()> &operation);

} // namespace script_args
