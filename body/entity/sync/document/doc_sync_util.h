#pragma once

#include <QString>

#include <cstdint>

// Change masks and the upload history ("chain") of a document: steps "<sequence>:<mask>" joined by
// ",", oldest first; mask -1 marks the creating package, -2 the deleting one.
class DocSyncUtil
{
public:
    static QString makeNewChain(std::int64_t sequence);
    // The chain of a document whose first package deletes it (it was never seen uploaded).
    static QString makeDeletedChain(std::int64_t sequence);
    // Records that package `sequence` carried the document with state `change`.
    static QString makeChain(const QString &chain, std::int64_t sequence, std::int64_t change);
    // The attributes that packages newer than `sequence` carried: 0 none, -1 creation, -2 deletion.
    static std::int64_t getChange(const QString &chain, std::int64_t sequence);
};

class ChangeState
{
public:
    static constexpr std::int64_t synced = 0;
    static constexpr std::int64_t created = -1;
    static constexpr std::int64_t deleted = -2;

    static bool has(std::int64_t mask, std::int64_t bits) { return (mask & bits) != 0; }
    // -1 stays -1; any other value keeps only the bits not removed.
    static std::int64_t remove(std::int64_t mask, std::int64_t bits)
    {
        return mask == -1 ? -1 : (mask & ~bits);
    }
    // ORs bits into a change state; -1 stays -1.
    static std::int64_t add(std::int64_t mask, std::int64_t bits) { return mask == -1 ? -1 : (mask | bits); }
};
