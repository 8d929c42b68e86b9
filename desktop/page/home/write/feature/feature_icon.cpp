#include "feature_icon.h"

#include <QHash>

QString FeatureIcon::text(uint glyph)
{
    static const QHash<uint, QString> symbols = {
        {59011, QStringLiteral("↶")}, // undo
        {59055, QStringLiteral("↷")}, // redo
        {59051, QStringLiteral("⇤")}, // paragraph head
        {59058, QStringLiteral("⇥")}, // paragraph tail
        {59018, QStringLiteral("⤒")}, // top
        {59012, QStringLiteral("⤓")}, // bottom
        {59185, QStringLiteral("◀")}, // previous chapter
        {59186, QStringLiteral("▶")}, // next chapter
        {59052, QStringLiteral("⎘")}, // paste
        {59075, QStringLiteral("┅")}, // divider
        {59006, QStringLiteral("☁")}, // save and sync
        {59045, QStringLiteral("✚")}, // new chapter
        {59054, QStringLiteral("ⓘ")}, // information
        {59010, QStringLiteral("❐")}, // copy title
        {59017, QStringLiteral("❏")}, // copy content
        {59187, QStringLiteral("❒")}, // copy both
        {59024, QStringLiteral("⚙")}, // write settings
        {59046, QStringLiteral("¶")}, // one-key layout
        {59028, QStringLiteral("⌨")}, // quick input
        {59035, QStringLiteral("☾")}, // day and night
        {59015, QStringLiteral("⇲")}, // import
        {59014, QStringLiteral("⇱")}, // export
        {59049, QStringLiteral("◉")}, // preview
        {59094, QStringLiteral("✎")}, // random names
        {59092, QStringLiteral("⚠")}, // sensitive words
        {59091, QStringLiteral("⌕")}, // find and replace
        {59089, QStringLiteral("⌸")}, // whole-text search
        {59116, QStringLiteral("✓")}, // proof-reading
        {59143, QStringLiteral("∑")}, // word statistics
        {59166, QStringLiteral("■")}, // write room
        {59188, QStringLiteral("⛶")}, // enter full screen
        {59189, QStringLiteral("⤡")}, // leave full screen
    };
    return symbols.value(glyph, QStringLiteral("•"));
}
