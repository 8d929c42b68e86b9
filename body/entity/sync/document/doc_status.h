#pragma once

#include <cstdint>

// Mixed into query projections that carry a document's change and conflict.
class DocStatus
{
public:
    std::int64_t change = 0;
    std::int64_t conflict = 0;

    // Synced while no account is signed in (uid 0), otherwise when nothing waits and nothing conflicts.
    bool synced(std::int64_t currentUid) const { return currentUid == 0 || (change == 0 && conflict == 0); }
};
