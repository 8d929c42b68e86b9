/*
 * Checks how a numeric sync code turns into a message and into an exception.
 * SyncErrorCode::translate gives the text for a code, and DocSyncException::handlerError throws
 * the class that fits the code's range, carrying that same text. The tests feed codes to both and
 * compare message, code and dynamic class, then check what equality and toString look at.
 */
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"
#include "entity/sync/error/validate_exception.h"

#include <typeinfo>

#include <gtest/gtest.h>

TEST(SyncErrorCodeTest, TranslatesTheCodeTable)
{
    // The last two rows have no text of their own: 2500 lies among the server codes and -7 below
    // all of them, and both fall back to the generic text with the number in brackets.
    const std::pair<int, const char *> table[] = {
        {0, "成功"},
        {500, "服务端出错"},
        {1001, "操作错误"},
        {1101, "文档不存在"},
        {1102, "文档未注册"},
        {1103, "创建文档时，缺少文档属性"},
        {2200, "云同步出错"},
        {2201, "云同步正在进行升级维护"},
        {2211, "多端同时同步"},
        {2221, "云同步限流"},
        {2301, "云空间不足"},
        {3000, "当前客户端不允许同步"},
        {3001, "无效上传，请重试"},
        {3002, "差量序列号不匹配"},
        {3003, "合成新包失败"},
        {3101, "查询的文档数目不一致"},
        {3102, "不能操作已删除的文档"},
        {3202, "属性未开启冲突检测功能"},
        {2500, "同步错误(2500)"},
        {-7, "同步错误(-7)"},
    };
    for (const auto &[code, text] : table)
        EXPECT_EQ(SyncErrorCode::translate(code), QString::fromUtf8(text)) << code;
}

TEST(SyncErrorCodeTest, HandlerErrorRaisesTheClassOfTheRange)
{
    struct Case
    {
        int code;
        const std::type_info &type;
    };
    // Codes on both sides of an edge: 1999 still raises the base class and 2000 the server one,
    // 2999 the server class and 3000 the client one.
    const Case cases[] = {
        {1, typeid(DocSyncException)},
        {500, typeid(DocSyncException)},
        {1999, typeid(DocSyncException)},
        {2000, typeid(ServerDocSyncException)},
        {2211, typeid(ServerDocSyncException)},
        {2999, typeid(ServerDocSyncException)},
        {3000, typeid(ClientDocSyncException)},
        {3101, typeid(ClientDocSyncException)},
    };
    for (const auto &c : cases) {
        try {
            DocSyncException::handlerError(c.code);
            ADD_FAILURE() << "no exception for " << c.code;
        } catch (const DocSyncException &e) {
            // typeid of a reference gives the thrown object's own class, so a base exception in
            // place of a derived one shows here.
            EXPECT_EQ(typeid(e), c.type) << c.code;
            EXPECT_EQ(e.error(), c.code);
            EXPECT_EQ(e.message(), SyncErrorCode::translate(c.code));
        }
    }
    // Zero means success and must raise nothing.
    EXPECT_NO_THROW(DocSyncException::handlerError(0));
}

TEST(SyncErrorCodeTest, UnknownServerCodeCarriesTheGenericText)
{
    try {
        DocSyncException::handlerError(2500);
        FAIL();
    } catch (const ServerDocSyncException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("同步错误(2500)"));
        EXPECT_EQ(e.toString(), QStringLiteral("DocSyncException{error: 2500, message: 同步错误(2500)}"));
    }
}

TEST(SyncErrorCodeTest, EqualityIsClassAndCodeNotMessage)
{
    EXPECT_TRUE(DocSyncException(1101, QStringLiteral("a")) == DocSyncException(1101, QStringLiteral("b")));
    EXPECT_FALSE(DocSyncException(1101, QStringLiteral("a")) == DocSyncException(1102, QStringLiteral("a")));
    EXPECT_FALSE(
        DocSyncException(2211, QStringLiteral("a")) == ServerDocSyncException(2211, QStringLiteral("a")));
    EXPECT_EQ(
        ValidateException(QStringLiteral("坏")).toString(), QStringLiteral("ValidateException{message: 坏}"));
}
