#pragma once

#include <QString>

#include <optional>

// The kinds of goods sold for 灵石: their display name, the service's goods id, the unit of a count,
// and for the kinds that add capacity for a while, the notes under what the account has now.
enum class GoodsType { vipMouth, sayText, whiteNoise, cloudSize, deviceCount, historyCount };

class GoodsTypes
{
public:
    static QString name(GoodsType type);
    static QString id(GoodsType type);
    static QString unit(GoodsType type);
    // vipMouth, sayText and whiteNoise buy time; the others capacity.
    static bool isTimeType(GoodsType type);
    // The notes of a capacity kind (empty for a time kind); historyCount has a second one.
    static QString countTypeDesc(GoodsType type);
    static QString secondDesc(GoodsType type);

    // The kind of a goods id; fails with "未知类型" for an id no kind has.
    static GoodsType parse(const QString &id);
    static std::optional<GoodsType> tryParse(const QString &id);
};
