#pragma once

#include <QWidget>

// Shown instead of the program when start-up fails: the error and where it came from, selectable,
// in a plain window with the system title bar.
class StartupFailureScreen : public QWidget
{
    Q_OBJECT

public:
    StartupFailureScreen(const QString &error, const QString &trace, QWidget *parent = nullptr);
    static QString text(const QString &error, const QString &trace);
};
