#pragma once

#include <QScrollArea>

#include <optional>

class QLabel;
class QTimer;

// A scroll area whose list can be pulled down at its top to start over: a wheel or touchpad turned
// upwards there, or the list dragged down with the mouse, opens a header above it ("下拉刷新", and
// "松手刷新哦" once pulled far enough). Let go there, it asks for a refresh ("正在刷新...") and holds
// until its owner reports the end ("刷新完成" or "刷新失败，请稍后再试"); then the header folds away.
class PullRefreshArea : public QScrollArea
{
    Q_OBJECT

public:
    enum class State { idle, pulling, armed, refreshing, ended };

    // How far the header has to be pulled for a refresh, and how far it goes at most.
    static constexpr int threshold = 56;
    static constexpr int maxPull = 84;
    // A wheel without scroll phases has let go when it has been still this long.
    static constexpr int wheelRestMs = 250;
    // How long the outcome stays before the header folds.
    static constexpr int outcomeMs = 600;

    explicit PullRefreshArea(QWidget *parent = nullptr);

    State state() const { return _state; }
    QLabel *header() const { return _header; }
    int pullDistance() const { return _pull; }

    // The refresh asked for has ended.
    void finishRefresh(bool succeeded);

signals:
    void refreshRequested();

protected:
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool atTop() const;
    bool takesPull() const
    {
        return _state == State::idle || _state == State::pulling || _state == State::armed;
    }
    void pullTo(int distance);
    void release();
    void fold();
    void placeHeader();

    QLabel *_header;
    QTimer *_wheelRest;
    QTimer *_outcome;
    State _state = State::idle;
    int _pull = 0;
    std::optional<int> _dragFrom;
};
