/*
 * Translates between an icon's enum value, its text name and its default slot colours, with one
 * constant table behind every lookup. The enum value is the row index, so going from value to row
 * is direct, while going from name to value scans the rows in order. This holds only while the
 * rows stand in the same order as the enumerators, and no check here compares the two.
 */
#include "widget/icon/icon_names.h"

#include <array>

namespace {

// The rows are built on the first call, as a function-local static, so static initialisers
// elsewhere can already use them; later calls hand out the same array.
const std::array<IconDefinition, kIconCount> &table()
{
    // Row i belongs to the enumerator with value i: ic_system_mac_close is 7, and its row, the
    // eighth, has three slots. A row too many fails to compile, but a row too few leaves a last
    // entry with a null name and no colours.
    static const std::array<IconDefinition, kIconCount> definitions {{
        {"ic_tab_message_chosen", {"#242A39", "#FFFFFF"}},
        {"ic_tab_data_chosen", {"#242A39", "#FFFFFF"}},
        {"ic_tab_bookshelf_chosen", {"#242A39", "#FFFFFF", "#242A39", "#FFFFFF"}},
        {"ic_tab_spelling_chosen", {"#242A39", "#FFFFFF"}},
        {"ic_tab_setting_chosen", {"#242A39", "#FFFFFF"}},
        {"ic_system_mac_minimum_unchosen", {"#FFC12F", "#FFB300"}},
        {"ic_system_mac_maximum_unchosen", {"#29CC41", "#1DB433"}},
        {"ic_system_mac_close", {"#FF6059", "#FF382F", "#4D0000"}},
        {"ic_system_mac_close_unchosen", {"#FF6059", "#FF382F"}},
        {"ic_system_mac_maximum_back", {"#29CC41", "#1DB433", "#006400"}},
        {"ic_system_mac_maximum", {"#29CC41", "#1DB433", "#006400"}},
        {"ic_system_mac_minimum", {"#FFC12F", "#FFB300", "#995700"}},
        {"ic_system_mac_unable", {"#D3D3D3", "#C7C7C7"}},
        {"ic_pc_helpcenter_info", {"#45D193", "#242A39", "#FFFFFF"}},
        {"btn_pc_spelling_menu_history", {"#F3F6F9", "#FFFFFF", "#242A39"}},
        {"ic_pc_helpcenter_vip", {"#45D193", "#242A39", "#FFFFFF"}},
        {"btn_pc_spelling_menu_createroom", {"#F3F6F9", "#242A39", "#FFFFFF", "#FFFFFF"}},
        {"ic_pc_helpcenter_wrtite_function", {"#45D193", "#242A39", "#FFFFFF"}},
        {"ic_pc_vip", {"#2B2C2E", "#FFE5B3"}},
        {"btn_pc_spelling_menu_rule", {"#F3F6F9", "#FFFFFF", "#242A39"}},
        {"ic_pc_spelling_room_house_keeper_mini", {"#242A39", "#FFFFFF"}},
        {"btn_pc_spelling_menu_refresh", {"#F3F6F9", "#FFFFFF", "#242A39"}},
        {"btn_pc_spelling_menu_searchroom", {"#F3F6F9", "#242A39", "#FFFFFF", "#FFFFFF"}},
        {"ic_pc_helpcenter_task", {"#45D193", "#242A39", "#FFFFFF"}},
        {"ic_pc_spelling_room_house_keeper", {"#242A39", "#FFFFFF"}},
        {"ic_pc_helpcenter_writingrace", {"#45D193", "#242A39", "#FFFFFF"}},
        {"gaojihuiyuanbiaozhi", {"#2B2C2E", "#FFE5B3"}},
        {"zhuanyehuiyuantongbu_lixian", {"#D4DAE0", "#242A39"}},
        {"zhuanyehuiyuantongbu", {"#45D193", "#242A39"}},
        {"shoudongtongbu_wuneirong", {"#242A39", "#D4DAE0"}},
        {"shanchugongneng", {"#242A39", "#FFFFFF"}},
        {"shanchukuaijieshuru", {"#FFFFFF"}},
        {"kapianmoshibianji", {"#F3F5F8", "#242A39"}},
        {"bakgeshitubiao", {"#52E7A5", "#2CD199", "#C6FFEB", "#FFFFFF"}},
        {"zidingyifengmian", {"#242A39", "#45D193"}},
        {"rilishangyiyue", {"#F3F6F9", "#242A39"}},
        {"shoujihao", {"#45D193", "#FFFFFF"}},
        {"mima", {"#007AFD", "#FFFFFF"}},
        {"rilixiayiyue", {"#F3F6F9", "#242A39"}},
        {"xuanzeshuji", {"#000000", "#FFFFFF"}},
        {"xuanzhongshuji", {"#45D193", "#FFFFFF"}},
        {"ic_side_nav_bookshelf", {"#242A39"}},
        {"ic_side_nav_bookshelf_chosen", {"#242A39"}},
        {"ic_side_nav_data", {"#242A39"}},
        {"ic_side_nav_data_chosen", {"#242A39"}},
        {"ic_side_nav_spelling", {"#242A39"}},
        {"ic_side_nav_spelling_chosen", {"#242A39"}},
        {"ic_side_nav_setting", {"#242A39"}},
        {"ic_side_nav_setting_chosen", {"#242A39"}},
        {"ic_side_nav_message", {"#242A39"}},
        {"ic_side_nav_message_chosen", {"#242A39"}},
    }};
    return definitions;
}

} // namespace

// The reference points into the static table, so callers can hold it without copying the row.
const IconDefinition &iconDefinition(IconNames icon)
{
    // at() throws std::out_of_range for a value outside 0 to 50; a negative one becomes a huge
    // size_t and is rejected the same way.
    return table().at(static_cast<size_t>(icon));
}

QString iconName(IconNames icon)
{
    return QString::fromLatin1(iconDefinition(icon).name);
}

std::optional<IconNames> iconByName(const QString &name)
{
    // The index of the first match becomes the enumerator: "mima" matches at 37, which is
    // IconNames::mima. An empty text matches nothing, since no row has an empty name.
    for (int i = 0; i < kIconCount; ++i) {
        if (name == QLatin1String(table()[i].name))
            return static_cast<IconNames>(i);
    }
    return std::nullopt;
}
