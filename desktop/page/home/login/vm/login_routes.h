#pragma once

#include "third_register_data.h"

#include <QCoroTask>
#include <QString>

// The routes of the sign-in window: "/login" on the main window, holding its own navigator (route
// id 1) whose pages are pushed there. Back on a page of that navigator pops it, and on its first page
// closes the whole window with the result.
class LoginRoutes
{
public:
    static constexpr int routeId = 1;

    static inline const QString window = QStringLiteral("/login");
    static inline const QString login = QStringLiteral("/");
    static inline const QString forgetPassword = QStringLiteral("/forget_password");
    static inline const QString registerPassword = QStringLiteral("/register");
    static inline const QString forgetSetPassword = QStringLiteral("/forget_set_password");
    static inline const QString modifyPhone = QStringLiteral("/modify_phone");
    static inline const QString verifyPhone = QStringLiteral("/verify_phone");
    static inline const QString modifyPassword = QStringLiteral("/modify_password");
    static inline const QString modifyPasswordSure = QStringLiteral("/modify_password_sure");
    static inline const QString verifyPassword = QStringLiteral("/verify_password");
    static inline const QString bindAccount = QStringLiteral("/bind_account");

    // Opens the sign-in window at `initialPage`; true when it closed with true (a sign-in), false
    // when it closed without a result or was already open.
    static QCoro::Task<bool> gotoWindow(QString initialPage = login);
    // The new-account password page: the password confirmed, empty when left without one.
    static QCoro::Task<QString> gotoRegister();
    // The first forgotten-password page; completes when it closes.
    static QCoro::Task<> gotoForgetPassword();
    // The second forgotten-password page with the ticket: true when the password was changed.
    static QCoro::Task<bool> gotoForgetSetPassword(QString ticket);
    // The bind-account page: true when the account was bound (and signed in).
    static QCoro::Task<bool> gotoBindAccount(ThirdRegisterData data);

    // The password-change page that sets the new password with the ticket of the code check.
    static QCoro::Task<> gotoModifyPasswordSure(QString ticket);
    // The page that changes the phone with the verify ticket of the old phone.
    static QCoro::Task<> gotoModifyPhone(QString verifyTicket);

    // Closes the whole sign-in window without a result (the pages' close buttons).
    static void closeWindow();
    // Pops the window's pages down to the sign-in page ("< 返回登录页").
    static void backToLogin();
};
