#pragma once

#include "widget/button/stable_btn.h"

#include <functional>

// The eye at the right of a password field: it toggles whether the password shows in clear, and is
// highlighted while it does.
class EyeButton : public StableBtn
{
    Q_OBJECT

public:
    explicit EyeButton(std::function<void()> onPressed, QWidget *parent = nullptr);

    bool isOpen() const { return _open; }
    void setOpen(bool open);

protected:
    void paintContent(QPainter &painter) override;

private:
    bool _open = false;
};
