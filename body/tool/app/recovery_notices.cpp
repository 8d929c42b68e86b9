/*
 * Collects notices in one process-wide list until take() hands them all over, and joins notices
 * into the dialog's text. post(), take() and isEmpty() reach the list through posted(), so each
 * passes its UI-thread check; text() works on its argument alone.
 */
#include "tool/app/recovery_notices.h"

#include "util/global_slate.h"
#include "util/ui_thread.h"

#include <utility>

namespace {

QList<RecoveryNotice> &posted()
{
    CORVANE_UI_THREAD_ONLY("RecoveryNotices");
    static QList<RecoveryNotice> notices;
    static const GlobalSlate::Member joined("RecoveryNotices", [] { notices.clear(); });
    return notices;
}

} // namespace

const QString RecoveryNotices::title = QStringLiteral("部分数据已重置");
const QString RecoveryNotices::button = QStringLiteral("知道了");

void RecoveryNotices::post(RecoveryNotice notice)
{
    // Equal in both texts counts as a duplicate, but only against notices not yet taken.
    if (!posted().contains(notice))
        posted().append(std::move(notice));
}

QList<RecoveryNotice> RecoveryNotices::take()
{
    return std::exchange(posted(), {});
}

bool RecoveryNotices::isEmpty()
{
    return posted().isEmpty();
}

QString RecoveryNotices::text(const QList<RecoveryNotice> &notices)
{
    QStringList paragraphs;
    for (const RecoveryNotice &notice : notices)
        paragraphs << notice.what + QLatin1Char('\n') + notice.todo;
    return paragraphs.join(QStringLiteral("\n\n"));
}
