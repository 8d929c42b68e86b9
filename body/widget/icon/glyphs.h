/*
 * Gives names to the code points that GlyphIcon draws. GlyphIcon::paintGlyph() writes the number
 * as lower-case hexadecimal to find the shape, so 0xE698 is read from e698.svg, and changing a
 * value here means that a file of the matching name must exist. A code point without a file draws
 * nothing. The values lie in Unicode's private use area, so they stand for no ordinary character.
 */
#pragma once

#include <QtGlobal>

// Code points of the icon font's glyphs that several views draw, or that have no name where they are
// drawn. Each has its shape in assets/icons/glyph/.
namespace Glyphs {

inline constexpr uint close = 0xE698;
inline constexpr uint chevronRight = 0xE680;
// GlyphIcon::checkMark() draws this one for a chosen entry and passes 0 for one that is not
// chosen.
inline constexpr uint check = 0xE6A8;
inline constexpr uint information = 0xE6AE;
inline constexpr uint importText = 0xE687;
inline constexpr uint exportChapter = 0xE686;
inline constexpr uint preview = 0xE6A9;
inline constexpr uint format = 0xE6A6;
inline constexpr uint history = 0xE6B4;
inline constexpr uint sensitive = 0xE6D4;
inline constexpr uint globalSearch = 0xE6D1;
inline constexpr uint backup = 0xE6B5;
inline constexpr uint writeRoom = 0xE71E;
inline constexpr uint notice = 0xE6B6;
inline constexpr uint power = 0xE6B7;
inline constexpr uint locked = 0xE6B8;
inline constexpr uint unlocked = 0xE6B9;
inline constexpr uint wordRace = 0xE6BA;
inline constexpr uint timeRace = 0xE6BB;
inline constexpr uint padlock = 0xE6BC;
inline constexpr uint settings = 0xE6BF;
inline constexpr uint chevronUp = 0xE6C4;
inline constexpr uint chevronDown = 0xE6C5;
inline constexpr uint sort = 0xE6C6;
inline constexpr uint contents = 0xE6C7;
inline constexpr uint clear = 0xE6C8;
inline constexpr uint waitingUpload = 0xE6CA;
inline constexpr uint partlyTicked = 0xE6CB;
inline constexpr uint add = 0xE6CC;
inline constexpr uint conflict = 0xE6CD;
inline constexpr uint ticked = 0xE6FF;
inline constexpr uint unticked = 0xE700;
inline constexpr uint chevronLeft = 0xE736;
inline constexpr uint minimise = 0xE737;
inline constexpr uint maximise = 0xE738;
inline constexpr uint more = 0xE739;
inline constexpr uint menu = 0xE73A;
inline constexpr uint replace = 0xE73B;
inline constexpr uint help = 0xE73C;
inline constexpr uint noSensitive = 0xE73D;
inline constexpr uint group = 0xE73E;
inline constexpr uint switchMode = 0xE73F;
inline constexpr uint qq = 0xE740;
inline constexpr uint weChat = 0xE741;
inline constexpr uint weibo = 0xE742;

} // namespace Glyphs
