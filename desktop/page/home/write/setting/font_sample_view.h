#pragma once

#include "desktop/page/home/write/background/write_background_painter.h"
#include "module/write/font_shadow.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

// The sample line of the font dialogs, "风铃起，我在墨岚创作等你！", on the writing page's background
// (the same decoration as the page: colour, picture or none), in the editor's size, weight and letter
// spacing read when the view is made, and in the colour and shadow given.
class FontSampleView : public QWidget
{
    Q_OBJECT

public:
    static inline const QString sampleText = QStringLiteral("风铃起，我在墨岚创作等你！");

    explicit FontSampleView(QWidget *parent = nullptr);

    void setLook(const QColor &color, const std::optional<FontShadow::Shadow> &shadow);
    QColor textColor() const { return _color; }
    const std::optional<FontShadow::Shadow> &shadow() const { return _shadow; }
    QLabel *label() const { return _label; }
    const WriteBackgroundPainter &backdrop() const { return _backdrop; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *_label;
    QColor _color;
    std::optional<FontShadow::Shadow> _shadow;
    WriteBackgroundPainter _backdrop;
};
