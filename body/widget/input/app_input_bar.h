#pragma once

#include "widget/input/input_frame.h"

class QLabel;

// A field with the action button "创建", enabled only while the field holds text (the new volume of
// the move-chapter dialog): hint "请输入新卷名称", at most 30 characters.
class AppInputBar : public InputFrame
{
    Q_OBJECT

public:
    static constexpr int maxLength = 30;

    explicit AppInputBar(std::function<void()> onCreate, QWidget *parent = nullptr);

    bool createEnabled() const { return _enabled; }
    QLabel *createButton() const { return _button; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCreateEnabled(bool enabled);
    void applyTheme();

    std::function<void()> _onCreate;
    QLabel *_button;
    bool _enabled = false;
};
