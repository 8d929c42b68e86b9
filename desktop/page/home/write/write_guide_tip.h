#pragma once

#include <QWidget>

#include <functional>

class ModalBtn;
class QLabel;

// The one-time tip over the editor that tells of the newer workspace entries; "知道了" dismisses it.
class WriteGuideTip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int tipWidth = 442;
    static constexpr int tipHeight = 56;

    explicit WriteGuideTip(std::function<void()> onDismiss, QWidget *parent = nullptr);

    QString text() const;
    ModalBtn *dismissButton() const { return _dismiss; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *_text;
    ModalBtn *_dismiss;
};
