/*
 * Decides from plain values which mark a seat shows and whether a confirmed kick still holds, and
 * supplies the platform glyph and the invitation text.
 */
#include "desktop/page/race/room/vm/spelling_seat_rules.h"

#include <QString>

std::optional<int> SpellingSeatRules::platformGlyph(quint32 platform)
{
    switch (platform) {
    case 1:
    case 2:
    case 5:
    case 6:
        return mobileGlyph;
    case 3:
    case 4:
        return desktopGlyph;
    // An unlisted platform code gets no glyph at all.
    default:
        return std::nullopt;
    }
}

SpellingSeatRules::PrepareMark SpellingSeatRules::prepareMark(
    bool viewerIsOwner, VipType viewerVip, bool seatIsOwner, bool prepared)
{
    // Comes first so the owner's seat never offers a kick, even when unprepared.
    if (seatIsOwner)
        return PrepareMark::ownerBadge;
    if (!prepared)
        return viewerIsOwner ? PrepareMark::kick : PrepareMark::none;
    if (viewerIsOwner && mayForceKick(viewerVip))
        return PrepareMark::forceKick;
    return PrepareMark::prepared;
}

bool SpellingSeatRules::kickStillAllowed(bool forced, bool stillOwner, VipType vip, bool playerPrepared)
{
    if (!stillOwner)
        return false;
    // An ordinary kick lapses if the player prepared during the confirmation; a forced one depends
    // on the membership alone.
    return forced ? mayForceKick(vip) : !playerPrepared;
}

QString SpellingSeatRules::inviteText(const QString &shareUrl)
{
    return QStringLiteral("风铃起，我在墨岚拼字等你 ") + shareUrl;
}
