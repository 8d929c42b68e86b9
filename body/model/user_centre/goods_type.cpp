/*
 * Describes the kinds of goods from one table that is searched in both directions, from kind to
 * texts and from id to kind. Whether a kind buys time and which notes it has is decided in
 * separate methods, so a new kind needs a row here and a look at those.
 */
#include "model/user_centre/goods_type.h"

#include "util/app_exception.h"

#include <array>

namespace {

struct Kind
{
    GoodsType type;
    const char16_t *name;
    const char16_t *id;
    const char16_t *unit;
};

// The unit follows a count: 3 of sayText reads 3天, 2 of cloudSize 2个月.
constexpr std::array<Kind, 6> kinds {{
    {GoodsType::vipMouth, u"高级会员月卡", u"VipMouth", u"份"},
    {GoodsType::sayText, u"语音朗读", u"SayText", u"天"},
    {GoodsType::whiteNoise, u"环境音效", u"WhiteNoise", u"天"},
    {GoodsType::cloudSize, u"云空间", u"CloudSize", u"个月"},
    {GoodsType::deviceCount, u"登录设备", u"DeviceCount", u"个月"},
    {GoodsType::historyCount, u"历史版本", u"HistoryCount", u"个月"},
}};

const Kind &kindOf(GoodsType type)
{
    for (const Kind &kind : kinds) {
        if (kind.type == type)
            return kind;
    }
    // Reached only by a value without a row, which is then described as the first one, vipMouth.
    return kinds.front();
}

} // namespace

QString GoodsTypes::name(GoodsType type)
{
    return QString::fromUtf16(kindOf(type).name);
}

QString GoodsTypes::id(GoodsType type)
{
    return QString::fromUtf16(kindOf(type).id);
}

QString GoodsTypes::unit(GoodsType type)
{
    return QString::fromUtf16(kindOf(type).unit);
}

bool GoodsTypes::isTimeType(GoodsType type)
{
    return type == GoodsType::vipMouth || type == GoodsType::sayText || type == GoodsType::whiteNoise;
}

QString GoodsTypes::countTypeDesc(GoodsType type)
{
    switch (type) {
    case GoodsType::cloudSize:
        return QStringLiteral("注：如需增加云空间容量，请多次兑换，有效期分开计算");
    case GoodsType::deviceCount:
        return QStringLiteral("注：如需增加登录设备台数，请多次兑换，有效期分开计算");
    case GoodsType::historyCount:
        return QStringLiteral("注：如需增加历史版本条数，请多次兑换，有效期分开计算");
    // The time kinds have no note.
    default:
        return {};
    }
}

QString GoodsTypes::secondDesc(GoodsType type)
{
    if (type != GoodsType::historyCount)
        return {};
    return QStringLiteral(
        "升级会员或灵石兑换历史版本条数后，不会显示已有内容的新的历史版本，只有内容修改后才会生成"
        "新的历史版本");
}

// The comparison is exact and case-sensitive: "SayText" gives sayText, "saytext" gives none. Use
// this where an unknown id is expected, since parse() throws.
std::optional<GoodsType> GoodsTypes::tryParse(const QString &id)
{
    for (const Kind &kind : kinds) {
        if (QString::fromUtf16(kind.id) == id)
            return kind.type;
    }
    return std::nullopt;
}

GoodsType GoodsTypes::parse(const QString &id)
{
    const std::optional<GoodsType> type = tryParse(id);
    if (!type)
        throw AppException(QStringLiteral("未知类型"));
    return *type;
}
