#pragma once

#include <QString>

#include <cstdint>

// How urgently a sync is asked for; each level carries its debounce delay.
enum class EmergencyLevel {
    ignore,
    _immediate,
    _immediateCheckout,
    fate,
    important,
    normal,
    trivial,
    writer
};

// The level's debounce delay in milliseconds.
std::int64_t emergencyDelayMs(EmergencyLevel level);
QString toString(EmergencyLevel level);

// The kind of a status notice.
enum class DocumentStatus { create, modify, delete_, reset };

QString toString(DocumentStatus status);
