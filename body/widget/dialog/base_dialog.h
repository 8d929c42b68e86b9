#pragma once

#include "tool/app/completer.h"
#include "widget/page/base_state.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <optional>

class DialogLayer;
#include "tool/route/route.h"

// How a dialog is presented.
struct DialogOptions
{
    // In the overlay layer above all routes instead of as a pop-up route of the root navigator.
    bool useOverlay = false;
    Qt::Alignment alignment = Qt::AlignCenter;
    qreal borderRadius = 6;
    // A click on the barrier or Escape closes the dialog (without a result).
    bool barrierDismissible = true;
    std::optional<int> minWidth = std::nullopt;
    std::optional<int> maxWidth = std::nullopt;
    std::optional<QColor> barrierColor = std::nullopt;
    int transitionDurationMs = 300;

    // A panel of exactly this width.
    static DialogOptions ofWidth(int width)
    {
        DialogOptions options;
        options.minWidth = width;
        options.maxWidth = width;
        return options;
    }
};

// A modal dialog: a panel placed in the window over a barrier. show() completes with the result given
// to dismiss(), or none (an invalid QVariant) when the barrier, Escape or a close button closed it.
class BaseDialog : public BaseState
{
    Q_OBJECT

public:
    static constexpr int defaultMinWidth = 360;
    static constexpr QRgb defaultBarrier = 0x33000000;

    explicit BaseDialog(DialogOptions options = {}, QWidget *parent = nullptr);
    ~BaseDialog() override;

    const DialogOptions &options() const { return _options; }

    QCoro::Task<QVariant> show();
    // Opens the dialog and answers the completion without waiting for it.
    Completer<QVariant> open();
    void dismiss(const QVariant &result = {}, std::function<void()> afterDismiss = {});
    bool isOpen() const { return _open; }
    DialogLayer *layer() const { return _layer; }

    // Without closePage: dismiss with the result. With it: every route above the current page and
    // the page itself close.
    void back(const QVariant &result) override { dismiss(result); }
    void back(const QVariant &result, std::optional<bool> closePage, bool finishPage);

    // Barrier click or Escape: closes without a result when dismissible.
    virtual void requestDismissFromBarrier();
    // Escape: as a click on the barrier; the key stays with the dialog either way.
    bool escape() override;

    // The panel colour; fully transparent means no background, corners or shadow.
    virtual QColor dialogBackgroundColor() const;

protected:
    // The dialog's content.
    virtual QWidget *createChild() { return nullptr; }
    void paintEvent(QPaintEvent *event) override;

private:
    void buildPanel();
    void finish(const QVariant &result);
    // The keyboard goes back to where it was before the dialog opened.
    void returnFocus();

    DialogOptions _options;
    QPointer<DialogLayer> _layer;
    QPointer<Route> _route;
    std::optional<Completer<QVariant>> _overlayResult;
    QPointer<QWidget> _focusBefore;
    bool _open = false;
    bool _built = false;
};

// The layer that holds one dialog: barrier colour, the panel placed by the alignment and, in route
// mode while the window-chrome flag is on, a drag strip over the top 32 pixels.
class DialogLayer : public QWidget
{
    Q_OBJECT

public:
    DialogLayer(BaseDialog *dialog, bool dragStrip, QWidget *parent = nullptr);

    BaseDialog *dialog() const { return _dialog; }
    QWidget *dragStrip() const { return _dragStrip; }
    void placePanel();
    // Leaves a picture of the closing dialog in its place that runs the entry animation backwards
    // (fades, or slides back out) and then goes away; the dialog itself is gone at once.
    void animateOut();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Centre fades in; the sides and edges slide in from outside by one panel size.
    void animateIn();

    QPointer<BaseDialog> _dialog;
    QWidget *_dragStrip = nullptr;
    bool _entered = false;
};
