/*
 * Holds the fixed table of sound packs, built on the first call and then shared by reference, and
 * finds packs in it by name.
 */
#include "module/sound/sound_product.h"

const QList<SoundProduct> &SoundProduct::products()
{
    static const QList<SoundProduct> list = {
        {QStringLiteral("bubble"), QStringLiteral("冒泡"), true},
        {QStringLiteral("sword"), QStringLiteral("剑气"), false},
        {QStringLiteral("typewriter"), QStringLiteral("打字机"), false},
        {QStringLiteral("drum"), QStringLiteral("爆裂鼓手"), false},
        {QStringLiteral("star_wars"), QStringLiteral("星球大战"), false},
        {QStringLiteral("mechanical"), QStringLiteral("机械键盘"), false},
        {QStringLiteral("cherry_g80_3000"), QStringLiteral("Cherry G80-3000"), false},
        {QStringLiteral("cherry_g80_3494"), QStringLiteral("Cherry G80-3494"), false},
    };
    return list;
}

// Compares the exact asset name, not the shown one: "drum" finds a pack, while "Drum" gives
// nullopt.
std::optional<SoundProduct> SoundProduct::byName(const QString &name)
{
    for (const SoundProduct &product : products()) {
        if (product.name == name)
            return product;
    }
    return std::nullopt;
}
