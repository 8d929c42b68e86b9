#include "module/sync/document/cloud_id.h"

#include <QRandomGenerator>

QString CloudId::alphabet()
{
    return QStringLiteral("_-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

QString CloudId::generate()
{
    static const QString chars = alphabet();
    QString cid(length, Qt::Uninitialized);
    // The system generator draws from the operating system's secure source.
    auto *random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        cid[i] = chars.at(int(random->bounded(64u)));
    return cid;
}
