#pragma once

#include "tool/storage/local_file_storage.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

// What the UI thread tells the worker when it gets ready ("Tool"/"onWorkReady").
struct WorkReadyValues
{
    bool debug = false;
    QString dataDir;
    QString cacheDir;
    std::optional<QString> documentDir;
    // The device record as its fields.
    nlohmann::ordered_json devices = nlohmann::ordered_json::object();
    // The setting "MasterUid" (0 when not set).
    qint64 uid = 0;
};

// What the worker learns of the program when it gets ready: the debug flag, its own copy of the
// three folders, the device record and the uid it starts with. Set once per worker.
class WorkEnvironment
{
public:
    // A second call fails.
    void assign(const WorkReadyValues &values);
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
