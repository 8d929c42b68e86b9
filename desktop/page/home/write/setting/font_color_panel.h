#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class MenuPanel;
class StableBtn;

// The colour choice of the font tab (324 x 160): two rows of seven presets, a divider, then the add
// button and the author's own colours. The circle whose text equals the chosen one carries a tick; a
// right click on an own colour offers "删除颜色".
class FontColorPanel : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const QString &)> onSelect;
        std::function<void(const QString &)> onDelete;
        std::function<void()> onAdd;
    };

    FontColorPanel(const QStringList &presets, const QStringList &customs, const QString &selected,
        Actions actions, QWidget *parent = nullptr);

    // The circles in order: presets, then own colours (each of those inside its menu panel).
    const QList<QWidget *> &presetCircles() const { return _presets; }
    const QList<MenuPanel *> &customCircles() const { return _customs; }
    StableBtn *addButton() const { return _add; }
    // The texts whose circles carry the tick.
    QStringList ticked() const;

    // What a circle is filled with: the empty text the default text colour 0xFF242A39, "#" and six
    // or eight hex digits that colour; anything else the default too.
    static QColor colorOf(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QWidget *> _presets;
    QList<MenuPanel *> _customs;
    QList<QWidget *> _circles;
    StableBtn *_add = nullptr;
};
