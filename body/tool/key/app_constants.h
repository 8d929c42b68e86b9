#pragma once

#include <QString>

// Builders of per-account setting keys of the app pages (see Constants).
class AppConstants
{
public:
    // Integer, default 0: the highest id of a home-page notice already shown to the account.
    static QString keyNoticeHomepage(qint64 uid)
    {
        return QStringLiteral("NoticeHomepage:") + QString::number(uid);
    }
};
