/*
 * Merges the pending types and their rows into one display list. The DAO's type order drives the
 * loop, and each type adds either a fixed line or the rows of its own query. Two kinds break that
 * order by inserting at the front: write records and chapters in conflict. Nothing is written to
 * the database.
 */
#include "data/database/unsynced/sync_cloud_manager.h"

#include "data/database/unsynced/sync_cloud_dao.h"
#include "data/database/writer/writer_database_ui.h"

namespace {

const QString labelGap = QStringLiteral("　　");

// The fallback stands in when a type was counted as pending but its narrower row query found
// nothing, so the type still shows a line.
void appendOr(QList<SyncCloudItemVo> &result, const QList<SyncCloudItemVo> &items, SyncCloudItemVo fallback)
{
    if (items.isEmpty())
        result.append(fallback);
    else
        result.append(items);
}

} // namespace

QList<SyncCloudItemVo> SyncCloudManager::getUnSyncList()
{
    return getUnSyncList(WriterDatabaseUi::db().database());
}

QList<SyncCloudItemVo> SyncCloudManager::getUnSyncList(SqliteDatabase &db)
{
    SyncCloudDao dao(db);
    QList<SyncCloudItemVo> result;
    for (const SyncCloudDao::PendingType &pending : dao.getUnSyncList()) {
        switch (pending.type) {
        case 11:
            result.append({11, 0, QStringLiteral("分组信息"),
                QStringLiteral("书架基础数据") + labelGap + QStringLiteral("待上传")});
            break;
        case 12:
            result.append({12, 0, QStringLiteral("书籍信息"),
                QStringLiteral("书架基础数据") + labelGap + QStringLiteral("待上传")});
            break;
        case 13:
            appendOr(result, dao.volumeUnSyncList(),
                {13, 0, QStringLiteral("分卷状态"), QStringLiteral("分卷已删除")});
            break;
        case 14: {
            const QList<SyncCloudItemVo> chapters = dao.chapterUnSyncList();
            if (chapters.isEmpty()) {
                result.append({14, 0, QStringLiteral("章节状态"), QStringLiteral("章节已删除"), 0});
                break;
            }
            // `i` is the next slot at the front, which keeps conflicts in query order. With [A] in
            // the list and chapters of masks 2, 1, 0, the first two go to slots 0 and 1 and the
            // rest is appended: [2, 1, A, 0].
            qsizetype i = 0;
            for (qsizetype k = 0; k < chapters.size(); ++k) {
                if (chapters[k].conflict >= 1) {
                    result.insert(i++, chapters[k]);
                } else {
                    result.append(chapters.mid(k));
                    break;
                }
            }
            break;
        }
        case 15:
            appendOr(result, dao.outlineUnSyncList(),
                {15, 0, QStringLiteral("大纲状态"), QStringLiteral("大纲已删除")});
            break;
        case 16:
            appendOr(result, dao.elementUnSyncList(),
                {16, 0, QStringLiteral("要素状态"), QStringLiteral("要素已删除")});
            break;
        case 21:
            // Goes ahead of the lines gathered so far; types handled later can still insert above
            // it.
            result.insert(0,
                {21, 0, QStringLiteral("码字信息"),
                    QStringLiteral("码字字数与时长数据") + labelGap + QStringLiteral("待上传")});
            break;
        // Types without a case add no line, even though the query counted them.
        default:
            break;
        }
    }
    return result;
}
