#include "module/write/random_name_utils.h"

#include "data/database/random_name/random_name_dao.h"
#include "data/database/random_name/random_name_database.h"
#include "tool/storage/local_file_storage.h"
#include "util/app_exception.h"

namespace {

enum Type { person = 1, place, technique, faction, level, beast, elixir, monster, manual, treasure, weapon };
enum Location { whole = 0, first, second };

QStringList draw(int type, int location, std::optional<qint64> category = std::nullopt,
    std::optional<qint64> condition = std::nullopt, std::optional<qint64> length = std::nullopt,
    int limit = RandomNameUtils::drawSize)
{
    RandomNameUtils::checkRandomNameDb();
    return RandomNameDatabase::instance().randomNameDao().listRandom(
        type, location, category, condition, length, limit);
}

// The i-th first part with the i-th second part, up to the shorter list.
QStringList pairs(const QStringList &firsts, const QStringList &seconds)
{
    QStringList names;
    for (qsizetype i = 0; i < std::min(firsts.size(), seconds.size()); ++i)
        names << firsts.at(i) + seconds.at(i);
    return names;
}

QStringList withSuffix(const QStringList &prefixes, const QString &suffix)
{
    QStringList names;
    for (const QString &prefix : prefixes)
        names << prefix + suffix;
    return names;
}

} // namespace

void RandomNameUtils::checkRandomNameDb()
{
    if (!RandomNameDatabase::isOpen())
        RandomNameDatabase::init(storage().dataDir());
}

QCoro::Task<QStringList> RandomNameUtils::namedHuman(
    int country, QString surname, int surnameMode, int gender)
{
    const bool typed = surnameMode == 0 && !surname.isEmpty();
    if (typed && country == 1 && surname.size() > 2)
        throw AppException(QStringLiteral("自定义姓氏的长度最大为2"));
    if (typed && country != 1 && surname.size() > 10)
        throw AppException(QStringLiteral("自定义姓氏的长度最大为10"));
    const std::optional<qint64> sex
        = gender == 1 || gender == 2 ? std::optional<qint64>(gender) : std::nullopt;
    const QStringList given = draw(person, second, country, sex);
    QStringList surnames;
    if (typed) {
        surnames = QStringList(given.size(), surname);
    } else {
        const std::optional<qint64> length
            = surnameMode == 1 || surnameMode == 2 ? std::optional<qint64>(surnameMode) : std::nullopt;
        surnames = draw(person, first, country, std::nullopt, length);
    }
    QStringList names;
    for (qsizetype i = 0; i < std::min(given.size(), surnames.size()); ++i)
        names << (country == 3 ? given.at(i) + QLatin1Char('.') + surnames.at(i)
                               : surnames.at(i) + given.at(i));
    co_return names;
}

QCoro::Task<QStringList> RandomNameUtils::namedPlace(int category, QString suffix)
{
    if (category == 3)
        co_return draw(place, whole, 3);
    const std::optional<qint64> kind = category > 0 ? std::optional<qint64>(category) : std::nullopt;
    const QStringList prefixes = draw(place, first, kind);
    if (!suffix.isEmpty())
        co_return withSuffix(prefixes, suffix);
    co_return pairs(prefixes, draw(place, second, kind));
}

QCoro::Task<QStringList> RandomNameUtils::namedGong(int category)
{
    co_return draw(technique, whole, category > 0 ? std::optional<qint64>(category) : std::nullopt);
}

QCoro::Task<QStringList> RandomNameUtils::namedPower(QString suffix)
{
    const QStringList prefixes = draw(faction, first, 1);
    if (!suffix.isEmpty())
        co_return withSuffix(prefixes, suffix);
    co_return pairs(prefixes, draw(faction, second, 1));
}

QCoro::Task<QStringList> RandomNameUtils::namedLevel()
{
    const QStringList levels = draw(level, first, 1, std::nullopt, std::nullopt, 1);
    const QStringList suffixes = draw(level, second, 1, std::nullopt, std::nullopt, 1);
    if (levels.isEmpty() || suffixes.isEmpty())
        co_return QStringList();
    co_return withSuffix(levels.first().split(QLatin1Char(';')), suffixes.first());
}

QCoro::Task<QStringList> RandomNameUtils::namedAnimal()
{
    co_return draw(beast, whole);
}

QCoro::Task<QStringList> RandomNameUtils::namedMedicine()
{
    co_return draw(elixir, whole);
}

QCoro::Task<QStringList> RandomNameUtils::namedMonster()
{
    co_return draw(monster, whole);
}

QCoro::Task<QStringList> RandomNameUtils::namedCheats()
{
    co_return draw(manual, whole);
}

QCoro::Task<QStringList> RandomNameUtils::namedTreasure()
{
    co_return draw(treasure, whole);
}

QCoro::Task<QStringList> RandomNameUtils::namedWeapon()
{
    co_return draw(weapon, whole);
}
