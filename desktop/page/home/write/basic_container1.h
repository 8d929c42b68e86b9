#pragma once

#include <QPointer>
#include <QToolButton>

#include <functional>

class QLabel;

// One square tool of the plug-in panel's general tab: its 24-pixel glyph in the theme's icon colour,
// its name as tooltip (centred above the button, gone as soon as the pointer leaves), and, when
// bordered, a one-pixel rounded outline in the divider colour drawn with the button.
class BasicContainer1 : public QToolButton
{
    Q_OBJECT

public:
    static constexpr int side = 44;
    // Between the tooltip and the button.
    static constexpr int tipGap = 12;
    static constexpr int iconSize = 24;

    BasicContainer1(const QString &name, uint glyph, bool bordered, std::function<void()> action,
        QWidget *parent = nullptr);

    QString name() const { return toolTip(); }
    uint glyph() const { return _glyph; }
    bool bordered() const { return _bordered; }
    // The tooltip while it shows, else none.
    QLabel *shownTip() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showTip();

    uint _glyph;
    bool _bordered;
    // Made on the first hover.
    QPointer<QLabel> _tip;
};
