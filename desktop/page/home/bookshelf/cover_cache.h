#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QString>

class QPainter;

// Book covers decoded off the UI thread at the size they are drawn, cropped to cover it. A cover
// that cannot be read is drawn as the built-in cover.
class CoverCache : public QObject
{
    Q_OBJECT

public:
    explicit CoverCache(QObject *parent = nullptr);

    // The cover at the size in device pixels, or a null pixmap while it loads (the load starts and
    // coverReady follows).
    QPixmap cover(const QString &file, QSize size);
    int pending() const { return int(_loading.size()); }
    // Draws the cover into the box with rounded corners (the divider colour while it loads).
    void paint(QPainter &painter, const QRectF &box, const QString &file, qreal radius);

    // The built-in cover's resource path.
    static QString defaultCoverPath();

signals:
    void coverReady();

private:
    QCoro::Task<> load(QString key, QString path, QSize size);

    QHash<QString, QPixmap> _covers;
    QSet<QString> _loading;
};
