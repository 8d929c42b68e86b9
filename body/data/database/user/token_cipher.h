#pragma once

#include <QByteArray>
#include <QString>

// Protects the account tokens at rest: AES-256-GCM under a random per-user key kept in a file that
// only the user can read. A protected value is "enc1:" followed by base64 of nonce, cipher text and
// tag; any other text is a value an older version stored unprotected and is read as it stands.
class TokenCipher
{
public:
    TokenCipher() = default;
    // Loads the key from keyFile, creating it (mode 0600) when missing. A file that holds no key
    // (damaged) is kept aside (DamagedFile) and a new key made: what the old one protected cannot be
    // opened any more.
    explicit TokenCipher(const QString &keyFile);

    bool isReady() const { return _key.size() == 32; }
    // Where the damaged key file went when this cipher replaced it; empty when it did not.
    const QString &keptAside() const { return _keptAside; }
    // Whether a stored value is protected and cannot be opened with this key (another key, damaged).
    bool isUnreadable(const QString &stored) const
    {
        return isProtected(stored) && unprotect(stored).isEmpty();
    }

    QString protect(const QString &plain) const;
    // The plain text; an unprotected value is returned unchanged. A protected value that cannot be
    // opened (another key, damaged) gives an empty text, so the account has to sign in again.
    QString unprotect(const QString &stored) const;

    static bool isProtected(const QString &stored);

private:
    QByteArray _key;
    QString _keptAside;
};
