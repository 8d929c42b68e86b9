#pragma once

#include <QString>

// One name of one element of a book. `id` 0 means not stored yet.
class EBook
{
public:
    qint64 id = 0;
    qint64 bid = 0;
    qint64 eid = 0;
    qint64 length = 0;
    QString name;
    quint8 type = 0;

    static EBook make(qint64 bid, qint64 eid, quint8 type, const QString &name)
    {
        EBook book;
        book.bid = bid;
        book.eid = eid;
        book.type = type;
        book.name = name;
        book.length = name.size();
        return book;
    }

    bool operator==(const EBook &other) const { return eid == other.eid; }
    QString toString() const
    {
        // Joined, not substituted: a "%1" in the name stays as it is.
        return QStringLiteral("EBook{eid: ") + QString::number(eid) + QStringLiteral(", bid: ")
            + QString::number(bid) + QStringLiteral(", type: ") + QString::number(type)
            + QStringLiteral(", name: ") + name + QStringLiteral(", length: ") + QString::number(length)
            + QLatin1Char('}');
    }
};
