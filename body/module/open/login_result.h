#pragma once

#include <QString>

// What an external sign-in gives: the user's stable identity at the provider, the nickname, the
// picture's address and the sex (1 male, 2 female, 0 not given).
struct LoginResult
{
    QString openId;
    QString name;
    QString avatar;
    qint64 gender = 0;

    // The text form for the log, the identity masked: "LoginResult{openId: ab***yz, name: …}".
    QString toString() const;
    // The first two and last two characters of an identity around "***" ("***" for short ones).
    static QString maskId(const QString &id);

    bool operator==(const LoginResult &other) const = default;
};
