#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class DesktopAppLifecycle;
class DesktopLauncher;

// The main window: frameless, restored to its saved size, with the root view inside. Every close
// request runs the close sequence; focus, blur, minimise and resize are reported to the life cycle
// and the settings.
class WindowContainer : public QWidget
{
    Q_OBJECT

public:
    explicit WindowContainer(DesktopAppLifecycle *lifecycle, QWidget *parent = nullptr);
    ~WindowContainer() override;

    DesktopLauncher *launcher() const { return _launcher; }

    // Applies the saved size, the minimum and the maximised state, then shows the window.
    void showRestored();
    // How long the first page may take to complete before the window shows it as it is.
    static constexpr int firstPageWaitMs = 3000;

    // Shows the window restored once a page other than the splash is on top and complete as its sight
    // tells (at most firstPageWaitMs after it came), or once start-up has failed, so that it never
    // comes up blank or half filled; `afterFirstFrame` runs once that first frame is on screen.
    void showWithFirstPage(std::function<void()> afterFirstFrame);
    // The close sequence; answers whether the window was closed.
    QCoro::Task<bool> onWindowClose();
    void onWindowFocus();
    void onWindowBlur();
    void onWindowMinimize();
    bool minimizeFlag() const { return _minimized; }

    // Brings the window to the front (a second start); a window still waiting for its first page
    // comes up with it.
    void bringToFront();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restoreGeometry();
    void showPlaced();
    Qt::Edges edgesAt(const QPoint &globalPos) const;
    QCoro::Task<bool> runCloseSequence();
    // Keeps the maximised state and closes, with nothing asked.
    void closeNow();

    QPointer<DesktopAppLifecycle> _lifecycle;
    DesktopLauncher *_launcher;
    bool _waitingForPage = false;
    bool _minimized = false;
    bool _closing = false;
    bool _allowClose = false;
    int _minimizeGeneration = 0;
};
