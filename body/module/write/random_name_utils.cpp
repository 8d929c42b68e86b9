/*
 * Draws name parts from the database and joins them into candidates. Each public draw packs its
 * reads into a lambda, and drawing() runs that lambda in a background job and hands back the list.
 * Whole names come from a single read; composed names join two independent reads by index, so the
 * shorter read limits the result.
 */
#include "module/write/random_name_utils.h"

#include "data/database/random_name/random_name_dao.h"
#include "data/database/random_name/random_name_database.h"
#include "data/database/sqlite/sqlite_database.h"
#include "tool/storage/local_file_storage.h"
#include "tool/tasks/background.h"
#include "util/app_exception.h"

namespace {

// These numbers go into the query as they are, so an entry added in the middle would shift the
// types after it.
enum Type { person = 1, place, technique, faction, level, beast, elixir, monster, manual, treasure, weapon };
// The part of a name a row holds. Surnames are `first` even for country 3, where they are written
// last.
enum Location { whole = 0, first, second };

QStringList draw(RandomNameDao &dao, int type, int location, std::optional<qint64> category = std::nullopt,
    std::optional<qint64> condition = std::nullopt, std::optional<qint64> length = std::nullopt,
    int limit = RandomNameUtils::drawSize)
{
    return dao.listRandom(type, location, category, condition, length, limit);
}

// Runs the reads of one draw off the UI thread, on a read-only connection of their own.
template<typename Reads> QCoro::Task<QStringList> drawing(Reads reads)
{
    // Comes before the path is read, so that the database is open when its instance is asked.
    RandomNameUtils::checkRandomNameDb();
    const QString path = RandomNameDatabase::instance().dbPath();
    // Path and reads are held by value because the job runs on another thread; the connection
    // lives only inside the job.
    auto job = [path, reads = std::move(reads)] {
        SqliteOpenOptions options;
        options.readOnly = true;
        options.create = false;
        SqliteDatabase db(path, options);
        RandomNameDao dao(db);
        return reads(dao);
    };
    auto running = runInBackground(std::move(job));
    QStringList names = co_await std::move(running);
    co_return names;
}

// The i-th first part with the i-th second part, up to the shorter list.
QStringList pairs(const QStringList &firsts, const QStringList &seconds)
{
    // 21 firsts and 18 seconds give 18 names; an empty list on either side gives none.
    QStringList names;
    for (qsizetype i = 0; i < std::min(firsts.size(), seconds.size()); ++i)
        names << firsts.at(i) + seconds.at(i);
    return names;
}

// Gives one name per prefix in the same order, so no second read can shorten the list.
QStringList withSuffix(const QStringList &prefixes, const QString &suffix)
{
    QStringList names;
    for (const QString &prefix : prefixes)
        names << prefix + suffix;
    return names;
}

QCoro::Task<QStringList> wholeNames(int type, std::optional<qint64> category = std::nullopt)
{
    auto reads = [type, category](RandomNameDao &dao) { return draw(dao, type, whole, category); };
    auto drawn = drawing(std::move(reads));
    QStringList names = co_await std::move(drawn);
    co_return names;
}

} // namespace

void RandomNameUtils::checkRandomNameDb()
{
    // An open database is kept, which lets each draw call this first.
    if (!RandomNameDatabase::isOpen())
        RandomNameDatabase::init(storage().dataDir());
}

QCoro::Task<QStringList> RandomNameUtils::namedHuman(
    int country, QString surname, int surnameMode, int gender)
{
    // A surname counts only in mode 0; when it is empty there, surnames of any length are drawn.
    const bool typed = surnameMode == 0 && !surname.isEmpty();
    // size() counts UTF-16 units, so a character outside the basic plane counts as two. The
    // exception is stored in the task and reaches the caller at its co_await.
    if (typed && country == 1 && surname.size() > 2)
        throw AppException(QStringLiteral("自定义姓氏的长度最大为2"));
    if (typed && country != 1 && surname.size() > 10)
        throw AppException(QStringLiteral("自定义姓氏的长度最大为10"));
    auto reads = [country, surname, surnameMode, gender, typed](RandomNameDao &dao) {
        const std::optional<qint64> sex
            = gender == 1 || gender == 2 ? std::optional<qint64>(gender) : std::nullopt;
        const QStringList given = draw(dao, person, second, country, sex);
        QStringList surnames;
        if (typed) {
            // One copy for each given name, so the pairing below keeps the full count.
            surnames = QStringList(given.size(), surname);
        } else {
            const std::optional<qint64> length
                = surnameMode == 1 || surnameMode == 2 ? std::optional<qint64>(surnameMode) : std::nullopt;
            surnames = draw(dao, person, first, country, std::nullopt, length);
        }
        QStringList names;
        // Given "A" and surname "B" become "A.B" for country 3 and "BA" for the others.
        for (qsizetype i = 0; i < std::min(given.size(), surnames.size()); ++i)
            names << (country == 3 ? given.at(i) + QLatin1Char('.') + surnames.at(i)
                                   : surnames.at(i) + given.at(i));
        return names;
    };
    auto drawn = drawing(std::move(reads));
    QStringList names = co_await std::move(drawn);
    co_return names;
}

QCoro::Task<QStringList> RandomNameUtils::namedPlace(int category, QString suffix)
{
    auto reads = [category, suffix](RandomNameDao &dao) {
        // Returns before the suffix is looked at, so a typed one has no effect here.
        if (category == 3)
            return draw(dao, place, whole, 3);
        const std::optional<qint64> kind = category > 0 ? std::optional<qint64>(category) : std::nullopt;
        const QStringList prefixes = draw(dao, place, first, kind);
        if (!suffix.isEmpty())
            return withSuffix(prefixes, suffix);
        // Both halves share the category filter. With category 0 there is none, so a prefix can
        // meet a suffix of another category.
        return pairs(prefixes, draw(dao, place, second, kind));
    };
    auto drawn = drawing(std::move(reads));
    QStringList names = co_await std::move(drawn);
    co_return names;
}

QCoro::Task<QStringList> RandomNameUtils::namedGong(int category)
{
    return wholeNames(technique, category > 0 ? std::optional<qint64>(category) : std::nullopt);
}

QCoro::Task<QStringList> RandomNameUtils::namedPower(QString suffix)
{
    auto reads = [suffix](RandomNameDao &dao) {
        // Both halves are read with category 1; a typed suffix saves the second read.
        const QStringList prefixes = draw(dao, faction, first, 1);
        if (!suffix.isEmpty())
            return withSuffix(prefixes, suffix);
        return pairs(prefixes, draw(dao, faction, second, 1));
    };
    auto drawn = drawing(std::move(reads));
    QStringList names = co_await std::move(drawn);
    co_return names;
}

QCoro::Task<QStringList> RandomNameUtils::namedLevel()
{
    auto reads = [](RandomNameDao &dao) {
        // One row holds a complete ladder as text separated by ";", so a single row is drawn and
        // the number of names is not tied to drawSize.
        const QStringList levels = draw(dao, level, first, 1, std::nullopt, std::nullopt, 1);
        const QStringList suffixes = draw(dao, level, second, 1, std::nullopt, std::nullopt, 1);
        // first() needs a non-empty list, so a missing half ends in an empty result.
        if (levels.isEmpty() || suffixes.isEmpty())
            return QStringList();
        // "a;b;c" with the suffix "x" gives "ax", "bx", "cx".
        return withSuffix(levels.first().split(QLatin1Char(';')), suffixes.first());
    };
    auto drawn = drawing(std::move(reads));
    QStringList names = co_await std::move(drawn);
    co_return names;
}

QCoro::Task<QStringList> RandomNameUtils::namedAnimal()
{
    return wholeNames(beast);
}

QCoro::Task<QStringList> RandomNameUtils::namedMedicine()
{
    return wholeNames(elixir);
}

QCoro::Task<QStringList> RandomNameUtils::namedMonster()
{
    return wholeNames(monster);
}

QCoro::Task<QStringList> RandomNameUtils::namedCheats()
{
    return wholeNames(manual);
}

QCoro::Task<QStringList> RandomNameUtils::namedTreasure()
{
    return wholeNames(treasure);
}

QCoro::Task<QStringList> RandomNameUtils::namedWeapon()
{
    return wholeNames(weapon);
}
