#pragma once

#include <QObject>

#include <functional>

class QWidget;

// What a page shows, for whoever keeps a picture of it. The views inside the page say when what they
// show changed (a list loaded anew, a picture arrived, a mode switched) through raise(); the page's size,
// its being shown and a change of the theme count as well. All of it is heard as one signal, at most once
// a turn of the event loop however many views raised it in that turn.
class PageSight : public QObject
{
    Q_OBJECT

public:
    // Watches `page`, whose child it becomes. `opening` answers whether the page shows now what it shows
    // when it is opened anew (none: it always does).
    explicit PageSight(QWidget *page, std::function<bool()> opening = {});

    // The sight of the page `widget` stands in: the widget's own or that of the nearest widget above it.
    static PageSight *of(QWidget *widget);
    // What `view` shows changed: the sight of its page hears it. Nothing for a view outside such a page.
    static void raise(QWidget *view);

    bool showsOpening() const { return !_opening || _opening(); }
    // What the page shows changed; shownChanged follows on a later turn of the event loop.
    void changed();

signals:
    void shownChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool()> _opening;
    bool _queued = false;
};
