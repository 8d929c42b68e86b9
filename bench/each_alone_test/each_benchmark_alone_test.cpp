/*
 * Starts the bench_each_alone program as a child process and checks what it leaves behind: its
 * exit code, its error stream, the joined results file and the files beside it. The fixture's
 * run() does the starting and hands everything back in a BenchRun, which the tests then parse or
 * search as the format needs. The results go to "out" in the test's temporary home, where
 * leftovers() looks for part files that were not removed.
 */
#include "testkit/temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

// The exit code stays -1 when the program could not be started or crashed, so a test expecting 0
// fails as well.
struct BenchRun
{
    int exitCode = -1;
    QString errors;
    QByteArray out;
};

class EachBenchmarkAloneTest : public TempHomeTest
{
protected:
    // Runs the benchmarks of bench_each_alone, each in a process of its own, with the results asked
    // into a file in `format`.
    BenchRun run(const QString &format, bool oneAborts = false)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set for the child only. The program passes its environment on to the process of each
        // benchmark, where Aborts alone reads it.
        if (oneAborts)
            environment.insert(QStringLiteral("EACH_ALONE_ABORT"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        // Found relative to the test's own executable, so the build must keep the two directories
        // side by side.
        const QString program = QDir(QCoreApplication::applicationDirPath())
                                    .filePath(QStringLiteral("../each_alone/bench_each_alone"));
        // No filter is passed: with one, the program would run the chosen benchmarks in its own
        // process.
        process.start(program,
            {QStringLiteral("--benchmark_min_time=0.01"), QStringLiteral("--benchmark_out=") + path("out"),
                QStringLiteral("--benchmark_out_format=") + format});
        BenchRun result;
        // Waits without a time limit. ADD_FAILURE records the failure but does not stop the test,
        // hence the return of the default result.
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << program.toStdString() << ": " << process.errorString().toStdString();
            return result;
        }
        result.exitCode = process.exitCode();
        result.errors = QString::fromLocal8Bit(process.readAllStandardError());
        // A file that can't be opened leaves the bytes empty, which the callers' checks of the
        // content then catch.
        QFile file(path("out"));
        if (file.open(QIODevice::ReadOnly))
            result.out = file.readAll();
        return result;
    }

    // The files left beside the results.
    QStringList leftovers() const
    {
        // Parts are named after the results file, such as "out.part0", so one that was not removed
        // shows up here.
        QStringList names = QDir(home()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        names.removeOne(QStringLiteral("out"));
        return names;
    }
};

} // namespace

// Every process writes its own part; the file gets all of them, as one valid JSON document.
TEST_F(EachBenchmarkAloneTest, TheJsonFileHoldsEveryBenchmarksResults)
{
    const BenchRun ran = run(QStringLiteral("json"));
    ASSERT_EQ(ran.exitCode, 0) << ran.errors.toStdString();
    // With exceptions off, invalid JSON gives a discarded value, and the assertion can print the
    // text.
    const nlohmann::json results = nlohmann::json::parse(ran.out.toStdString(), nullptr, false);
    ASSERT_FALSE(results.is_discarded()) << ran.out.toStdString();
    EXPECT_TRUE(results.contains("context"));
    std::set<std::string> names;
    std::set<double> pids;
    for (const nlohmann::json &benchmark : results.at("benchmarks")) {
        names.insert(benchmark.at("name").get<std::string>());
        // Aborts sets no pid counter, so the two ids expected below come from First and Second; a
        // shared process would give one.
        if (benchmark.contains("pid"))
            pids.insert(benchmark.at("pid").get<double>());
    }
    EXPECT_EQ(names, (std::set<std::string> {"First", "Second", "Aborts"}));
    EXPECT_EQ(pids.size(), 2u) << "each benchmark ran in a process of its own";
    EXPECT_EQ(leftovers(), QStringList());
}

// The other formats: every benchmark's lines, a CSV header once where the headers agree.
TEST_F(EachBenchmarkAloneTest, TheOtherFormatsHoldEveryBenchmarksResults)
{
    struct Case
    {
        const char *name;
        const char *format;
        const char *header;
    };
    const Case cases[] {
        {"csv", "csv", "name,iterations,"},
        {"console", "console", "Benchmark "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BenchRun ran = run(QString::fromLatin1(c.format));
        ASSERT_EQ(ran.exitCode, 0) << ran.errors.toStdString();
        const QString text = QString::fromUtf8(ran.out);
        // The pattern allows for both formats: a quoted name and a comma in CSV, a bare name and a
        // space on the console. The multiline option lets ^ match at each line's start.
        for (const char *name : {"First", "Second", "Aborts"})
            EXPECT_TRUE(
                text.contains(QRegularExpression(QStringLiteral("^\"?%1\"?[ ,]").arg(QLatin1String(name)),
                    QRegularExpression::MultilineOption)))
                << name << " in\n"
                << text.toStdString();
        if (QLatin1String(c.format) == QLatin1String("csv")) {
            // The two pid benchmarks share their header, the third has its own.
            EXPECT_EQ(text.count(QLatin1String(c.header)), 2) << text.toStdString();
        }
        EXPECT_EQ(leftovers(), QStringList());
    }
}

// A process ended by a signal is told as such; the results of the others are still kept.
TEST_F(EachBenchmarkAloneTest, AProcessEndedByASignalIsToldAndTheOthersAreKept)
{
    const BenchRun ran = run(QStringLiteral("json"), true);
    // The program itself ends normally with 1, so run() still returns its output.
    EXPECT_NE(ran.exitCode, 0);
    EXPECT_TRUE(ran.errors.contains(QStringLiteral("Aborts: its process ended with signal 6")))
        << ran.errors.toStdString();
    // The part of the aborted process must not spoil the joined document. Leftovers are not
    // checked here, since an unfinished part is kept on purpose.
    const nlohmann::json results = nlohmann::json::parse(ran.out.toStdString(), nullptr, false);
    ASSERT_FALSE(results.is_discarded()) << ran.out.toStdString();
    std::set<std::string> names;
    for (const nlohmann::json &benchmark : results.at("benchmarks"))
        names.insert(benchmark.at("name").get<std::string>());
    EXPECT_EQ(names, (std::set<std::string> {"First", "Second"}));
}
