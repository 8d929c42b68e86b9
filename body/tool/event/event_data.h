#pragma once

// The base of every event on the bus.
class EventData
{
public:
    virtual ~EventData() = default;
};
