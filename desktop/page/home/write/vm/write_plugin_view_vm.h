#pragma once

#include "page/base_view_model.h"

#include <QList>
#include <QPointer>
#include <QString>

class WritePageVm;

// One tab of the plug-in panel.
struct PluginTab
{
    QString id;
    // Shown one character per line.
    QString name;
};

// The plug-in panel beside the editor: which tab shows, and the word-race tab that joins the
// general and outline tabs while a race runs. Choosing a tab resets the panel's width for it.
class WritePluginViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    static inline const QString general = QStringLiteral("general");
    static inline const QString outline = QStringLiteral("outline");
    static inline const QString spelling = QStringLiteral("spelling");

    explicit WritePluginViewVm(WritePageVm *writePageVm, QObject *parent = nullptr);

    WritePageVm *writePageVm() const { return _writePageVm; }
    const QList<PluginTab> &tabs() const { return _tabs; }
    int tabIndex() const { return _tabIndex; }
    const PluginTab &currentTab() const { return _tabs.at(_tabIndex); }

    // The author tapped a tab: the shown one does nothing; another runs its width reset and shows.
    void selectTab(int index);
    void changeTabIndex(int index);
    // A word race changed: `running` and still counting down to its start or not.
    void onSpellingLifecycle(bool running, bool countingDown);
    void onRoomLeave();
    // The panel is shown again: the general tab, or the word-race tab while a race runs and its panel
    // is set to show.
    void restartTabs();

signals:
    void tabsChanged();

private:
    QPointer<WritePageVm> _writePageVm;
    QList<PluginTab> _tabs;
    int _tabIndex = 0;
};
