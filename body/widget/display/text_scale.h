#pragma once

#include <QObject>

#include <optional>

// The application-wide text size factor. The application root sets the stored factor at start and
// whenever the author changes it; an absent factor leaves the platform's (1.0). Text controls
// multiply their font sizes by it and redraw on `factorChanged`.
class TextScale : public QObject
{
    Q_OBJECT

public:
    static TextScale *instance();
    static qreal factor();
    static void setFactor(std::optional<qreal> factor);

signals:
    void factorChanged(qreal factor);

private:
    explicit TextScale(QObject *parent = nullptr);
    qreal _factor = 1.0;
};
