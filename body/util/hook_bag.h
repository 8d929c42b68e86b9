#pragma once

#include "util/app_exception.h"

#include <QStringList>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class HookBag;

// A required hook called while nobody has filled it. Start-up refuses to go on while a required hook
// of the program's bags is empty, so in the program this means a bag was emptied after that check.
class MissingHook : public AppException
{
public:
    MissingHook(const char *bag, const char *slot);
};

// One named entry of a HookBag; it joins the bag it is declared in when it is made. A copy of a bag
// already lists its slots, so a slot's copy joins nothing.
class HookSlot
{
public:
    const char *name() const { return _name; }
    bool required() const { return _required; }
    // "<bag>.<slot>".
    QString fullName() const;
    virtual bool isSet() const = 0;
    virtual void reset() = 0;

protected:
    HookSlot(HookBag *bag, const char *name, bool required);
    HookSlot(const HookSlot &) = default;
    // A slot keeps its own name when another one's content is assigned to it.
    HookSlot &operator=(const HookSlot &) { return *this; }
    virtual ~HookSlot() = default;

    [[noreturn]] void missing() const;

private:
    const char *_bag;
    const char *_name;
    bool _required;
};

// A set of hooks that other parts of the program fill: each one either Required (start-up fails
// while it is empty) or Optional (its declaration says what a call does while it is empty).
//
//     struct Hooks : HookBag {
//         Hooks() : HookBag("Owner::Hooks") { }
//         Required<QCoro::Task<>()> open {this, "open"};
//         // The rooms are not built yet: nobody is locked in.
//         Optional<bool()> inRoom {this, "inRoom", [] { return false; }};
//     };
//
// Bags copy and assign like values (a copy keeps the list of its slots).
class HookBag
{
public:
    const char *bagName() const { return _name; }
    // "<bag>.<slot>" of the required slots nobody has filled, those of nested bags included.
    QStringList missingRequired() const;
    // "<bag>.<slot>" of every required, or of every optional, slot.
    QStringList requiredSlots() const;
    QStringList optionalSlots() const;
    // Empties every slot (an optional one goes back to its behaviour when empty).
    void clear();

protected:
    explicit HookBag(const char *name);
    HookBag(const HookBag &) = default;
    HookBag &operator=(const HookBag &) = default;
    ~HookBag() = default;

    // A bag held as a member of this one: its slots count as this bag's.
    void nest(HookBag &inner);

private:
    friend class HookSlot;
    template<typename Visit> void forEachSlot(Visit visit) const;

    const char *_name;
    // Where the slots and nested bags lie, counted in bytes from this bag: the same for every copy.
    std::vector<std::ptrdiff_t> _slots;
    std::vector<std::ptrdiff_t> _nested;
};

template<typename Signature> class Required;

// A function the program must fill before it starts; a call while it is empty throws MissingHook.
template<typename R, typename... Args> class Required<R(Args...)> : public HookSlot
{
public:
    using Function = std::function<R(Args...)>;

    Required(HookBag *bag, const char *name)
        : HookSlot(bag, name, true)
    { }

    Required &operator=(Function function)
    {
        _function = std::move(function);
        return *this;
    }
    explicit operator bool() const { return bool(_function); }
    R operator()(Args... args) const
    {
        if (!_function)
            missing();
        return _function(std::forward<Args>(args)...);
    }
    // What was filled in (empty while nobody has), for an interface that takes a std::function.
    const Function &function() const { return _function; }

    bool isSet() const override { return bool(_function); }
    void reset() override { _function = nullptr; }

private:
    Function _function;
};

// An object the program must give before it starts; reading it while it is null throws MissingHook.
template<typename T> class Required<T *> : public HookSlot
{
public:
    Required(HookBag *bag, const char *name)
        : HookSlot(bag, name, true)
    { }

    Required &operator=(T *value)
    {
        _value = value;
        return *this;
    }
    explicit operator bool() const { return _value != nullptr; }
    T *get() const
    {
        if (!_value)
            missing();
        return _value;
    }
    T *operator->() const { return get(); }
    T &operator*() const { return *get(); }

    bool isSet() const override { return _value != nullptr; }
    void reset() override { _value = nullptr; }

private:
    T *_value = nullptr;
};

template<typename Signature> class Optional;

// A function the program may leave empty; a call then runs `whenEmpty`, which the declaration gives.
template<typename R, typename... Args> class Optional<R(Args...)> : public HookSlot
{
public:
    using Function = std::function<R(Args...)>;

    Optional(HookBag *bag, const char *name, Function whenEmpty)
        : HookSlot(bag, name, false)
        , _whenEmpty(std::move(whenEmpty))
    { }

    Optional &operator=(Function function)
    {
        _function = std::move(function);
        return *this;
    }
    // Whether somebody has filled it.
    explicit operator bool() const { return bool(_function); }
    R operator()(Args... args) const
    {
        const Function &run = _function ? _function : _whenEmpty;
        return run(std::forward<Args>(args)...);
    }

    bool isSet() const override { return bool(_function); }
    void reset() override { _function = nullptr; }

private:
    Function _function;
    Function _whenEmpty;
};

// An object the program may leave out; get() then gives `whenEmpty` (usually null, with the
// declaration saying what null means to its users).
template<typename T> class Optional<T *> : public HookSlot
{
public:
    Optional(HookBag *bag, const char *name, T *whenEmpty)
        : HookSlot(bag, name, false)
        , _whenEmpty(whenEmpty)
    { }

    Optional &operator=(T *value)
    {
        _value = value;
        return *this;
    }
    explicit operator bool() const { return _value != nullptr; }
    T *get() const { return _value ? _value : _whenEmpty; }

    bool isSet() const override { return _value != nullptr; }
    void reset() override { _value = nullptr; }

private:
    T *_value = nullptr;
    T *_whenEmpty;
};
