#pragma once

#include <QWidget>

// A view without a view model whose ready() runs once, after the frame in which it was made, and only
// while it still exists; it restyles when the theme changes.
class SimpleView : public QWidget
{
    Q_OBJECT

public:
    explicit SimpleView(QWidget *parent = nullptr);
    bool isReady() const { return _ready; }

protected:
    virtual void ready() { }
    virtual void applyTheme() { update(); }

private:
    bool _ready = false;
};
