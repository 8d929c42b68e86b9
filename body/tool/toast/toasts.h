#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

// Short messages in the middle of the main window. body/ only announces them: the window registers
// an overlay that connects to Toasts::instance() and shows each request.
//
// Signal toastRequested(text, kind, durationMs): show `text`, replacing the toast on screen at once
// (only the newest is visible); fade in over 200 ms and stay `durationMs` (2000) milliseconds.
// `kind` is Info or Fail; both look alike.
class Toasts : public QObject
{
    Q_OBJECT

public:
    enum Kind { Info, Fail };
    Q_ENUM(Kind)

    static constexpr int fadeInMs = 200;
    static constexpr int durationMs = 2000;

    static Toasts *instance();

    // A text unchanged; none (or an invalid variant) as "null"; anything else as its text form.
    static void showInfo(const QString &text);
    static void showInfo(const QVariant &value);
    static void showInfo(const std::optional<QString> &value);
    static void showInfo(const char *text) { showInfo(QString::fromUtf8(text)); }

    // Logs "showFailure:" followed by the text as an error line, then shows it as showInfo does.
    static void showFail(const QString &text);
    static void showFail(const QVariant &value);
    static void showFail(const std::optional<QString> &value);
    static void showFail(const char *text) { showFail(QString::fromUtf8(text)); }

    // The text a value is shown as.
    static QString textOf(const QVariant &value);

signals:
    void toastRequested(const QString &text, Toasts::Kind kind, int durationMs);

private:
    explicit Toasts(QObject *parent = nullptr);
    static void request(const QString &text, Kind kind);
};
