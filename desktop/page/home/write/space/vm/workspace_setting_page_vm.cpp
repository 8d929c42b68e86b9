/*
 * Keeps a working copy of two bars as sparse maps from place number to feature, together with one
 * picked feature. Filling, replacing and emptying change just these maps; save hands them to the
 * shortcut manager. Each of these edits ends in the refreshed signal, on which a page can redraw.
 */
#include "workspace_setting_page_vm.h"

#include <QPointer>

WorkspaceSettingPageVm::WorkspaceSettingPageVm(QObject *parent)
    : SimpleViewModel(false, parent)
{ }

void WorkspaceSettingPageVm::initState()
{
    SimpleViewModel::initState();
    refresh();
}

void WorkspaceSettingPageVm::refresh()
{
    for (const DisplayArea area : {DisplayArea::header, DisplayArea::footer}) {
        const QList<WriteFeaturePtr> features = WriteShortcutManager::getFeatures(area);
        const int count = area == DisplayArea::header ? headerSlots : footerSlots;
        // Five features for the 7 header places get the numbers 2 to 6, which leaves 0 and 1 free.
        // Nine get -2 to 6.
        QMap<int, WriteFeaturePtr> &places = slotsRef(area);
        places.clear();
        // More features than places: the first ones get numbers below 0, which are not shown.
        for (qsizetype i = 0; i < features.size(); ++i)
            places.insert(int(count - features.size() + i), features[i]);
    }
    emit refreshed();
    setState();
}

void WorkspaceSettingPageVm::select(const WriteFeaturePtr &feature)
{
    // Compared by id, so a different object for the same feature also drops the pick. A null
    // feature clears it through the other branch.
    if (_selected && feature && _selected->id == feature->id)
        _selected.reset();
    else
        _selected = feature;
    emit refreshed();
    setState();
}

std::optional<QString> WorkspaceSettingPageVm::tapSlot(DisplayArea area, int index)
{
    QMap<int, WriteFeaturePtr> &places = slotsRef(area);
    std::optional<QString> message;
    const auto it = places.find(index);
    if (it == places.end()) {
        // A successful placement keeps the pick, so the next tap can put the same feature
        // elsewhere.
        if (!_selected)
            message = QStringLiteral("请选中功能进行填入");
        else
            places.insert(index, _selected);
    } else if (!_selected) {
        places.erase(it);
    } else if (_selected->id == (*it)->id) {
        message = QStringLiteral("功能相同，无需替换");
    } else {
        *it = _selected;
    }
    if (message)
        showInfo(*message);
    emit refreshed();
    setState();
    return message;
}

bool WorkspaceSettingPageVm::isPlaced(const QString &id) const
{
    for (const QMap<int, WriteFeaturePtr> *places : {&_header, &_footer}) {
        for (const WriteFeaturePtr &feature : *places) {
            if (feature->id == id)
                return true;
        }
    }
    return false;
}

QCoro::Task<> WorkspaceSettingPageVm::save()
{
    QPointer<WorkspaceSettingPageVm> self(this);
    // Both lists are taken before the first wait, so the footer can be stored even if the page has
    // gone by then. The values come in ascending place order.
    const QList<WriteFeaturePtr> header = _header.values();
    const QList<WriteFeaturePtr> footer = _footer.values();
    auto storingHeader = WriteShortcutManager::setShortcuts(DisplayArea::header, header);
    co_await std::move(storingHeader);
    auto storingFooter = WriteShortcutManager::setShortcuts(DisplayArea::footer, footer);
    co_await std::move(storingFooter);
    if (self)
        self->back();
}
