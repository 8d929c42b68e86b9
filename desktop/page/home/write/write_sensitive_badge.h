#pragma once

#include <QAbstractButton>

// The count of marked sensitive words over the editor: a small dark badge; a tap takes the editor to
// a marked word. It never takes the keyboard from the editor.
class WriteSensitiveBadge : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int badgeHeight = 20;
    static constexpr int sidePadding = 8;

    explicit WriteSensitiveBadge(QWidget *parent = nullptr);

    // "敏感词：<count>个", sized to the text.
    void setCount(int count);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
