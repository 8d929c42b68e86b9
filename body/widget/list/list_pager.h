#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractScrollArea;
class QLabel;
class QTimer;

// Asks for the next page of a list that grows page by page: while its rows do not fill the view,
// when its scroll bar is moved to the end, and when the wheel is turned down at the end (the footer
// reads "准备加载更多啦" until the wheel rests). One page at a time; a page that failed is asked
// again only when the author scrolls or turns the wheel at the end, and filling the view stops
// when a page brought no row.
class ListPager : public QObject
{
    Q_OBJECT

public:
    enum class State { idle, armed, loading, done, failed, noMore };

    // What the footer reads in each state; an empty text leaves it as it was.
    struct Texts
    {
        QString idle;
        QString armed = QStringLiteral("准备加载更多啦");
        QString loading = QStringLiteral("加载中");
        QString done;
        QString failed = QStringLiteral("加载失败");
        QString noMore;
    };

    // The list's side.
    struct Source
    {
        // A next page exists (and may be asked for now).
        std::function<bool()> hasMore;
        // Loads the next page; answers true when it came.
        std::function<QCoro::Task<bool>()> load;
        // The rows the list holds, to see whether a page brought any.
        std::function<int()> rowCount;
        // A page or a refresh is on its way already: nothing more is asked meanwhile.
        std::function<bool()> busy = [] { return false; };
    };

    static constexpr int wheelRestMs = 250;

    ListPager(QAbstractScrollArea *area, Source source, Texts texts, QObject *parent = nullptr);
    // Without a footer's texts.
    ListPager(QAbstractScrollArea *area, Source source, QObject *parent = nullptr);

    State state() const { return _state; }
    // The label below the rows that says what the pager does (none: nothing is said).
    void setFooter(QLabel *footer);
    QLabel *footer() const { return _footer; }

    // The rows changed (a refresh answered, a filter changed): the pager starts over and, once the
    // view is laid out, asks for a page when the rows do not fill it.
    void rowsChanged();
    // The author asks for the next page (a press on the footer): as at the end of the list.
    void requestMore() { ask(Trigger::end); }

signals:
    // A page is asked for (before its load starts).
    void loadStarted();
    // A load asked by the pager ended.
    void loadFinished(bool succeeded);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Trigger { fill, end, wheel };

    bool atEnd() const;
    void checkFill();
    void scheduleFill();
    void ask(Trigger trigger);
    QCoro::Task<> run(Trigger trigger);
    void setState(State state);
    // The footer's text for a state.
    void showState(State state);
    void release();

    QPointer<QAbstractScrollArea> _area;
    Source _source;
    Texts _texts;
    QPointer<QLabel> _footer;
    QTimer *_wheelRest;
    State _state = State::idle;
    bool _fillScheduled = false;
    // Filling the view goes on only while pages bring rows.
    bool _fillStalled = false;
};
