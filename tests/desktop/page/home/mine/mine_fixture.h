#pragma once

#include "data/database/box/dataset.h"
#include "desktop/page/home/mine/vm/write_data_source.h"
#include "module/write/master_stand_in.h"
#include "module/write/words_fixture.h"
#include "module/write/write_data_manager.h"
#include "testkit/book/book_window_fixture.h"
#include "testkit/clock/manual_scheduler.h"
#include "widget/button/stable_btn.h"

#include <QCoroSignal>
#include <QThreadPool>

// The statistics of account 5 over the real store: past days are put into the account's statistics
// box as the store files them, today is typed into typing-record files of the devices; the clock
// stands still until the test moves it.
class StatisticsFixture : public BookWindowFixture
{
protected:
    void SetUp() override
    {
        BookWindowFixture::SetUp();
        master.makeCurrent(path(QStringLiteral("account")), uid, true);
        engine = std::make_unique<EngineStandIn>(path(QStringLiteral("engine")), statsClock);
        engine->accountUid = uid;
        manager = std::make_unique<WriteDataManager>(*engine);
        source = std::make_unique<WriteDataManagerSource>(*manager);
        setNow(QDate(2024, 3, 6), QTime(20, 0)); // a Wednesday
    }
    void TearDown() override
    {
        // Loads still under way finish against the store before it goes.
        do {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        } while (QThreadPool::globalInstance()->activeThreadCount() > 0);
        source.reset();
        manager.reset();
        engine.reset();
        master.release();
        BookWindowFixture::TearDown();
    }

    void setNow(const QDate &date, const QTime &time)
    {
        statsClock.setLocal(date, time);
        // The store forgets its last filing a second later.
        engine->timers.advance(1000);
    }

    static qint64 key(const QDate &date) { return WriteDataManager::dayKey(date); }

    // A tap as the author makes it: a button that guards against repeated taps is waited for first.
    static void tap(StableBtn *button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(waitUntil([button] { return button->isReady(); }));
        button->press();
    }

    // A past day as the store files it, and the overview over every filed day.
    void filed(const QDate &date, qint64 words, qint64 seconds, qint64 lazy = 0, qint64 lazySeconds = 0,
        std::optional<QTime> from = std::nullopt, std::optional<QTime> to = std::nullopt)
    {
        WriteStatDay day;
        day.day = QDateTime(date, QTime(0, 0), Qt::UTC);
        day.word = words;
        day.time = seconds;
        day.lazy = lazy;
        day.lazyDuration = lazySeconds;
        if (from) {
            day.enterTime = QDateTime(date, *from, Qt::UTC);
            day.beginTime = day.enterTime;
            day.frequents.set(from->hour(), (seconds + 59) / 60);
        }
        if (to) {
            day.leaveTime = QDateTime(date, *to, Qt::UTC);
            day.finishTime = day.leaveTime;
        }
        const std::shared_ptr<Box> box = Dataset::openBox(QStringLiteral("calendar_%1").arg(uid));
        box->put(key(date), day);
        WriteStatOverview overview;
        for (const BoxKey &each : box->keys()) {
            if (std::holds_alternative<qint64>(each))
                overview.appendDay(*box->getAs<WriteStatDay>(each));
        }
        box->put(QStringLiteral("overview"), overview);
        Dataset::closeBox(box);
    }

    // Words typed today on a device: `words` at hour:00 and a last word 30 s later.
    void typed(const QString &device, qint32 words, int hour = 9)
    {
        const QDate today = statsClock.localNow().date();
        engine->addRecord(key(today), device,
            wordsFile(device, key(today),
                {{WriteEvent::input, at(today, hour, 0), words - 1}, {WriteEvent::input, 30, 1}}));
    }

    TestClock statsClock;
    ManualScheduler timers;
    MasterStandIn master;
    std::unique_ptr<EngineStandIn> engine;
    std::unique_ptr<WriteDataManager> manager;
    std::unique_ptr<WriteDataManagerSource> source;
};
