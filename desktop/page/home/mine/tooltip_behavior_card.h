#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

class QLabel;

// The card a tapped bar of the statistics charts shows for three seconds: a 10-point title, 3
// pixels of space and an 11-point value in the value's colour, on the card-shadow background.
class TooltipBehaviorCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int shownMs = 3000;

    explicit TooltipBehaviorCard(QWidget *parent = nullptr);

    // Shows the lines with the top-left corner near `at` (in the parent's coordinates), kept inside
    // the parent, and hides them after three seconds.
    void showTips(const QString &title, const QString &value, const QColor &valueColor, QPoint at);
    QStringList lines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *_title;
    QLabel *_value;
    quint64 _shown = 0;
};
