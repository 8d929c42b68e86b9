#pragma once

#include <QString>

#include <memory>

namespace hetu {
class ExternalClass;
}

// One script module of the feature engine: an external class of the script language ("_" + name)
// bound to one target of the writing page that sits in a process-wide slot of the module.
class EngineModule
{
public:
    explicit EngineModule(QString name);
    virtual ~EngineModule() = default;
    EngineModule(const EngineModule &) = delete;
    EngineModule &operator=(const EngineModule &) = delete;

    // "_" + name.
    static QString nameToId(const QString &name);
    // "模块：" + name + "\n" + the declaration text from its first "{" on.
    static QString helpText(const QString &name, const QString &declaration);

    const QString &name() const { return _name; }
    QString id() const { return nameToId(_name); }

    // The declaration of the module's external class, as the script sees it.
    virtual QString getDeclareStatement() const = 0;
    // The declaration a script runs against; the module's declaration unless it takes values that a
    // script can only give in another form.
    virtual QString scriptDeclaration() const { return getDeclareStatement(); }
    // A new binding object whose class id is the module's id.
    virtual std::shared_ptr<hetu::ExternalClass> getBinding() const = 0;
    // Empties the module's slot.
    virtual void unbindAction() = 0;

private:
    QString _name;
};
