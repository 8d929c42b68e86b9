#pragma once

#include "widget/page/base_state.h"

// The first route: an empty area in the background colour while start-up runs. A failure is shown
// as a failure toast and the program stays here; a failure the program cannot go on from (the
// worker thread never got ready) replaces the window by the start-up failure screen.
class SplashPage : public BaseState
{
    Q_OBJECT

public:
    explicit SplashPage(QWidget *parent = nullptr);

protected:
    void ready() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> init();
};
