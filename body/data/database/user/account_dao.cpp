/*
 * Stores and loads account rows, with both tokens passing through the cipher on the way. Writes go
 * through bindAccount(), which fills the same 24 parameters for insert and update. Reads go
 * through RowReader, which refuses a value of the wrong storage type instead of letting SQLite
 * convert it. One column order ties the select, the insert, the bindings and the read indexes
 * together.
 */
#include "data/database/user/account_dao.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/user/token_cipher.h"
#include "util/app_exception.h"

#include <sqlite3.h>

namespace {

// The order is a contract: `channel` is sixth, so it is bound as ?6 and read as column 5. A column
// added in the middle shifts the numbers in bindAccount(), getByUid() and updateAccount().
const QString columnList = QStringLiteral(
    "`uid`, `token`, `sToken`, `sRefreshAt`, `registerTime`, `channel`, `name`, `avatar`, `gender`, "
    "`birthday`, "
    "`phone`, `email`, `qq`, `wx`, `wb`, `apple`, `vipType`, `expiredAt`, `cloudSize`, `deviceCount`, "
    "`historyCount`, `ambientSoundType`, `voiceReadingType`, `ling`");

// SQLite columns can hold any storage type, and reading the text 'abc' as an integer would quietly
// give 0. The check turns such a row into an exception. The statement is borrowed and must stand
// on a row.
class RowReader
{
public:
    explicit RowReader(SqliteStatement &statement)
        : _s(statement)
    { }

    qint64 integer(int column, std::optional<qint64> whenEmpty = std::nullopt)
    {
        // The default covers NULL only. Without one, NULL reaches the type check below and throws,
        // as does a value of another type in either case.
        if (_s.isNull(column) && whenEmpty)
            return *whenEmpty;
        if (_s.columnType(column) != SQLITE_INTEGER)
            fail(column);
        return _s.columnInt64(column);
    }

    QString text(int column, std::optional<QString> whenEmpty = std::nullopt)
    {
        if (_s.isNull(column) && whenEmpty)
            return *whenEmpty;
        if (_s.columnType(column) != SQLITE_TEXT)
            fail(column);
        return _s.columnText(column);
    }

private:
    [[noreturn]] void fail(int column)
    {
        // Names the column but not its value, so no token or phone number ends up in the message.
        throw AppException(QStringLiteral("账号数据类型错误：%1").arg(_s.columnName(column)));
    }

    SqliteStatement &_s;
};

// A null text would be bound as NULL; the columns hold ''.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// Parameter numbers follow `columnList` and the SET list of updateAccount(). The tokens are
// protected before text() is applied, so a null result from the cipher is also stored as ''.
void bindAccount(SqliteStatement &s, const AccountPo &a, const TokenCipher &cipher)
{
    s.bind(1, std::int64_t(a.uid))
        .bind(2, text(cipher.protect(a.token)))
        .bind(3, text(cipher.protect(a.sToken)))
        .bind(4, std::int64_t(a.sRefreshAt))
        .bind(5, std::int64_t(a.registerTime))
        .bind(6, text(a.channel))
        .bind(7, text(a.name))
        .bind(8, text(a.avatar))
        .bind(9, std::int64_t(a.gender))
        .bind(10, text(a.birthday))
        .bind(11, text(a.phone))
        .bind(12, text(a.email))
        .bind(13, text(a.qq))
        .bind(14, text(a.wx))
        .bind(15, text(a.wb))
        .bind(16, text(a.apple))
        .bind(17, std::int64_t(a.vipType))
        .bind(18, std::int64_t(a.expiredAt))
        .bind(19, std::int64_t(a.cloudSize))
        .bind(20, std::int64_t(a.deviceCount))
        .bind(21, std::int64_t(a.historyCount))
        .bind(22, std::int64_t(a.ambientSoundType))
        .bind(23, std::int64_t(a.voiceReadingType))
        .bind(24, std::int64_t(a.ling));
}

} // namespace

AccountDao::AccountDao(SqliteDatabase &db, const TokenCipher &cipher)
    : _db(db)
    , _cipher(cipher)
{ }

// Answers nullopt when no row has the uid; a row with an unexpected NULL or type throws instead.
std::optional<AccountPo> AccountDao::getByUid(qint64 uid)
{
    SqliteStatement s
        = _db.prepare(QStringLiteral("SELECT %1 FROM `account` WHERE `uid` = ?1").arg(columnList));
    s.bind(1, std::int64_t(uid));
    if (!s.step())
        return std::nullopt;
    RowReader r(s);
    AccountPo a;
    a.uid = r.integer(0);
    a.token = _cipher.unprotect(r.text(1));
    a.sToken = _cipher.unprotect(r.text(2));
    a.sRefreshAt = r.integer(3);
    a.registerTime = r.integer(4);
    // `channel` may be NULL and then reads as a null string; the next write stores it as ''.
    a.channel = r.text(5, QString());
    a.name = r.text(6);
    a.avatar = r.text(7);
    a.gender = r.integer(8);
    a.birthday = r.text(9);
    a.phone = r.text(10);
    a.email = r.text(11);
    a.qq = r.text(12);
    a.wx = r.text(13);
    a.wb = r.text(14);
    a.apple = r.text(15);
    a.vipType = r.integer(16);
    a.expiredAt = r.integer(17);
    // These five columns may be NULL and count as 0 then; `ling` below has no such default and
    // throws.
    a.cloudSize = r.integer(18, 0);
    a.deviceCount = r.integer(19, 0);
    a.historyCount = r.integer(20, 0);
    a.ambientSoundType = r.integer(21, 0);
    a.voiceReadingType = r.integer(22, 0);
    a.ling = r.integer(23);
    // Runs last, once the fields are filled, so callers get the account with the rule already
    // applied.
    a.applyGuestRule();
    return a;
}

void AccountDao::createOrUpdate(const AccountPo &account)
{
    // On a clash of a unique key REPLACE deletes the old row and inserts a new one, so a column
    // outside `columnList` would fall back to its default.
    SqliteStatement s
        = _db.prepare(QStringLiteral("INSERT OR REPLACE INTO `account` (%1) VALUES (?1, ?2, ?3, ?4, "
                                     "?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
                                     "?18, ?19, ?20, ?21, ?22, ?23, ?24)")
                          .arg(columnList));
    bindAccount(s, account, _cipher);
    s.exec();
}

void AccountDao::updateAccount(const AccountPo &account)
{
    // ?1 is both the new uid and the one searched for, so the key cannot change here. Without a
    // matching row the statement changes nothing and raises no error.
    SqliteStatement s = _db.prepare(QStringLiteral(
        "UPDATE `account` SET `uid` = ?1, `token` = ?2, `sToken` = ?3, `sRefreshAt` = ?4, `registerTime` = "
        "?5, "
        "`channel` = ?6, `name` = ?7, `avatar` = ?8, `gender` = ?9, `birthday` = ?10, `phone` = ?11, "
        "`email` = ?12, `qq` = ?13, `wx` = ?14, `wb` = ?15, `apple` = ?16, `vipType` = ?17, `expiredAt` = "
        "?18, "
        "`cloudSize` = ?19, `deviceCount` = ?20, `historyCount` = ?21, `ambientSoundType` = ?22, "
        "`voiceReadingType` = ?23, `ling` = ?24 WHERE `uid` = ?1"));
    bindAccount(s, account, _cipher);
    s.exec();
}
