#pragma once

#include <QPointer>
#include <QToolButton>

#include <functional>

class QLabel;

// One square tool of the plug-in panel's general tab: a short glyph, its name as tooltip (centred
// above the button, gone as soon as the pointer leaves), and, when bordered, a one-pixel rounded
// outline in the divider colour drawn with the button.
class BasicContainer1 : public QToolButton
{
    Q_OBJECT

public:
    static constexpr int side = 44;
    // Between the tooltip and the button.
    static constexpr int tipGap = 12;

    BasicContainer1(
        const QString &name, bool bordered, std::function<void()> action, QWidget *parent = nullptr);

    QString name() const { return toolTip(); }
    bool bordered() const { return _bordered; }
    // The tooltip while it shows, else none.
    QLabel *shownTip() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showTip();

    bool _bordered;
    // Made on the first hover.
    QPointer<QLabel> _tip;
};
