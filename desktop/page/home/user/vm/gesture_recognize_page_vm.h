#pragma once

#include "gesture_routes.h"
#include "page/base_view_model.h"

#include <QList>

#include <optional>

class AppClock;

// The pattern-lock page: setting a pattern (drawn twice), removing it, unlocking at start. Drawings
// are compared through the stored salted hash only; they are never logged. After five wrong drawings
// in a row the next one is taken only after a wait. The page closes with its type when a pattern was
// set or removed, and without an answer after an unlock.
class GestureRecognizePageVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit GestureRecognizePageVm(const AppClock *clock = nullptr, QObject *parent = nullptr);

    void initState() override;

    GesturePageType type() const { return _type; }
    QString title() const { return _title; }
    bool showForget() const { return _showForget; }
    QString errorText() const { return _errorText; }
    bool isRestart() const { return _isRestart; }
    // The page may be left with its close button (not while unlocking).
    bool closable() const { return _type != GesturePageType::verify; }
    bool busy() const { return _busy; }

    // Sets the type (initState reads it from the page data).
    void setType(GesturePageType type);

    void panDown();
    void tooShort();
    QCoro::Task<> checkGesture(QList<int> drawing);
    // "重新设置": back to the first drawing.
    void restart();
    // "账号密码验证": the sign-in window's password check; a right password has removed the lock.
    QCoro::Task<> verifyByPassword();
    // Leaves the page without an answer (close button).
    void close();

    static constexpr int minPoints = 4;

signals:
    void changed();

private:
    void setError(const QString &text);
    QCoro::Task<> checkStored(QList<int> drawing);

    const AppClock *_clock;
    GesturePageType _type = GesturePageType::verify;
    std::optional<QList<int>> _firstGesture;
    QString _title = QStringLiteral("设置图案密码");
    bool _showForget = false;
    QString _errorText;
    bool _isRestart = false;
    bool _busy = false;
};
