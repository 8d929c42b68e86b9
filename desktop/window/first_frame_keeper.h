#pragma once

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

class OverlayHost;
class QWidget;
class Route;
class RouteNavigator;

// Keeps the picture of the home page that the next start shows before Qt is up: once the home page
// has stayed on top for a moment after it came there (the start's first page, or a way back to it),
// the window's client area is taken and written off this thread, with where it stood, to `path`. Not
// on every repaint: one picture per visit, and again after the window was resized or maximised on it,
// the theme changed or the account's details did. Nothing is kept while a toast, the waiting ring or
// an overlay covers the page, or when the next start would open the window at another size; a picture
// that no longer fits is removed instead. A login or logout removes it at once: one account's home
// page is not shown at a start that may be another's.
class FirstFrameKeeper : public QObject
{
    Q_OBJECT

public:
    static constexpr int settleMs = 1500;

    FirstFrameKeeper(QWidget *window, OverlayHost *overlay, QString path, QObject *parent = nullptr);

    // Follows the pages coming on top of `navigator`.
    void follow(RouteNavigator *navigator);
    // The page `name` came on top.
    void pageShown(const QString &name);
    // Takes the picture now, if the window shows the page alone, and writes it.
    void take();

    // The file's bytes for the window as it is shown now; empty when it is hidden or minimised.
    static QByteArray encode(QWidget *window, const QImage &picture, QSize nextSize);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The picture was written to the file (or removed, when `written` is false).
    void pictureKept(bool written);

private:
    bool covered() const;
    // What the home page shows changed: a picture is taken again once it has settled.
    void changed();
    void forget();
    QCoro::Task<> write(QByteArray bytes);

    QPointer<QWidget> _window;
    QPointer<OverlayHost> _overlay;
    QString _path;
    QTimer _settle;
    // One writer, so that pictures reach the file in the order they were taken.
    QThreadPool _writer;
    int _generation = 0;
    bool _onHome = false;
};
