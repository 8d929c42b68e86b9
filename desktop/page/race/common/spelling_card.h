#pragma once

#include <QWidget>

#include <optional>

// A child on a rounded card with a soft shadow; the size is the child's unless given.
class SpellingCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal radius = 8;

    explicit SpellingCard(QWidget *child, std::optional<int> width = std::nullopt,
        std::optional<int> height = std::nullopt, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
