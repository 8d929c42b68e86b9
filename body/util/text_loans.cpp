#include "util/text_loans.h"

#include "util/global_slate.h"

#include <QHash>

#include <mutex>

namespace {

// The texts lent now, by ticket. Tickets are never used twice: a stale one finds nothing.
struct Lent
{
    std::mutex lock;
    QHash<std::uint64_t, QString> texts;
    std::uint64_t last = 0;
};

// Never destroyed: a worker left running at the process's exit may still end its loans.
Lent &lent()
{
    static auto *all = new Lent;
    static const GlobalSlate::Member joined("TextLoans", [] {
        const std::lock_guard guard(all->lock);
        all->texts.clear();
    });
    return *all;
}

} // namespace

TextLoans::~TextLoans()
{
    if (_tickets.isEmpty())
        return;
    Lent &all = lent();
    // The texts go after the lock is let go: freeing 5 MB of chapters needs no lock.
    QList<QString> ended;
    ended.reserve(_tickets.size());
    {
        const std::lock_guard guard(all.lock);
        for (const std::uint64_t ticket : std::as_const(_tickets)) {
            const auto found = all.texts.find(ticket);
            if (found == all.texts.end())
                continue;
            ended.append(std::move(*found));
            all.texts.erase(found);
        }
    }
}

std::uint64_t TextLoans::lend(const QString &text)
{
    Lent &all = lent();
    std::uint64_t ticket = 0;
    {
        const std::lock_guard guard(all.lock);
        ticket = ++all.last;
        all.texts.insert(ticket, text);
    }
    _tickets.append(ticket);
    return ticket;
}

std::optional<QString> TextLoans::borrow(std::uint64_t ticket)
{
    Lent &all = lent();
    const std::lock_guard guard(all.lock);
    const auto found = all.texts.constFind(ticket);
    if (found == all.texts.constEnd())
        return std::nullopt;
    return *found;
}

qsizetype TextLoans::lentNow()
{
    Lent &all = lent();
    const std::lock_guard guard(all.lock);
    return all.texts.size();
}
