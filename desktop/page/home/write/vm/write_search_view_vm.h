#pragma once

#include "module/editor/search.h"
#include "tool/event/scheduler.h"
#include "tool/event/throttle.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// The find bar's state: the typed text reaches the editor's search through a 60 ms throttle that
// delivers the newest text when its window ends, and the search reports back where it stands.
class WriteSearchViewVm
    : public QObject
    , public SearchView
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds throttleWindow {60};

    // `search`: the editor's search object (the bar becomes its view); `onError`: how a failure of a
    // search step is told (the page's failure toast).
    WriteSearchViewVm(std::shared_ptr<Search> search, std::function<void(const QString &)> onError,
        Scheduler &scheduler = Scheduler::system(), QObject *parent = nullptr);
    ~WriteSearchViewVm() override;

    // Every edit of the find field.
    void inputKeyword(const QString &text);
    void moveLast();
    void moveNext();
    void replace(const QString &text);
    void replaceAll(const QString &text);

    void onSearchInfo(bool hasPrevious, bool hasNext, int position, int count) override;

    bool hasPrevious() const { return _hasPrevious; }
    bool hasNext() const { return _hasNext; }
    int current() const { return _current; }
    int count() const { return _count; }
    // "/" before any search, "0" without a match, else "<current>/<count>".
    QString positionText() const;
    bool canReplace() const { return _current >= 1; }
    bool canReplaceAll() const { return _count >= 1; }

signals:
    void infoChanged();

private:
    void run(const std::function<void()> &step);

    std::shared_ptr<Search> _search;
    std::function<void(const QString &)> _onError;
    ThrottleTrailing<QString> _throttle;
    bool _hasPrevious = false;
    bool _hasNext = false;
    int _current = 0;
    int _count = -1;
};
