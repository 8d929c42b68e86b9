#pragma once

#include "module/book/chapter_history.h"
#include "module/book/chapter_manager.h"
#include "module/sync/fixture/package_author.h"
#include "testkit/book/book_store_fixture.h"
#include "tool/toast/toasts.h"
#include "widget/window_fixture.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QVariantMap>

#include <memory>

// The window over the real managers, worker and sync engine (account 5), with another device of the
// same account whose change packages this device applies as a checkout does: edits of one chapter
// on both devices end in a real conflict.
class SpaceFixture : public BookStoreFixture
{
protected:
    void SetUp() override
    {
        BookStoreFixture::SetUp();
        window = std::make_unique<TestWindow>();
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &toastContext,
            [this](const QString &text, Toasts::Kind, int) { toasts << text; });
        author = std::make_unique<PackageAuthor>(path("deviceA"), QString(32, QLatin1Char('a')));
        book = author->create(12, {{"name", QStringLiteral("长夜")}});
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::processEvents();
        BookStoreFixture::TearDown();
    }

    // The open dialog of the type, waited for (none after five seconds).
    template<typename D> D *openDialog()
    {
        D *found = nullptr;
        waitUntil([&] {
            for (auto *dialog : window->window->findChildren<D *>()) {
                if (dialog->isOpen())
                    found = dialog;
            }
            return found != nullptr;
        });
        return found;
    }

    static void settle(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    qint64 apply()
    {
        const QString package = author->commit(++_sequence);
        return onWorker<qint64>(
            applyPackageJob(package, dataDir + QStringLiteral("/document/%1/dat").arg(uid)));
    }

    qint64 idOf(const QString &cid)
    {
        return scalar(QStringLiteral("SELECT id FROM document WHERE cid = '%1'").arg(cid));
    }

    qint64 conflictOf(qint64 id)
    {
        return scalar(QStringLiteral("SELECT conflict FROM document WHERE id = %1").arg(id));
    }

    // A chapter both devices have, saved here as `local` after the other device saved it as
    // `remote` (keys of the chapter's attributes); answers its id.
    qint64 conflictedChapter(const QVariantMap &base, const ChapterEdit &local, const QVariantMap &remote)
    {
        QVariantMap values = base;
        values.insert(QStringLiteral("bookId"), book);
        const QString cid = author->create(14, values);
        const qint64 first = apply();
        EXPECT_EQ(first, _sequence);
        const qint64 id = idOf(cid);
        const std::optional<DocumentClient> record = waitFor(syncManager().getDocumentClient(id));
        EXPECT_TRUE(record.has_value());
        waitFor(chapters.modifyChapter(*record, local));
        author->modify(cid, remote);
        const qint64 second = apply();
        EXPECT_EQ(second, _sequence);
        cids.insert(id, cid);
        return id;
    }

    // The texts of the chapter's stored history, newest first.
    QStringList historyTexts(qint64 id)
    {
        const std::optional<BookChapterPo> row = chapters.getChapterIgnoreTrashed(id);
        QStringList texts;
        if (!row || row->history.path.isEmpty())
            return texts;
        for (const ChapterHistory &version : readChapterHistoryNow(row->history.path))
            texts << version.text();
        return texts;
    }

    // A history file of the other device holding the versions, oldest first.
    QString remoteHistory(const QString &name, const QStringList &versions)
    {
        const QString file = path(QStringLiteral("deviceA/files/") + name);
        QDir().mkpath(QFileInfo(file).path());
        for (const QString &text : versions)
            EXPECT_TRUE(makeChapterHistory(file, text, 50, true).has_value());
        return file;
    }

    std::unique_ptr<TestWindow> window;
    QObject toastContext;
    QStringList toasts;
    ChapterManager chapters;
    std::unique_ptr<PackageAuthor> author;
    QString book;
    QMap<qint64, QString> cids;

private:
    qint64 _sequence = 0;
};
