#pragma once

#include <QString>

// The rules every page of the sign-in window shares: how a phone number is sent, what a code and an
// account password look like, and the numbers the service knows the requests by.
class LoginRules
{
public:
    static constexpr int defaultCountryCode = 86;
    static constexpr int phoneMaxLength = 11;
    static constexpr int codeLength = 6;
    static constexpr int passwordMinLength = 6;
    static constexpr int passwordMaxLength = 20;
    // Seconds shown on the code button before the first code was sent.
    static constexpr int initialCountdown = 60;

    // Valid-code usages: sign-in, forgotten password.
    static constexpr int loginUsage = 11;
    static constexpr int forgetUsage = 31;
    // Verify-code usages (codes to the account's own phone): password change, phone change; and the
    // valid-code usage of the new phone.
    static constexpr int modifyPasswordUsage = 11;
    static constexpr int verifyPhoneUsage = 21;
    static constexpr int modifyPhoneUsage = 41;
    // LoginRo types: sign-in by valid code, by password.
    static constexpr int codeLoginType = 1;
    static constexpr int passwordLoginType = 2;

    // The number as typed for the calling code 86, else the calling code, "+" and the number.
    static QString identity(int countryCode, const QString &phone);
    // Letters, digits and underscore, 6 to 20 of them.
    static bool isAccountPassword(const QString &password);
};
