#include "entity/sync/document/cloud_id.h"

#include <QRandomGenerator>

QString CloudId::alphabet()
{
    return QStringLiteral("_-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

QString CloudId::generate()
{
    static const QString chars = alphabet();
    static_assert(length % 4 == 0);
    // One draw from the system generator (the operating system's secure source) per id; each byte
    // gives one character, uniformly, as 64 divides 256.
    quint32 words[length / 4];
    QRandomGenerator::system()->fillRange(words);
    QString cid(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        cid[i] = chars.at(int((words[i / 4] >> (8 * (i % 4))) & 63u));
    return cid;
}
