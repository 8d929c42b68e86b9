/*
 * Builds the home tabs on demand and switches between them. Each switch goes through showTab,
 * which ignores an index that is out of range or already current, fills an empty slot, brings the
 * tab to the front and tells the built tabs which of them is visible. _tabs is ordered by tab
 * index, while the pager holds the widgets in the order they were first shown.
 */
#include "home_body_view.h"

#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "desktop/page/home/mine/mine_view.h"
#include "desktop/page/home/mine/write_data_view.h"
#include "desktop/page/race/hall/spelling_home_view.h"
#include "tool/theme/themes.h"
#include "widget/page/page_sight.h"

#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

HomeBodyView::HomeBodyView(int initialTab, QWidget *parent)
    : QWidget(parent)
    , _pager(new QStackedWidget(this))
    , _tabs(tabCount, nullptr)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_pager);
    // An initial index outside 0 to 3 is ignored, which leaves the pager empty and _current at -1.
    showTab(initialTab);
}

QWidget *HomeBodyView::tab(int index) const
{
    return index >= 0 && index < tabCount ? _tabs[index] : nullptr;
}

BookshelfRouteView *HomeBodyView::bookshelf() const
{
    // The cast of a null slot gives null, so callers get null until tab 0 has been built.
    return qobject_cast<BookshelfRouteView *>(_tabs[0]);
}

QWidget *HomeBodyView::buildTab(int index)
{
    switch (index) {
    case 0: {
        // Created without a parent; adding the tab to the pager in showTab gives it one.
        auto *shelf = new BookshelfRouteView;
        shelf->start();
        return shelf;
    }
    case 1: {
        auto *statistics = new WriteDataView;
        statistics->start();
        return statistics;
    }
    case 2: {
        auto *race = new SpellingHomeView;
        race->start();
        return race;
    }
    // Stands for index 3, since showTab has already turned away anything outside the range.
    default: {
        auto *settings = new MineView;
        settings->start();
        return settings;
    }
    }
}

void HomeBodyView::showTab(int index)
{
    if (index < 0 || index >= tabCount || index == _current)
        return;
    if (!_tabs[index]) {
        _tabs[index] = buildTab(index);
        _pager->addWidget(_tabs[index]);
    }
    _current = index;
    // Chosen by widget, not by index: if tab 2 is shown first and tab 0 next, tab 0 sits at
    // position 1 of the pager.
    _pager->setCurrentWidget(_tabs[index]);
    // Each built tab learns whether it is the one on screen.
    if (auto *shelf = bookshelf())
        shelf->setTabVisible(index == 0);
    if (auto *statistics = qobject_cast<WriteDataView *>(_tabs[1]))
        statistics->setTabVisible(index == 1);
    if (auto *race = qobject_cast<SpellingHomeView *>(_tabs[2]))
        race->setTabVisible(index == 2);
    if (auto *settings = qobject_cast<MineView *>(_tabs[3]))
        settings->setTabVisible(index == 3);
    // Raised last, so that whoever then asks for the current tab or a tab's visibility gets the
    // new state.
    PageSight::raise(this);
}

void HomeBodyView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themes::colorBackground());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 0), 8, 8);
}
