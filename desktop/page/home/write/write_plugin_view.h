#pragma once

#include "desktop/page/home/write/vm/write_plugin_view_vm.h"
#include "widget/page/base_state.h"

#include <QList>
#include <QPointer>

class EditController;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class WritePageVm;

// The plug-in panel at the right of the writing page: the shown tab's page and, at its right edge,
// the column of vertical tab buttons (general tools and live figures; outlines; the word race while
// one runs).
class WritePluginView : public StateOf<WritePluginViewVm>
{
    Q_OBJECT

public:
    WritePluginView(
        bool hasBackground, WritePageVm *writePageVm, EditController *controller, QWidget *parent = nullptr);

    QList<QToolButton *> tabButtons() const { return _tabButtons; }
    QWidget *currentPage() const;
    // The live figures of the general tab (empty when their box is off).
    QString liveFiguresText() const;

protected:
    BaseViewModel *createVM() override;
    void initState() override;

private:
    void buildTabs();
    QWidget *buildGeneral();
    QWidget *buildLiveFigures();
    void updateLiveFigures();

    bool _hasBackground;
    QPointer<WritePageVm> _writePageVm;
    QPointer<EditController> _controller;
    QStackedWidget *_pages;
    QWidget *_tabColumn;
    QVBoxLayout *_tabLayout;
    QList<QToolButton *> _tabButtons;
    QList<QLabel *> _figures;
};
