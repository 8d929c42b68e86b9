#include "util/global_slate.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Entry
{
    const char *name;
    std::function<void()> reset;
};

struct Registry
{
    std::mutex lock;
    std::vector<Entry> entries;
};

// Never destroyed: a global may still be made (and join) while the process exits.
Registry &registry()
{
    static auto *made = new Registry;
    return *made;
}

} // namespace

GlobalSlate::Member::Member(const char *name, std::function<void()> reset)
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    r.entries.push_back({name, std::move(reset)});
}

void GlobalSlate::reset()
{
    std::vector<Entry> entries;
    {
        // A reset may make another global, which joins: the list is walked unlocked.
        Registry &r = registry();
        const std::lock_guard guard(r.lock);
        entries = r.entries;
    }
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        try {
            it->reset();
        } catch (const std::exception &error) {
            // A global that cannot go back would leak into every later test: stop here.
            std::fprintf(stderr, "Resetting %s failed: %s\n", it->name, error.what());
            std::abort();
        }
    }
}

QStringList GlobalSlate::names()
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    QStringList names;
    for (const Entry &entry : r.entries)
        names.append(QString::fromUtf8(entry.name));
    return names;
}
