#pragma once

#include "entity/vip_type.h"

#include <QtGlobal>

#include <optional>

// The marks of a seat row and the gate of a kick: what the owner may do to a seated player, asked
// again after the confirmation because the room may have changed meanwhile.
class SpellingSeatRules
{
public:
    enum class PrepareMark {
        // Nothing (an unprepared player seen by anyone but the owner).
        none,
        // The owner's kick of an unprepared player, in the error colour.
        kick,
        // The owner's own seat.
        ownerBadge,
        // A member owner's forced kick of a prepared player, in the primary colour.
        forceKick,
        // A prepared player.
        prepared,
    };

    // Glyphs of the platform marks: phones and tablets, and the desktop programs.
    static constexpr int mobileGlyph = 59125;
    static constexpr int desktopGlyph = 59127;
    static constexpr int kickGlyph = 59123;

    static std::optional<int> platformGlyph(quint32 platform);

    static PrepareMark prepareMark(bool viewerIsOwner, VipType viewerVip, bool seatIsOwner, bool prepared);

    // Only a member (advance or profession) owner kicks a prepared player.
    static bool mayForceKick(VipType vip) { return vip.value() != VipType::free; }

    // After the confirmation: the kick that was asked (`forced` for a prepared player) still holds.
    static bool kickStillAllowed(bool forced, bool stillOwner, VipType vip, bool playerPrepared);

    // The invitation put on the clipboard.
    static QString inviteText(const QString &shareUrl);
};
