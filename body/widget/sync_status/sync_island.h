#pragma once

#include "model/sync_status/sync_island_model.h"

#include <QWidget>

class QTimer;
class Scheduler;
class SyncManager;

// The floating sync indicator: a small capsule over the top centre of the window that the author can
// drag within it. It shows what SyncIslandModel says: nothing, the progress of a long sync run, the
// error of a failed one, or the offline badge; each leads somewhere when clicked. Its tooltip holds
// the whole text, which the small capsule cuts.
class SyncIsland : public QWidget
{
    Q_OBJECT

public:
    static constexpr int capsuleWidth = 136;
    static constexpr int capsuleHeight = 44;

    SyncIsland(SyncManager &manager, Scheduler *scheduler, QWidget *parent = nullptr);

    SyncIslandModel *model() const { return _model; }
    // The island as a click on what it shows now.
    void click();

signals:
    // The offline badge's question hides the island while it is asked and shows it again after.
    void hideRequested();
    void showRequested();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void relayout();

    SyncIslandModel *_model;
    QTimer *_spinner;
    QPoint _pressOffset;
    QPoint _pressGlobal;
    bool _dragging = false;
    double _spin = 0;
};
