/*
 * Lets a bag find its slots without a hand-written list. Each slot records its byte offset in the
 * bag while being constructed, and queries and clear() walk those offsets from the bag's own
 * address, descending into nested bags.
 */
#include "util/hook_bag.h"

MissingHook::MissingHook(const char *bag, const char *slot)
    : AppException(QStringLiteral("未装配 ") + QLatin1String(bag) + QLatin1Char('.') + QLatin1String(slot))
{ }

HookSlot::HookSlot(HookBag *bag, const char *name, bool required)
    : _bag(bag->_name)
    , _name(name)
    , _required(required)
{
    // The HookBag base is built before the derived bag's members, so the list exists by now. The
    // slot must lie inside the bag object itself, or the offset would be wrong in a copy.
    bag->_slots.push_back(reinterpret_cast<const char *>(this) - reinterpret_cast<const char *>(bag));
}

QString HookSlot::fullName() const
{
    return QLatin1String(_bag) + QLatin1Char('.') + QLatin1String(_name);
}

void HookSlot::missing() const
{
    throw MissingHook(_bag, _name);
}

HookBag::HookBag(const char *name)
    : _name(name)
{ }

void HookBag::nest(HookBag &inner)
{
    // Inner must likewise be a member of this bag.
    _nested.push_back(reinterpret_cast<const char *>(&inner) - reinterpret_cast<const char *>(this));
}

template<typename Visit> void HookBag::forEachSlot(Visit visit) const
{
    const char *base = reinterpret_cast<const char *>(this);
    // The cast away from const lets clear() share this walk with the const queries.
    for (const std::ptrdiff_t offset : _slots)
        visit(*const_cast<HookSlot *>(reinterpret_cast<const HookSlot *>(base + offset)));
    for (const std::ptrdiff_t offset : _nested)
        reinterpret_cast<const HookBag *>(base + offset)->forEachSlot(visit);
}

QStringList HookBag::missingRequired() const
{
    QStringList missing;
    forEachSlot([&missing](const HookSlot &slot) {
        if (slot.required() && !slot.isSet())
            missing << slot.fullName();
    });
    return missing;
}

QStringList HookBag::requiredSlots() const
{
    QStringList names;
    forEachSlot([&names](const HookSlot &slot) {
        if (slot.required())
            names << slot.fullName();
    });
    return names;
}

QStringList HookBag::optionalSlots() const
{
    QStringList names;
    forEachSlot([&names](const HookSlot &slot) {
        if (!slot.required())
            names << slot.fullName();
    });
    return names;
}

void HookBag::clear()
{
    forEachSlot([](HookSlot &slot) { slot.reset(); });
}
