/*
 * Declares the handlers that answer the program's links: page() gives the name a handler stands
 * for, and handler() does the work as a coroutine that the caller awaits. None of them has a
 * field, so one object can serve any number of links.
 */
#pragma once

#include "tool/route/link_handler.h"

// The program's seven link handlers, by page name.

class HintLinkHandler : public LinkHandler
{
public:
    QString page() const override { return QStringLiteral("hint"); }
    QCoro::Task<> handler(QString path, QMap<QString, QString> query) override;
};

// resolve() is static and gets the account's values as arguments, so it can be called without a
// handler or AppServices.
class WebLinkHandler : public LinkHandler
{
public:
    QString page() const override { return QStringLiteral("web"); }
    QCoro::Task<> handler(QString path, QMap<QString, QString> query) override;
    // The address with {uid} and {nickname} filled in, when it is an absolute web address.
    static std::optional<QString> resolve(const QString &url, qint64 uid, const QString &nickname);
};

// Gives the same prompt for every path and query.
class MemberLinkHandler : public LinkHandler
{
public:
    QString page() const override { return QStringLiteral("member"); }
    QCoro::Task<> handler(QString path, QMap<QString, QString> query) override;
};

// Chooses by the name in the query; the path is not looked at.
class ActivityLinkHandler : public LinkHandler
{
public:
    QString page() const override { return QStringLiteral("activity"); }
    QCoro::Task<> handler(QString path, QMap<QString, QString> query) override;
};

// Acts on the path invite alone and needs a numeric roomNo.
class SpellingLinkHandler : public LinkHandler
{
public:
    QString page() const override { return QStringLiteral("spelling"); }
    QCoro::Task<> handler(QString path, QMap<QString, QString> query) override;
};

// Acts on the path home alone.
class BookshelfLinkHandler : public LinkHandler
{
public:
    QString page() const override { return QStringLiteral("bookshelf"); }
    QCoro::Task<> handler(QString path, QMap<QString, QString> query) override;
};

// Opens the backup panel whatever the path.
class DataBackupLinkHandler : public LinkHandler
{
public:
    QString page() const override { return QStringLiteral("data_backup"); }
    QCoro::Task<> handler(QString path, QMap<QString, QString> query) override;
};
