/*
 * Identifies the built-in icons by enumerator and gives access to the name and default colours of
 * each. The enumerators take their values from their position, and the definition lookup uses that
 * value as an index, so enum, count and definitions must change together. A text goes through
 * iconByName first, and the resulting enumerator then leads to the definition.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The 51 built-in multi-colour icons, in table order.
enum class IconNames {
    ic_tab_message_chosen,
    ic_tab_data_chosen,
    ic_tab_bookshelf_chosen,
    ic_tab_spelling_chosen,
    ic_tab_setting_chosen,
    ic_system_mac_minimum_unchosen,
    ic_system_mac_maximum_unchosen,
    ic_system_mac_close,
    ic_system_mac_close_unchosen,
    ic_system_mac_maximum_back,
    ic_system_mac_maximum,
    ic_system_mac_minimum,
    ic_system_mac_unable,
    ic_pc_helpcenter_info,
    btn_pc_spelling_menu_history,
    ic_pc_helpcenter_vip,
    btn_pc_spelling_menu_createroom,
    ic_pc_helpcenter_wrtite_function,
    ic_pc_vip,
    btn_pc_spelling_menu_rule,
    ic_pc_spelling_room_house_keeper_mini,
    btn_pc_spelling_menu_refresh,
    btn_pc_spelling_menu_searchroom,
    ic_pc_helpcenter_task,
    ic_pc_spelling_room_house_keeper,
    ic_pc_helpcenter_writingrace,
    gaojihuiyuanbiaozhi,
    zhuanyehuiyuantongbu_lixian,
    zhuanyehuiyuantongbu,
    shoudongtongbu_wuneirong,
    shanchugongneng,
    shanchukuaijieshuru,
    kapianmoshibianji,
    bakgeshitubiao,
    zidingyifengmian,
    rilishangyiyue,
    shoujihao,
    mima,
    rilixiayiyue,
    xuanzeshuji,
    xuanzhongshuji,
    ic_side_nav_bookshelf,
    ic_side_nav_bookshelf_chosen,
    ic_side_nav_data,
    ic_side_nav_data_chosen,
    ic_side_nav_spelling,
    ic_side_nav_spelling_chosen,
    ic_side_nav_setting,
    ic_side_nav_setting_chosen,
    ic_side_nav_message,
    ic_side_nav_message_chosen,
};

// Sizes the definition table and bounds the name search, so it must equal the number of
// enumerators; the last one, ic_side_nav_message_chosen, is 50.
constexpr int kIconCount = 51;

// The name and the default colour of each slot of an icon.
struct IconDefinition
{
    const char *name;
    // One entry per slot, in slot order, so the length differs by icon: ic_side_nav_data has one,
    // bakgeshitubiao has four.
    QStringList defaults;
};

const IconDefinition &iconDefinition(IconNames icon);
QString iconName(IconNames icon);
// The icon whose name equals the text exactly (case-sensitive), if any.
std::optional<IconNames> iconByName(const QString &name);
