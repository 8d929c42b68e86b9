#pragma once

#include "entity/po/account_po.h"

#include <optional>

class SqliteDatabase;
class TokenCipher;

// Table access of the account table. Tokens are protected on the way in and opened on the way out.
class AccountDao
{
public:
    AccountDao(SqliteDatabase &db, const TokenCipher &cipher);

    // The row of that uid, or none. Empty `channel` reads as '' and the empty rights as 0; any other
    // empty or mistyped column fails with a type error.
    std::optional<AccountPo> getByUid(qint64 uid);
    // Inserts the row, replacing one of the same uid.
    void createOrUpdate(const AccountPo &account);
    // Rewrites every column of the row with the account's uid; no row changes when there is none.
    void updateAccount(const AccountPo &account);

private:
    SqliteDatabase &_db;
    const TokenCipher &_cipher;
};
