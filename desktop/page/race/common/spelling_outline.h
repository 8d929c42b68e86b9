#pragma once

#include <QWidget>

#include <optional>

// A child in a bordered box on the secondary background: `margin` outside the border, `padding`
// between the border and the child; the size is the child's unless given.
class SpellingOutline : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal radius = 4;

    struct Options
    {
        std::optional<int> width;
        std::optional<int> height;
        QMargins margin;
        QMargins padding;
    };

    explicit SpellingOutline(QWidget *child, Options options = {}, QWidget *parent = nullptr);

    // The border's rectangle.
    QRect box() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMargins _margin;
};
