#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

enum class ImageShape { rectangle, circle };

// A picture from a file, a program asset or the network, decoded at the size it is shown (the box
// times the device pixel ratio) and covering its box with rounded corners or as a circle. Files and
// network pictures are read within the bounds of pictures from outside (OutsidePicture). Network
// pictures are kept in memory once loaded. A picture that cannot be loaded leaves the box empty and
// reports `failed`.
class AppImage : public QWidget
{
    Q_OBJECT

public:
    enum class State { loading, completed, failed };

    struct Box
    {
        std::optional<double> width;
        std::optional<double> height;
        double borderRadius = 0;
        ImageShape shape = ImageShape::rectangle;
        // Pictures that do not fill the box keep their proportions and are centred (contain) or
        // cover it (cover, the default).
        Qt::AspectRatioMode fit = Qt::KeepAspectRatioByExpanding;
    };

    static AppImage *file(const QString &path, Box box, std::function<void(State)> loadStateChanged = {},
        QWidget *parent = nullptr);
    static AppImage *asset(const QString &name, Box box, QWidget *parent = nullptr);
    // The theme's own picture of an asset (the name as themes::assetImage takes it), picked again at
    // every switch of the theme.
    static AppImage *themedAsset(const QString &name, Box box, QWidget *parent = nullptr);
    static AppImage *network(const QString &url, Box box, QWidget *parent = nullptr);
    // Readies the image readers for an asset on a pool thread: the format plug-ins are listed and the
    // asset's own plug-in loaded, which a first decode on the UI thread would otherwise wait for. The
    // asset itself is decoded again where it is shown; a missing asset is no failure here.
    static QCoro::Task<> warmUpReaders(QString name);

    // The largest size a picture is decoded at for a box (none: no limit in that direction).
    static std::optional<int> decodeExtent(std::optional<double> extent, double devicePixelRatio);

    State state() const { return _state; }
    const QImage &image() const { return _image; }
    QSize decodeSize() const { return _decode; }
    QSize sizeHint() const override;

signals:
    void stateChanged(AppImage::State state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppImage(Box box, std::function<void(State)> loadStateChanged, QWidget *parent);
    // The bytes, or the file at the path when one is given; `from` names the picture in a log line.
    void decode(const QByteArray &bytes, const QString &path, const QString &from);
    QSize scaledFor(QSize original) const;
    void setState(State state);
    void fetch(const QString &url);
    static QCoro::Task<> load(QPointer<AppImage> self, QString url);

    Box _box;
    std::function<void(State)> _loadStateChanged;
    QSize _decode;
    QImage _image;
    State _state = State::loading;
};
