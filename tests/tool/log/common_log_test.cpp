/*
 * Follows a log line from the call to the day's file: which levels are kept, how the line is laid
 * out, which values are masked, and when a line goes to a task sender instead of the file.
 * CommonLogTest sets the storage folders before anything is logged, and its tests read the file
 * back after a flush. The daily file output is tested apart, with folder and time passed in, so a
 * change of day needs no clock.
 */
#include "testkit/temp_home.h"
#include "tool/log/common_log.h"
#include "tool/log/daily_log_file_output.h"
#include "tool/log/log_masker.h"
#include "tool/storage/local_file_storage.h"
#include "tool/tasks/task_sender.h"
#include "util/app_exception.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A missing file gives a marker line, so it cannot be taken for an empty one, which gives an empty
// list. The newline that ends the last line would yield one more empty entry, which is removed.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Strips "TIME: <stamp> " so that lines can be compared whole.
QString withoutTime(const QString &line)
{
    // A line without a stamp, such as the second row of a message with a line break, comes back
    // unchanged.
    const qsizetype start = line.indexOf(QStringLiteral("TIME: "));
    if (start < 0)
        return line;
    // The 6 is the length of "TIME: ", so the search finds the space that ends the stamp. "[W]
    // TIME: 2024-03-03T09:05:07.250 w" becomes "[W] w".
    return line.left(start) + line.mid(line.indexOf(QLatin1Char(' '), start + 6) + 1);
}

class CommonLogTest : public TempHomeTest
{
protected:
    // The base class sets up the temporary home first. Lines then land in data/log below it, where
    // todaysLines looks.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        storage().setFolders(path("data"), path("cache"), std::nullopt);
    }

    QStringList todaysLines()
    {
        // Without the flush, lines just logged might not be in the file yet.
        CommonLog::flush();
        return readLines(path("data/log/zerapond_")
            + QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")) + QStringLiteral(".txt"));
    }
};

// Stands in for the bridge to the UI thread: it keeps each call and answers with a null value.
class RecordingSender : public TaskSender
{
public:
    // The parameters are taken by value, so the coroutine owns them. A QCoro task runs its body at
    // once up to the first suspension, so the call is recorded before the sender's caller goes on.
    QCoro::Task<nlohmann::ordered_json> executeTask(
        QString handler, QString function, nlohmann::ordered_json params) override
    {
        sent.push_back({handler, function, params});
        co_return nlohmann::ordered_json();
    }

    struct Sent
    {
        QString handler, function;
        nlohmann::ordered_json params;
    };
    std::vector<Sent> sent;
};

} // namespace

TEST(CommonLogFormatTest, LineHasLabelLocalIsoTimeAndMessage)
{
    // 250 ms and single-digit parts show that the stamp keeps three decimals and pads with zeros;
    // it carries no zone offset.
    const QDateTime time(QDate(2024, 3, 3), QTime(9, 5, 7, 250));
    EXPECT_EQ(CommonLog::formatLine(CommonLog::Level::warning, time, QStringLiteral("磁盘已满")),
        QStringLiteral("[W] TIME: 2024-03-03T09:05:07.250 磁盘已满"));
    const std::pair<CommonLog::Level, const char *> labels[] = {
        {CommonLog::Level::trace, "[T]"},
        {CommonLog::Level::debug, "[D]"},
        {CommonLog::Level::info, "[I]"},
        {CommonLog::Level::warning, "[W]"},
        {CommonLog::Level::error, "[E]"},
    };
    for (const auto &[level, label] : labels)
        EXPECT_EQ(CommonLog::labelOf(level), QString::fromLatin1(label));
}

TEST_F(CommonLogTest, KeepsInfoAndAboveInTheDaysFile)
{
    // Setting the folders does not create the log folder; it is not there until something is
    // logged.
    EXPECT_FALSE(QDir(path("data/log")).exists());
    CommonLog::logTrace("t");
    CommonLog::logDebug("d");
    logDebug(QStringLiteral("d2"));
    CommonLog::logInfo("i");
    logWarn(QStringLiteral("w"));
    // The line break is written as it is, so three kept messages make four lines, and the last has
    // neither label nor time.
    CommonLog::logError(QStringLiteral("第一行\n第二行"));
    QStringList lines = todaysLines();
    for (QString &line : lines)
        line = withoutTime(line);
    EXPECT_EQ(lines, QStringList({"[I] i", "[W] w", "[E] 第一行", "第二行"}));
    EXPECT_EQ(CommonLog::currentLogFile(),
        path("data/log/zerapond_") + QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日"))
            + QStringLiteral(".txt"));
}

TEST_F(CommonLogTest, SecretsInStructuredValuesNeverReachTheFile)
{
    // Masking goes by key and reaches into nested objects and arrays. "validCode" is masked but
    // "code" is not, so a key that merely ends alike does not count. The ordered type keeps the
    // keys as written, which lets the whole line be compared.
    nlohmann::ordered_json request = {
        {"phone", "13800000000"},
        {"password", "hunter2"},
        {"nested", {{"sToken", "abc"}, {"items", {{{"ticket", "t1"}, {"name", "ok"}}}}}},
        {"validCode", "123456"},
        {"code", 200},
    };
    CommonLog::logInfo(request);
    // Values from Qt take the same masking. QVariantMap sorts its keys, so pattern comes before
    // uid whatever the order here.
    QVariantMap map {{QStringLiteral("pattern"), QStringLiteral("14789")}, {QStringLiteral("uid"), 7}};
    CommonLog::log(CommonLog::Level::error, QVariant(map));
    const QStringList lines = todaysLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(withoutTime(lines[0]),
        QStringLiteral(R"([I] {"phone":"13800000000","password":"***","nested":{"sToken":"***",)"
                       R"("items":[{"ticket":"***","name":"ok"}]},"validCode":"***","code":200})"));
    EXPECT_EQ(withoutTime(lines[1]), QStringLiteral(R"([E] {"pattern":"***","uid":7})"));
    // Also looks for the bare values, which would show up even if a line's layout had changed.
    for (const char *secret : {"hunter2", "abc", "t1", "123456", "14789"})
        EXPECT_FALSE(lines.join('\n').contains(QString::fromLatin1(secret))) << secret;
}

TEST_F(CommonLogTest, ForwardedLevelWords)
{
    CommonLog::writeForwarded(QStringLiteral("warn"), QStringLiteral("from worker"));
    // A known word below the kept level is dropped quietly, while an unknown word throws.
    CommonLog::writeForwarded(QStringLiteral("trace"), QStringLiteral("dropped"));
    EXPECT_THROW(CommonLog::writeForwarded(QStringLiteral("fatal"), QStringLiteral("x")), AppException);
    try {
        // The accepted word is "warn"; the enumerator's own name, "warning", is refused.
        CommonLog::writeForwarded(QStringLiteral("warning"), QStringLiteral("x"));
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("缺少Log类型"));
    }
    const QStringList lines = todaysLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(withoutTime(lines[0]), QStringLiteral("[W] from worker"));
}

TEST_F(CommonLogTest, WorkerLinesAreSentAsTasksWhenABridgeIsInstalled)
{
    RecordingSender sender;
    setWorkTaskSender(&sender);
    // The flag sends the line to the installed sender and keeps it out of this side's file. With
    // false it is written locally even though a sender is installed.
    logInfo(QStringLiteral("sync done"), true);
    logError(QStringLiteral("local"), false);
    // The sender is a local object, so it is taken out before it goes out of scope.
    setWorkTaskSender(nullptr);
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].handler, QStringLiteral("Biz"));
    EXPECT_EQ(sender.sent[0].function, QStringLiteral("log"));
    // The parameters are the level word and the message, the same pair that the "log" function of
    // the Biz table takes.
    EXPECT_EQ(sender.sent[0].params, nlohmann::ordered_json::array({"info", "sync done"}));
    const QStringList lines = todaysLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(withoutTime(lines[0]), QStringLiteral("[E] local"));
}

class DailyLogFileOutputTest : public TempHomeTest
{
};

TEST_F(DailyLogFileOutputTest, RollsOverWhenTheDateChangesAndAppendsOnTheSameDay)
{
    const QString folder = path("log");
    {
        // The block ends this output before the next one starts, so the second must find the March
        // file on disk and add to it.
        DailyLogFileOutput output;
        EXPECT_TRUE(output.output(folder, QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)), "a"));
        EXPECT_EQ(output.getLogFile(folder), folder + QStringLiteral("/zerapond_2024年03月31日.txt"));
        // The same day of the month in another month is another day.
        EXPECT_TRUE(output.output(folder, QDateTime(QDate(2024, 4, 1), QTime(0, 0, 1)), "b"));
        EXPECT_TRUE(output.output(folder, QDateTime(QDate(2024, 5, 1), QTime(0, 0, 1)), "c"));
        EXPECT_EQ(output.getLogFile(folder), folder + QStringLiteral("/zerapond_2024年05月01日.txt"));
    }
    {
        DailyLogFileOutput later; // a later start on the same day appends
        EXPECT_TRUE(later.output(folder, QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 500)), "d"));
    }
    EXPECT_EQ(readLines(folder + QStringLiteral("/zerapond_2024年03月31日.txt")), QStringList({"a", "d"}));
    EXPECT_EQ(readLines(folder + QStringLiteral("/zerapond_2024年04月01日.txt")), QStringList({"b"}));
    EXPECT_EQ(readLines(folder + QStringLiteral("/zerapond_2024年05月01日.txt")), QStringList({"c"}));
}

TEST_F(DailyLogFileOutputTest, DayFileDeletedWhileOpenIsMadeAgain)
{
    // Clearing the cache deletes the log folder's files; the open file must not swallow later lines.
    const QString folder = path("log");
    const QDateTime time(QDate(2024, 3, 31), QTime(10, 0));
    DailyLogFileOutput output;
    EXPECT_TRUE(output.output(folder, time, "before"));
    // On Unix a removed file can still be written through an open handle without any error, so a
    // successful write alone would not show that the line is lost.
    ASSERT_TRUE(QFile::remove(output.getLogFile(folder)));
    EXPECT_TRUE(output.output(folder, time.addSecs(1), "after"));
    EXPECT_EQ(readLines(folder + QStringLiteral("/zerapond_2024年03月31日.txt")), QStringList({"after"}));
    // Now the folder is missing as well and has to be made again before the file.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_TRUE(output.output(folder, time.addSecs(2), "folder gone"));
    EXPECT_EQ(
        readLines(folder + QStringLiteral("/zerapond_2024年03月31日.txt")), QStringList({"folder gone"}));
}

TEST_F(DailyLogFileOutputTest, UnwritableFolderDropsTheLine)
{
    // A plain file where the folder should be makes creating it fail for any user, which
    // permission bits would not do for root. The failure is reported as false, not thrown.
    QFile blocker(path("log"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DailyLogFileOutput output;
    EXPECT_FALSE(output.output(path("log"), QDateTime::currentDateTime(), "x"));
}
