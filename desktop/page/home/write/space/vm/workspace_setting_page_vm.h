#pragma once

#include "module/write/write_shortcut_manager.h"
#include "page/base_view_model.h"

#include <QCoroTask>
#include <QMap>

#include <optional>

// The workspace layout: the features placed in the 7 header and 8 footer places of the writing
// page's bars, and the feature picked in the picker. Nothing is stored before `save`. The feature
// registry is built by the page before its view model starts.
class WorkspaceSettingPageVm : public SimpleViewModel
{
    Q_OBJECT

public:
    static constexpr int headerSlots = 7;
    static constexpr int footerSlots = 8;

    explicit WorkspaceSettingPageVm(QObject *parent = nullptr);

    void initState() override;
    // Fills both bars from the stored lists, right-aligned.
    void refresh() override;

    const QMap<int, WriteFeaturePtr> &slotsOf(DisplayArea area) const
    {
        return area == DisplayArea::header ? _header : _footer;
    }
    // The picked feature, or none.
    const WriteFeaturePtr &selected() const { return _selected; }
    // Picks the feature, or drops the pick when it is the picked one.
    void select(const WriteFeaturePtr &feature);
    // A tap on a place: fills, replaces or empties it, or tells why not (the toast's text).
    std::optional<QString> tapSlot(DisplayArea area, int index);
    // Whether the feature stands in either bar.
    bool isPlaced(const QString &id) const;

    // Stores both bars (places in order, gaps left out) and closes the page.
    QCoro::Task<> save();

signals:
    void refreshed();

private:
    QMap<int, WriteFeaturePtr> &slotsRef(DisplayArea area)
    {
        return area == DisplayArea::header ? _header : _footer;
    }

    QMap<int, WriteFeaturePtr> _header;
    QMap<int, WriteFeaturePtr> _footer;
    WriteFeaturePtr _selected;
};
