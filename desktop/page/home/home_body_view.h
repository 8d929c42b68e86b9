#pragma once

#include <QWidget>

#include <functional>

class BookshelfRouteView;
class QStackedWidget;

// The body of the home frame: a raised panel with a pager of the four tabs (bookshelf, statistics,
// word race, settings). Each tab is built the first time it shows and then kept; every built tab
// learns whether it is the one on screen. Pages change only through showTab, without animation.
class HomeBodyView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int tabCount = 4;

    explicit HomeBodyView(int initialTab, QWidget *parent = nullptr);

    void showTab(int index);
    int currentTab() const { return _current; }
    // The built tab of the index, or none before it was first shown.
    QWidget *tab(int index) const;
    BookshelfRouteView *bookshelf() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildTab(int index);

    QStackedWidget *_pager;
    QList<QWidget *> _tabs;
    int _current = -1;
};
