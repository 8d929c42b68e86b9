#pragma once

#include "widget/page/base_state.h"

// The first route: an empty area in the background colour while start-up runs. A failure is logged,
// shown as a failure toast and then kept on screen with the window caption above it, so the
// frameless window can still be moved and closed.
class SplashPage : public BaseState
{
    Q_OBJECT

public:
    explicit SplashPage(QWidget *parent = nullptr);

    // Puts the failure screen with the window caption in place of the empty area.
    void showFailure(const QString &error);

signals:
    void failureShown();

protected:
    void ready() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> init();
};
