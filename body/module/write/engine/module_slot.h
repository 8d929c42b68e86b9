#pragma once

#include "module/write/target_ref.h"
#include "util/app_exception.h"

#include <QString>

// The process-wide slot of one module's target: filled by mounting, emptied by unmounting.
template<typename T> class ModuleSlot
{
public:
    explicit ModuleSlot(const char *id)
        : _id(id)
    { }

    void bind(T *target) { _ref = TargetRef<T>(target); }
    void clear() { _ref.reset(); }
    T *get() const { return _ref.get(); }
    // The target; raises "<id>未初始化" when the slot is empty.
    T &require() const
    {
        if (T *target = _ref.get())
            return *target;
        throw AppException(QString::fromLatin1(_id) + QStringLiteral("未初始化"));
    }

private:
    const char *_id;
    TargetRef<T> _ref;
};

// Builds a declaration text: "external class <id> {", the member lines, "}" and four spaces.
QString declarationOf(const QString &id, std::initializer_list<const char *> members);
