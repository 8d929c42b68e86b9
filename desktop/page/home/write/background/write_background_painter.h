#pragma once

#include "desktop/page/home/write/background/write_background.h"

#include <QPixmap>
#include <QPointer>

class QPainter;
class QWidget;

// Paints a writing-page background into a widget: the picture cover-fitted and kept at the widget's
// size, so a paint only copies pixels; the widget is repainted once its picture has been decoded.
// A picture that cannot be read paints the plain decoration.
class WriteBackgroundPainter
{
public:
    explicit WriteBackgroundPainter(QWidget *widget);
    ~WriteBackgroundPainter();

    void setBackground(const WriteBackground &background);
    const WriteBackground &background() const { return _background; }
    // What is painted now: the chosen background, or the plain decoration while its picture is
    // missing or not yet decoded.
    WriteBackground::Kind shownKind() const;
    // The opaque colour the widget lies on, when the widget fills it itself: a translucent
    // background is mixed with it and the area filled once.
    void setUnder(const QColor &colour) { _under = colour; }
    // Paints the widget's rectangle, rounded by `radius`.
    void paint(QPainter &painter, const QRect &rect, qreal radius = 0);
    // The picture as last fitted (null while none is shown).
    const QPixmap &fitted() const { return _fitted; }

private:
    QColor onUnder(const QColor &colour) const;

    QPointer<QWidget> _widget;
    WriteBackground _background;
    QPixmap _fitted;
    QString _fittedPath;
    QSize _fittedSize;
    QColor _under;
    QMetaObject::Connection _decoded;
};
