#pragma once

#include <QObject>
#include <QPointer>

// A reference to an object that someone else owns. When the object is a QObject the reference
// empties itself once that object is destroyed, so a holder never reaches a dead page or editor.
template<typename T> class TargetRef
{
public:
    TargetRef() = default;
    TargetRef(T *target) // NOLINT(google-explicit-constructor): a plain pointer is a reference
        : _target(target)
        , _guard(dynamic_cast<QObject *>(target))
        , _guarded(!_guard.isNull())
    { }

    T *get() const { return _guarded && _guard.isNull() ? nullptr : _target; }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = TargetRef(); }

private:
    T *_target = nullptr;
    QPointer<QObject> _guard;
    bool _guarded = false;
};
