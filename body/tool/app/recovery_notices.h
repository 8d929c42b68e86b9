#pragma once

#include <QList>
#include <QString>

// A store or key file that start-up found damaged and put right (the damaged file kept aside): what
// was reset, and what the author has to do now.
struct RecoveryNotice
{
    QString what;
    QString todo;

    bool operator==(const RecoveryNotice &) const = default;
};

// The recoveries of this run, told to the author once, on the home page after start-up (a recovery
// found later, at a sign-in say, is told when it happens). UI thread only.
class RecoveryNotices
{
public:
    static void post(RecoveryNotice notice);
    // The notices posted since the last take, in order; none are left.
    static QList<RecoveryNotice> take();
    static bool isEmpty();

    // The dialog's text: one paragraph per notice, what happened and then what to do.
    static QString text(const QList<RecoveryNotice> &notices);
    static const QString title;
    static const QString button;
};
