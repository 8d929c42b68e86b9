#pragma once

#include "caretmend_plugin/include/corvane_plugin_host.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

// The program's view as plug-ins see it: the native window of the main window, and the program's
// input-method support. A rectangle handed in is what the input method follows for the object that
// had the focus when it arrived, until the focus moves on.
class PluginView : public QObject
{
    Q_OBJECT

public:
    explicit PluginView(QWidget *window, QObject *parent = nullptr);
    ~PluginView() override;

    CorvanePluginView *api() { return &_api; }

    void *nativeWindow() const;

    // Physical pixels relative to the top-left corner of the focused window; right and bottom are
    // the edges.
    void setInputMethodRect(qint32 left, qint32 top, qint32 right, qint32 bottom);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearTarget();

    static PluginView *self(CorvanePluginView *view);

    CorvanePluginView _api {};
    QPointer<QWidget> _window;
    QPointer<QObject> _target;
    QRectF _targetRect;
};
