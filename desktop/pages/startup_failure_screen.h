#pragma once

#include <QWidget>

// Shown instead of the program when start-up fails: the error, where it came from and where the log
// is, selectable. Before the main window exists it is a plain window with the system title bar;
// inside the main window (a failure on the splash page) the page puts the window caption above it.
// The text comes from the error itself, so it reaches the screen even when the log cannot be written.
class StartupFailureScreen : public QWidget
{
    Q_OBJECT

public:
    StartupFailureScreen(const QString &error, const QString &trace, QWidget *parent = nullptr);
    static QString text(const QString &error, const QString &trace);
    // "日志文件：" and the day's log file, or a note that it is not known yet.
    static QString logHint();
};
