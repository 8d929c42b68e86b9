/*
 * Drives Corrector against a loopback server and a hand-moved clock, checking how a correction job
 * is priced, committed, polled and ended. A commit answer supplies the queue place, a ticket and
 * possibly a new balance; each later second of the manual clock triggers one acquire request,
 * whose answer adds corrections and moves the progress. The fixture records status callbacks,
 * progress signals, toasts and finishes, so the tests can compare whole sequences. Network answers
 * still arrive in real time, so after advancing the clock a test must wait for their effect before
 * checking it.
 */
#include "data/api/api_fixture.h"
#include "master_stand_in.h"
#include "module/account/master.h"
#include "module/write/corrector.h"
#include "testkit/clock/manual_scheduler.h"
#include "tool/storage/local_value_storage.h"
#include "tool/toast/toasts.h"

#include <gtest/gtest.h>

namespace {

// Runs the event loop for the full time with no exit condition, which suits checks that nothing
// happens, where there is no event to wait for.
void pump(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

const std::string configPath = "/writer/correct/config";
const std::string commitPath = "/writer/correct/commit";
const std::string acquirePath = "/writer/correct/acquire";
const std::string cancelPath = "/writer/correct/cancel";

class CorrectorTest : public ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        waitFor(kv().preInit(home()));
        account.tokenValue = QString(60, QLatin1Char('T'));
        master.makeCurrent(home(), 42, true);
        // The price is cached per process, so without this the request count in a test would
        // depend on which tests ran before it.
        Corrector::forgetConfig();
        // Toasts is a shared instance that outlives the test; passing context as receiver drops
        // the connection when the fixture is destroyed.
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &context,
            [this](const QString &text) { toasts << text; });
        corrector = std::make_unique<Corrector>([this](bool running) { statuses << running; },
            [this] { ++finishes; }, &client().writer(), &timers);
        QObject::connect(corrector.get(), &Corrector::progressChanged, &context,
            [this](double progress) { stream << progress; });
        QObject::connect(corrector.get(), &Corrector::progressClosed, &context, [this] { closed = true; });
    }
    void TearDown() override
    {
        // Goes first, while the scheduler, the client and the lists its callbacks write to still
        // exist.
        corrector.reset();
        waitFor(kv().waitForWrites());
        master.release();
    }

    void acquireAnswers(const std::string &body, int status = 200)
    {
        server.answerJson(acquirePath, body, status);
    }
    // One acquire step: the second passes and its answer is taken in (a progress or a toast).
    void step()
    {
        // Taken before the clock moves, so an answer of either kind counts as new: a progress
        // lengthens stream, a failure lengthens toasts.
        const qsizetype heard = stream.size() + toasts.size();
        timers.advance(1000);
        ASSERT_TRUE(waitUntil([&] { return stream.size() + toasts.size() > heard; }));
    }

    MasterStandIn master;
    // Declared before corrector, which holds a pointer to it; members are destroyed in reverse
    // order, so the scheduler outlives its user.
    ManualScheduler timers;
    QObject context;
    std::unique_ptr<Corrector> corrector;
    QList<bool> statuses;
    QList<double> stream;
    QStringList toasts;
    // A counter rather than a flag, so a repeated finish would show as 2.
    int finishes = 0;
    bool closed = false;
};

// The balance of 77 differs from the 10 in place before a commit, so a test can see that the
// answer was applied.
const char *committed = R"({"code":200,"data":{"queuing":2,"ticket":"t1","ling":77}})";

TEST_F(CorrectorTest, AJobRunsToItsCorrectionsAndFinishesOnce)
{
    server.answerJson(configPath, R"({"code":200,"data":{"ling":25}})");
    EXPECT_EQ(waitFor(Corrector::getConfig(&client().writer())).ling, 25);
    EXPECT_EQ(waitFor(Corrector::getConfig(&client().writer())).ling, 25);
    EXPECT_EQ(server.count(configPath), 1u) << "the price is asked once per process";

    server.answerJson(commitPath, committed);
    waitFor(corrector->startCorrect(QStringLiteral("他门走了"), 25));
    EXPECT_EQ(statuses, QList<bool> {true});
    EXPECT_EQ(corrector->queuing(), 2);
    EXPECT_EQ(Master::ling(), 77) << "the balance after the charge";
    EXPECT_EQ(server.count(acquirePath), 0u) << "the first question waits a second";

    acquireAnswers(R"({"code":200,"data":{"queuing":0,"progress":0.5,"corrects":[)"
                   R"({"origin":"他门","correct":"他们","position":0,"operation":1,"explain":"错别字"}]}})");
    step();
    EXPECT_DOUBLE_EQ(corrector->progress(), 0.5);
    EXPECT_EQ(corrector->queuing(), 0);
    ASSERT_EQ(corrector->corrects().size(), 1);

    // This answer carries only the second correction, yet the list then holds two: each answer is
    // appended, not substituted. Progress 1 ends the job, which also turns queuing from 0 to -1.
    acquireAnswers(R"({"code":200,"data":{"queuing":0,"progress":1,"corrects":[)"
                   R"({"origin":"走了","correct":"走了。","position":2,"operation":2}]}})");
    step();
    EXPECT_DOUBLE_EQ(corrector->progress(), 1);
    EXPECT_EQ(corrector->queuing(), -1);
    EXPECT_EQ(corrector->corrects().size(), 2);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(statuses, (QList<bool> {true, false}));
    EXPECT_EQ(stream, (QList<double> {0.5, 1}));

    // Five polling intervals pass with no job running, so the acquire count must stay at the two
    // already made.
    timers.advance(5000);
    waitFor(corrector->startCorrect(QStringLiteral("再来"), 25));
    EXPECT_EQ(server.count(acquirePath), 2u) << "no question after the end";
    EXPECT_EQ(server.count(commitPath), 1u) << "a done job keeps its results";
}

TEST_F(CorrectorTest, AFailedCommitStopsAndAFreshStartEmptiesTheList)
{
    server.answerJson(commitPath, R"({"code":500,"desc":"余额不足"})");
    EXPECT_THROW(waitFor(corrector->startCorrect(QStringLiteral("文"), 25)), AppException);
    EXPECT_DOUBLE_EQ(corrector->progress(), -1);
    // Only false is reported: the running status waits for an accepted commit, so a refused one
    // never shows true.
    EXPECT_EQ(statuses, QList<bool> {false});

    server.answerJson(commitPath, R"({"code":200,"data":{"queuing":0,"ticket":"t2"}})");
    waitFor(corrector->startCorrect(QStringLiteral("文"), 25));
    // The failure left progress at -1, so this start resets it to 0 and signals that. A first
    // start signals nothing, which is why the full run above records just 0.5 and 1.
    EXPECT_EQ(stream, QList<double> {0}) << "a second start broadcasts 0";
    EXPECT_EQ(Master::ling(), 10) << "no balance in the answer leaves it as it was";
    EXPECT_EQ(statuses, (QList<bool> {false, true}));
    waitFor(corrector->startCorrect(QStringLiteral("文"), 25));
    EXPECT_EQ(server.count(commitPath), 2u) << "a running job is not started again";
}

TEST_F(CorrectorTest, AFailedQuestionStopsWithAToastAndKeepsTheCorrections)
{
    server.answerJson(commitPath, committed);
    waitFor(corrector->startCorrect(QStringLiteral("文"), 25));
    acquireAnswers(R"({"code":200,"data":{"queuing":0,"progress":0.3,"corrects":[)"
                   R"({"origin":"a","correct":"b","position":0,"operation":1}]}})");
    step();
    // The HTTP status stays 200 here; the code of 500 inside the body is enough to count as a
    // failure.
    acquireAnswers(R"({"code":500,"desc":"服务繁忙"})");
    step();
    EXPECT_DOUBLE_EQ(corrector->progress(), -1);
    EXPECT_EQ(toasts, QStringList {QStringLiteral("纠错出错，服务繁忙")});
    EXPECT_EQ(corrector->corrects().size(), 1);
    timers.advance(3000);
    EXPECT_EQ(server.count(acquirePath), 2u) << "no question after a failure";
}

TEST_F(CorrectorTest, DestroyCancelsARunningJobOnly)
{
    // With no job started there is no ticket to cancel, so destroy must neither send a request nor
    // emit progressClosed.
    corrector->destroy();
    EXPECT_FALSE(closed) << "never started: no stream to close";
    EXPECT_EQ(server.received().size(), 0u);

    server.answerJson(commitPath, committed);
    waitFor(corrector->startCorrect(QStringLiteral("文"), 25));
    corrector->destroy();
    EXPECT_TRUE(closed);
    EXPECT_EQ(statuses, (QList<bool> {true, false}));
    // The cancel request is still on its way when destroy returns, so its arrival has to be
    // awaited before its body is read.
    ASSERT_TRUE(waitUntil([&] { return server.count(cancelPath) == 1; }));
    EXPECT_EQ(bodyOf(server.receivedAt(cancelPath).at(0)).value("ticket", ""), "t1");
    timers.advance(3000);
    EXPECT_EQ(server.count(acquirePath), 0u);
}

TEST_F(CorrectorTest, AnAnswerAfterAStopIsIgnored)
{
    server.answerJson(commitPath, committed);
    waitFor(corrector->startCorrect(QStringLiteral("文"), 25));
    LoopbackServer::Script held;
    held.body
        = R"({"code":200,"data":{"queuing":0,"progress":1,"corrects":[{"origin":"a","correct":"b","position":0,"operation":1}]}})";
    // Holds the answer back at the server, so the stop can fall between the request and its reply.
    held.hold = true;
    server.answer(acquirePath, held);
    timers.advance(1000);
    // The request must have reached the server before the stop; otherwise the test would only show
    // that a stopped job asks nothing.
    ASSERT_TRUE(waitUntil([&] { return server.count(acquirePath) == 1; }));
    corrector->stopCorrect();
    server.release();
    // If the late answer were taken in, its progress of 1 would finish the job and add one
    // correction. Ignoring it gives no signal, so the test allows a fixed 200 ms for it to arrive.
    pump(200);
    EXPECT_EQ(finishes, 0);
    EXPECT_TRUE(corrector->corrects().isEmpty());
    EXPECT_DOUBLE_EQ(corrector->progress(), -1);
}

} // namespace
