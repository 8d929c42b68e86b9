#pragma once

#include "module/messager/push_handler.h"

#include <QSet>

// The account pushes 1 to 8: each decodes its body and changes the account state (Master) or tells
// the notice centre. Those that wait run on by themselves.

// 1: the number of the account's online devices. One for the process, so the count outlives
// reconnects and account switches.
class PushDeviceStatusHandler : public PushHandler
{
public:
    PushDeviceStatusHandler()
        : PushHandler(1)
    { }
    void handle(const QByteArray &body) override;
    // -1 until the first device-status push.
    qint64 count() const { return _count; }

    static PushDeviceStatusHandler &shared();

private:
    qint64 _count = -1;
};

// 2: a kick-out naming this installation ends its login.
class PushKickoutHandler : public PushHandler
{
public:
    explicit PushKickoutHandler(QString deviceId)
        : PushHandler(2)
        , _deviceId(std::move(deviceId))
    { }
    void handle(const QByteArray &body) override;

private:
    QString _deviceId;
};

// 3: more unread notices.
class PushNoticeProfileHandler : public PushHandler
{
public:
    explicit PushNoticeProfileHandler(PushHandler::Account account)
        : PushHandler(3)
        , _account(std::move(account))
    { }
    void handle(const QByteArray &body) override;

private:
    PushHandler::Account _account;
};

// 4: one notice-board entry. One for the process; an entry id shown once is not shown again.
class PushNoticeBoardHandler : public PushHandler
{
public:
    explicit PushNoticeBoardHandler(PushHandler::Account account)
        : PushHandler(4)
        , _account(std::move(account))
    { }
    void handle(const QByteArray &body) override;
    void setAccount(PushHandler::Account account, const QString &uid);

    static PushNoticeBoardHandler &shared();

private:
    PushHandler::Account _account;
    QString _uid;
    QSet<quint32> _shown;
};

// 5: the profile fields on the wire replace the account's.
class PushProfileHandler : public PushHandler
{
public:
    PushProfileHandler()
        : PushHandler(5)
    { }
    void handle(const QByteArray &body) override;
};

// 6: the wallet balance (0 when absent).
class PushWalletHandler : public PushHandler
{
public:
    PushWalletHandler()
        : PushHandler(6)
    { }
    void handle(const QByteArray &body) override;
};

// 7: membership level and end, and an optional prompt "title text".
class PushMemberHandler : public PushHandler
{
public:
    explicit PushMemberHandler(PushHandler::Account account)
        : PushHandler(7)
        , _account(std::move(account))
    { }
    void handle(const QByteArray &body) override;

private:
    PushHandler::Account _account;
};

// 8: the membership part of the user information is fetched again; the body is not read.
class PushPropHandler : public PushHandler
{
public:
    PushPropHandler()
        : PushHandler(8)
    { }
    void handle(const QByteArray &body) override;
};
