#pragma once

#include "desktop/page/home/write/vm/write_plugin_view_vm.h"
#include "widget/page/base_state.h"

#include <QList>
#include <QPointer>

class EditController;
class NumberAnimation;
class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SpellingRaceFollower;
class WritePageVm;

// The plug-in panel at the right of the writing page: the shown tab's page and, at its right edge,
// the column of vertical tab buttons (general tools and live figures; outlines; the word race while
// one runs).
class WritePluginView : public StateOf<WritePluginViewVm>
{
    Q_OBJECT

public:
    // Between one captioned figure and the next caption.
    static constexpr int figureSpacing = 16;

    WritePluginView(
        bool hasBackground, WritePageVm *writePageVm, EditController *controller, QWidget *parent = nullptr);

    QList<QToolButton *> tabButtons() const { return _tabButtons; }
    QWidget *currentPage() const;
    // The word race's panel while its tab shows.
    QWidget *racePage() const { return _racePage; }
    // The live figures of the general tab (empty when their box is off).
    QString liveFiguresText() const;
    // The counting speed figure while the speed animation is on.
    NumberAnimation *speedAnimation() const { return _speedAnimation; }
    QWidget *statBox() const;
    QWidget *liveFiguresBox() const;
    // Reads the settings again: the general page is built anew when its boxes, the speed animation or
    // the background changed.
    void refresh(bool hasBackground);

protected:
    BaseViewModel *createVM() override;
    void initState() override;

private:
    void buildTabs();
    QWidget *buildGeneral();
    QWidget *buildLiveFigures(QWidget *page);
    void updateLiveFigures();
    void dropRacePage();
    // The race panel of the open room, made on first need; null while no room is open.
    QWidget *ensureRacePage();
    static QString generalFrom(bool hasBackground);

    bool _hasBackground;
    QPointer<WritePageVm> _writePageVm;
    QPointer<EditController> _controller;
    QStackedWidget *_pages;
    // Made when their tabs are first shown; owned by the stack.
    QWidget *_outlinePage = nullptr;
    QWidget *_emptyPage = nullptr;
    // The race panel of the room running when the tab was first shown this race.
    QPointer<QWidget> _racePage;
    SpellingRaceFollower *_race = nullptr;
    QWidget *_tabColumn;
    QVBoxLayout *_tabLayout;
    QList<QToolButton *> _tabButtons;
    QList<QLabel *> _figures;
    NumberAnimation *_speedAnimation = nullptr;
    QWidget *_line = nullptr;
    QString _builtFrom;
};
