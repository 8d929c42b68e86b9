#pragma once

#include "module/open/open_platform.h"
#include "widget/button/stable_btn.h"

#include <functional>

// The round button of an external account (QQ, WeChat, Weibo) under "其他登录方式".
class ThirdLoginButton : public StableBtn
{
    Q_OBJECT

public:
    ThirdLoginButton(OpenPlatform platform, std::function<void()> onPressed, QWidget *parent = nullptr);

    OpenPlatform platform() const { return _platform; }

protected:
    void paintContent(QPainter &painter) override;
    QPainterPath shape() const override;

private:
    OpenPlatform _platform;
};
