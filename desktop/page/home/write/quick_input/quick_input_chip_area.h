#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;
class QToolButton;

// The quick-input phrases as chips that wrap over lines, in list order. A click on a chip edits it,
// its corner mark deletes it, and a chip dragged onto another place moves it there.
class QuickInputChipArea : public QWidget
{
    Q_OBJECT

public:
    static constexpr int chipHeight = 32;
    static constexpr int spacing = 12;

    struct Actions
    {
        std::function<void(const QString &)> edit;
        std::function<void(const QString &)> remove;
        std::function<void(int from, int to)> move;
    };

    explicit QuickInputChipArea(Actions actions, QWidget *parent = nullptr);

    void setPhrases(const QStringList &phrases);
    QList<QPushButton *> chips() const { return _chips; }
    QList<QToolButton *> deleteMarks() const { return _marks; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The chips' places for the width, in list order.
    QList<QRect> layoutFor(int width) const;
    void place();
    // The chip index a drop at the point lands on (the last one past the end).
    int dropIndex(const QPoint &point) const;

    Actions _actions;
    QList<QPushButton *> _chips;
    QList<QToolButton *> _marks;
    int _pressed = -1;
    QPoint _pressPoint;
    bool _dragging = false;
};
