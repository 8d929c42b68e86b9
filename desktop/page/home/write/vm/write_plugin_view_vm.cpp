/*
 * Keeps the tab list of the plug-in panel and the index of the tab shown. A tap comes in through
 * selectTab, race changes through onSpellingLifecycle, and showing the panel again through
 * restartTabs; they all end in changeTabIndex or tabsChanged. The spelling tab is appended last
 * and removed again, so the first two tabs keep their indexes.
 */
#include "write_plugin_view_vm.h"

#include "module/write/write_setting.h"
#include "tool/storage/local_value_storage.h"
#include "write_page_vm.h"

WritePluginViewVm::WritePluginViewVm(WritePageVm *writePageVm, QObject *parent)
    : BaseViewModel(false, parent)
    , _writePageVm(writePageVm)
    , _tabs({{general, QStringLiteral("常\n用")}, {outline, QStringLiteral("大\n纲")}})
{ }

void WritePluginViewVm::selectTab(int index)
{
    if (index == _tabIndex || index < 0 || index >= _tabs.size())
        return;
    // The width is reset before the index changes, so listeners to tabsChanged already find the
    // new columns.
    if (_writePageVm) {
        if (_tabs.at(index).id == general)
            _writePageVm->resetPluginGeneralWeight();
        else
            _writePageVm->resetPluginOutlineWeight();
    }
    changeTabIndex(index);
}

void WritePluginViewVm::changeTabIndex(int index)
{
    _tabIndex = qBound(0, index, int(_tabs.size()) - 1);
    emit tabsChanged();
}

void WritePluginViewVm::onSpellingLifecycle(bool running, bool countingDown)
{
    // A countdown counts as no race yet: a spelling tab left from an earlier race is taken away.
    if (!running || countingDown) {
        onRoomLeave();
        return;
    }
    for (const PluginTab &tab : std::as_const(_tabs)) {
        if (tab.id == spelling)
            return;
    }
    _tabs.append({spelling, QStringLiteral("拼\n字")});
    if (kv().optBool(WriteSettingKey::ShowSpellingPanel, true)) {
        changeTabIndex(int(_tabs.size()) - 1);
        if (_writePageVm)
            _writePageVm->resetPluginOutlineWeight();
    } else {
        emit tabsChanged();
    }
}

void WritePluginViewVm::onRoomLeave()
{
    for (int i = int(_tabs.size()) - 1; i >= 0; --i) {
        if (_tabs.at(i).id == spelling) {
            _tabs.removeAt(i);
            // Removal shortens the list, so index 0 is chosen at once; an old index of 2 would
            // point past the two tabs left.
            changeTabIndex(0);
            return;
        }
    }
}

void WritePluginViewVm::restartTabs()
{
    const int last = int(_tabs.size()) - 1;
    if (_tabs.at(last).id == spelling && kv().optBool(WriteSettingKey::ShowSpellingPanel, true)) {
        changeTabIndex(last);
        if (_writePageVm)
            _writePageVm->resetPluginOutlineWeight();
        return;
    }
    changeTabIndex(0);
}
