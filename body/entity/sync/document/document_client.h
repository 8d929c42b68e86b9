#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The key of a document: its cloud id and type.
struct DocumentIdentity
{
    QString cid;
    int type = 0;
};

// A document with its change state: 0 synced, a positive attribute mask, -1 created, -2 deleted.
struct Document : DocumentIdentity
{
    std::int64_t change = 0;

    QString toString() const;
};

// One row of the `document` table with the transient flags the engine carries along.
class DocumentClient : public Document
{
public:
    virtual ~DocumentClient() = default;

    std::int64_t id = 0;
    QString chain;
    std::int64_t size = 0;
    bool sizeChanged = false;
    std::int64_t conflict = 0;
    int level = 0;
    std::int64_t changed = 0;
    std::int64_t status = 0;
    std::optional<std::int64_t> pid;
    bool syncChange = false;
    std::optional<std::int64_t> storedChange;
    std::optional<std::int64_t> modifyChange;

    // Copies every field, the transient ones included.
    void copy(const DocumentClient &other) { *this = other; }
    // Stores a different size and marks it changed; an equal size changes nothing.
    void setDocumentSize(std::int64_t newSize);

    virtual QString toString() const;
};

// Status flag: a diff-transferred attribute failed to patch when a package was applied.
inline constexpr std::int64_t statusPatchFailed = 1;
