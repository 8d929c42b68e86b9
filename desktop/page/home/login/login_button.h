#pragma once

#include "widget/button/stable_btn.h"

#include <QString>

#include <functional>

// The wide filled button of the sign-in pages: the active look while its page says so, the inactive
// look otherwise; it reports every press and its page decides.
class LoginButton : public StableBtn
{
    Q_OBJECT

public:
    LoginButton(QString text, std::function<void()> onPressed, QWidget *parent = nullptr);

    QString text() const { return _text; }
    bool activeLook() const { return _active; }
    void setActiveLook(bool active);

protected:
    void paintContent(QPainter &painter) override;

private:
    QString _text;
    bool _active = false;
};
