#pragma once

#include "tool/event/event_bus.h"
#include "util/app_enums.h"

#include <functional>

// The events of the bus. Each has a shortcut registerEvent(context, callback) for its own class.
template<typename Self> class BusEvent : public EventData
{
public:
    static EventBus::Cancel registerEvent(QObject *context, std::function<void(const Self &)> callback)
    {
        return EventBus::instance().registerEvent<Self>(context, std::move(callback));
    }
};

// The login state changed (after every login and logout). hasGuestData is true only after a login
// from the offline guest whose books stay to be moved into the new account.
class EventMasterStatus : public BusEvent<EventMasterStatus>
{
public:
    explicit EventMasterStatus(bool hasGuestData = false)
        : hasGuestData(hasGuestData)
    { }
    bool hasGuestData;
};

// Account information changed: the sum of the sections refreshed (2 profile, 4 bound accounts,
// 8 membership, 16 wallet), or -1 for everything (login, logout).
class EventMasterInfo : public BusEvent<EventMasterInfo>
{
public:
    static constexpr int all = -1;
    static constexpr int profile = 2;
    static constexpr int account = 4;
    static constexpr int member = 8;
    static constexpr int wallet = 16;

    explicit EventMasterInfo(int flags = all)
        : flags(flags)
    { }
    int flags;
};

// The devices logged in to the account changed.
class EventDeviceStatus : public BusEvent<EventDeviceStatus>
{
};

// The bookshelf switched its display mode.
class BookDisplayChangeEvent : public BusEvent<BookDisplayChangeEvent>
{
public:
    explicit BookDisplayChangeEvent(BookDisplay display)
        : display(display)
    { }
    BookDisplay display;
};

// The right-hand pane of the user centre is to show another view.
enum class MineRightView { empty, accountBind, themeModel, aboutUs, userInfo };

class MineRightChangeEvent : public BusEvent<MineRightChangeEvent>
{
public:
    explicit MineRightChangeEvent(MineRightView view)
        : view(view)
    { }
    MineRightView view;
};
