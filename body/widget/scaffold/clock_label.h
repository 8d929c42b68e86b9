#pragma once

#include "tool/theme/text_style.h"

#include <QLabel>

#include <functional>

// The current local time, "yyyy.MM.dd HH:mm:ss", refreshed every second while shown.
class Clock : public QLabel
{
    Q_OBJECT

public:
    // `style` is asked again at every switch of the theme.
    explicit Clock(std::function<TextStyle()> style, QWidget *parent = nullptr);
    static QString format(const QDateTime &time);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void refresh();
    int _timer = 0;
};

// Fades its child in (opacity 0.1 to 1.0, linear, 300 ms) when first shown.
class OpacityTansWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OpacityTansWidget(QWidget *child, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool _played = false;
};

// The empty-content picture (theme-dependent "pic_404"), 240 wide (narrower in a narrower place) and
// centred.
class PlaceholderEmpty : public QWidget
{
    Q_OBJECT

public:
    explicit PlaceholderEmpty(QWidget *parent = nullptr);
    QString imagePath() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
