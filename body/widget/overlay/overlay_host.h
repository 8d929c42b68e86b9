#pragma once

#include "page/waiting_dialog_humanize.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QLabel;
class WaitingWidget;

// The toast and dialog overlay of the main window: toasts in the middle of the window, the shared
// waiting indicator and the dialogs shown in overlay mode, all above every route.
class OverlayHost
    : public QObject
    , public LoadingIndicator
{
    Q_OBJECT

public:
    explicit OverlayHost(QWidget *root);
    ~OverlayHost() override;

    // The overlay of the main window (the newest one made).
    static OverlayHost *instance();

    QWidget *root() const { return _root; }

    void showToast(const QString &text, int durationMs);
    QString toastText() const;
    bool toastVisible() const;

    void showLoading() override;
    void dismissLoading() override;
    void redraw() override;
    bool loadingVisible() const;
    WaitingWidget *waitingWidget() const { return _waiting; }

    // Layers fill the root and stay above the routes.
    void addLayer(QWidget *layer);
    void removeLayer(QWidget *layer);
    const QList<QPointer<QWidget>> &layers() const { return _layers; }
    // Keeps the overlay's widgets above newly shown route widgets.
    void raiseAll();

signals:
    // An overlay-mode dialog closed: the current route's display rules apply again.
    void overlayDialogClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeToast();

    QWidget *_root;
    QLabel *_toast;
    QWidget *_loadingMask;
    WaitingWidget *_waiting;
    QList<QPointer<QWidget>> _layers;
    int _toastGeneration = 0;
};

// The busy view: a turning ring in the primary colour and, when there is one, the waiting message.
class WaitingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit WaitingWidget(QWidget *parent = nullptr);
    void setMessage(const std::optional<QString> &message);
    std::optional<QString> message() const { return _message; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::optional<QString> _message;
    int _angle = 0;
    int _timer = 0;
};
