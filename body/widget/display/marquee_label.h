#pragma once

#include <QWidget>

class QVariantAnimation;

// One line of text that runs from right to left and comes round again, at a steady speed, while it
// is on screen. A press reports `clicked`.
class MarqueeLabel : public QWidget
{
    Q_OBJECT

public:
    // Pixels a second.
    static constexpr int speed = 40;
    // The space between the end of the text and its next round.
    static constexpr int gap = 48;

    explicit MarqueeLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return _text; }
    // How far the text has run in this round, in pixels.
    qreal offset() const { return _offset; }
    bool running() const;

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restart();

    QString _text;
    qreal _offset = 0;
    QVariantAnimation *_animation;
};
