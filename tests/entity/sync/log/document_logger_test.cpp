/*
 * Checks how DocumentLogger hands a line to its printers: in which order, with which level, and
 * what happens when one throws. The printers below either record into a list the test owns or
 * throw one kind of exception, so the list shows what got through.
 */
#include "entity/sync/log/document_logger.h"
#include "util/app_exception.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

class RecordingPrinter : public LogPrinter
{
public:
    // Printers may share one list, which makes the order between them visible. The list must
    // outlive them.
    explicit RecordingPrinter(QStringList *lines, QString name = {})
        : _lines(lines)
        , _name(std::move(name))
    { }
    void log(int level, const QString &message) override
    {
        _lines->append(_name + QString::number(level) + message);
    }

private:
    QStringList *_lines;
    QString _name;
};

class FailingPrinter : public LogPrinter
{
public:
    void log(int, const QString &) override { throw AppException(QStringLiteral("磁盘已满")); }
};

class BrokenPrinter : public LogPrinter
{
public:
    void log(int, const QString &) override { throw std::logic_error("bug"); }
};

} // namespace

TEST(DocumentLoggerTest, DeliversEachLineOnceInRegistrationOrderWithLevels)
{
    QStringList lines;
    DocumentLogger logger;
    // No printer is registered yet; the line must neither fail nor turn up later in `lines`.
    logger.error(QStringLiteral("nobody listens"));
    auto a = std::make_shared<RecordingPrinter>(&lines, QStringLiteral("a"));
    auto b = std::make_shared<RecordingPrinter>(&lines, QStringLiteral("b"));
    logger.registerLogPrinter(a);
    logger.registerLogPrinter(b);
    // Registering `a` again must not double its lines or move it behind `b`.
    logger.registerLogPrinter(a);
    logger.error(QStringLiteral("e"));
    logger.warn(QStringLiteral("w"));
    logger.debug(QStringLiteral("d"));
    EXPECT_EQ(lines, (QStringList {"a1e", "b1e", "a2w", "b2w", "a3d", "b3d"}));
}

TEST(DocumentLoggerTest, RecoverableFailureSkipsOnlyThatPrinterAndProgrammingErrorsPropagate)
{
    QStringList lines;
    DocumentLogger logger;
    // The failing printer comes first, so the recorder gets its line only if the logger carries on
    // after the AppException.
    logger.registerLogPrinter(std::make_shared<FailingPrinter>());
    logger.registerLogPrinter(std::make_shared<RecordingPrinter>(&lines));
    logger.warn(QStringLiteral("x"));
    EXPECT_EQ(lines, QStringList {"2x"});

    DocumentLogger strict;
    strict.registerLogPrinter(std::make_shared<BrokenPrinter>());
    EXPECT_THROW(strict.debug(QStringLiteral("x")), std::logic_error);
}
