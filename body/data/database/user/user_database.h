#pragma once

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/user/token_cipher.h"

#include <QString>

#include <memory>

class AccountDao;

// What the upgrade steps of the account file ask of the rest of the program.
class UserDatabaseEffects
{
public:
    virtual ~UserDatabaseEffects() = default;
    // Step 3→4: every account must sign in again; the program starts as the guest.
    virtual void forceGuestStart() = 0;
    // Steps 6→7 and 7→8: the filing marks of the write records are reset after the given delay.
    virtual void scheduleArchiveReset(int delayMs) = 0;
    // Step 8→9: a setting that is no longer used is dropped.
    virtual void removeSetting(const QString &key) = 0;
};

// The per-machine database of the accounts used on it ("user_database.db", version 9).
class UserDatabase
{
public:
    static constexpr int version = 9;
    static constexpr const char *fileName = "user_database.db";

    // Opens "<dataDir>/db/user_database.db" (the key of the token protection lives beside it in the
    // data folder) and makes it the instance. Opening the same path again keeps the open one. An
    // account whose stored login can no longer be opened (its key file damaged and replaced, or the
    // value itself) is signed out cleanly, and the author is told (RecoveryNotices).
    static UserDatabase &init(const QString &dataDir, UserDatabaseEffects &effects);
    // The open database; fails when init has not run.
    static UserDatabase &instance();
    static bool isOpen();
    static void closeDb();

    // How the file is opened, made and upgraded; `effects` hears what an upgrade asks of the program.
    static SqliteOpenOptions openOptions(UserDatabaseEffects &effects);

    AccountDao &accountDao();
    SqliteDatabase &database() { return _db; }
    const TokenCipher &cipher() const { return _cipher; }
    QString dbPath() const { return _db.path(); }

    ~UserDatabase();

private:
    UserDatabase(const QString &path, const QString &keyFile, UserDatabaseEffects &effects);
    // Empties the tokens that cannot be opened: an account without its login needs to sign in again.
    void signOutUnreadable();

    SqliteDatabase _db;
    TokenCipher _cipher;
    std::unique_ptr<AccountDao> _accountDao;
};
