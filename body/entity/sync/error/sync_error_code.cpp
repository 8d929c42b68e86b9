/*
 * Looks up the message for a sync error code, falling back to a text that shows the number. The
 * table is built on the first call and shared by later ones.
 */
#include "entity/sync/error/sync_error_code.h"

#include <QHash>

QString SyncErrorCode::translate(int code)
{
    // A code added to the constants in the header needs its row here too, or users see only the
    // numbered fallback.
    static const QHash<int, QString> table {
        {0, QStringLiteral("成功")},
        {500, QStringLiteral("服务端出错")},
        {1001, QStringLiteral("操作错误")},
        {1101, QStringLiteral("文档不存在")},
        {1102, QStringLiteral("文档未注册")},
        {1103, QStringLiteral("创建文档时，缺少文档属性")},
        {2200, QStringLiteral("云同步出错")},
        {2201, QStringLiteral("云同步正在进行升级维护")},
        {2211, QStringLiteral("多端同时同步")},
        {2221, QStringLiteral("云同步限流")},
        {2301, QStringLiteral("云空间不足")},
        {3000, QStringLiteral("当前客户端不允许同步")},
        {3001, QStringLiteral("无效上传，请重试")},
        {3002, QStringLiteral("差量序列号不匹配")},
        {3003, QStringLiteral("合成新包失败")},
        {3101, QStringLiteral("查询的文档数目不一致")},
        {3102, QStringLiteral("不能操作已删除的文档")},
        {3202, QStringLiteral("属性未开启冲突检测功能")},
    };
    const auto it = table.constFind(code);
    if (it != table.constEnd())
        return *it;
    // For example, 2999 has no row and gives "同步错误(2999)".
    return QStringLiteral("同步错误(%1)").arg(code);
}
