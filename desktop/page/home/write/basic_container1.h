#pragma once

#include <QToolButton>

#include <functional>

// One square tool of the plug-in panel's general tab: a short glyph, its name as tooltip, and,
// when bordered, a one-pixel rounded outline in the divider colour drawn with the button.
class BasicContainer1 : public QToolButton
{
    Q_OBJECT

public:
    static constexpr int side = 44;

    BasicContainer1(const QString &name, const QString &glyph, bool bordered, std::function<void()> action,
        QWidget *parent = nullptr);

    QString name() const { return toolTip(); }
    bool bordered() const { return _bordered; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _bordered;
};
