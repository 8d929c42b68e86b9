#pragma once

#include "desktop/page/home/write/outline/vm/outline_home_page_vm.h"
#include "widget/page/base_state.h"

#include <QList>

class PageVisibleNotifier;
class QButtonGroup;
class QFrame;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The outline list of the plug-in panel: the header with the sort menu and "+", the type chips and
// the outlines as cards; a card opens the editor.
class OutlineHomePage : public StateOf<OutlineHomePageVm>
{
    Q_OBJECT

public:
    explicit OutlineHomePage(QWidget *parent = nullptr);
    ~OutlineHomePage() override;

    QToolButton *sortButton() const { return _sort; }
    QMenu *sortMenu() const { return _sortMenu; }
    QToolButton *addButton() const { return _add; }
    // The chips in order: "全部", "书籍概要", "情节大纲", "人物大纲", "其它大纲".
    QList<QToolButton *> chips() const { return _chips; }
    QList<QFrame *> cards() const { return _cards; }
    // Each card's title, type name and preview, joined by "|".
    QStringList cardTexts() const;
    bool showsEmpty() const;

protected:
    BaseViewModel *createVM() override;
    void initState() override;
    void applyTheme() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseChip(int index);
    void showOutlines();
    QFrame *buildCard(const OldOutlineVo &outline);

    PageVisibleNotifier *_pageVisible;
    QToolButton *_sort = nullptr;
    QMenu *_sortMenu = nullptr;
    QToolButton *_add = nullptr;
    QList<QToolButton *> _chips;
    int _chip = 0;
    QScrollArea *_scroll = nullptr;
    QWidget *_list = nullptr;
    QVBoxLayout *_listLayout = nullptr;
    QWidget *_empty = nullptr;
    QList<QFrame *> _cards;
};
