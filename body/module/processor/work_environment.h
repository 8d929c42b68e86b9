#pragma once

#include "tool/storage/local_file_storage.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

// What the worker learns of the program when it gets ready (the answer of "Tool"/"onWorkReady"):
// the debug flag, its own copy of the three folders, the device record and the uid it starts with.
// Set once per worker.
class WorkEnvironment
{
public:
    // Takes the six values of the answer; a second call, or an answer of another shape, fails.
    void assign(const nlohmann::ordered_json &answer);
    bool isReady() const { return _ready; }

    bool debug() const { return _debug; }
    const LocalFileStorage &storage() const { return _storage; }
    const nlohmann::ordered_json &devices() const { return _devices; }
    QString deviceId() const;
    qint64 uid() const { return _uid; }

private:
    bool _ready = false;
    bool _debug = false;
    LocalFileStorage _storage;
    nlohmann::ordered_json _devices;
    qint64 _uid = 0;
};
