/*
 * Holds pictures from outside to their limits at both steps, the fetch from a server that
 * misbehaves and the decoding of bytes or of a file. Both suites are tables whose refused text is
 * empty when the picture must come through. A refusal has to show twice: in the result, as an
 * exception or a null image, and in the log, which is read back from its file.
 */
#include "testkit/case_name.h"
#include "testkit/hostile_server.h"
#include "testkit/picture_bytes.h"
#include "testkit/services/services_test.h"
#include "tool/image/outside_picture.h"
#include "tool/log/common_log.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Flushes first, so that lines still on their way are in the file. A file that cannot be opened
// gives an empty text, which fails the callers' contains checks.
QString logText()
{
    CommonLog::flush();
    QFile file(CommonLog::currentLogFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class OutsidePictureTest : public ServicesTest
{
};

struct FetchCase
{
    const char *name;
    // A function, so that the answer is built anew for each request; the test also calls it once
    // to learn the pace.
    std::function<HostileServer::Answer()> answer;
    QString refused; // empty: fetched
};

// GoogleTest finds this by argument type and prints the case's name instead of the object's bytes.
void PrintTo(const FetchCase &c, std::ostream *os)
{
    *os << c.name;
}

class PictureFetchTest
    : public OutsidePictureTest
    , public ::testing::WithParamInterface<FetchCase>
{
protected:
    HostileServer server {[](const HostileServer::Request &) { return GetParam().answer(); }};
};

// A picture's answer is held to its bytes (1 MB here) and its time (3 s for a trickle here), however
// its bytes come; a refusal is one log line with the address.
TEST_P(PictureFetchTest, IsHeldToItsBytesAndTime)
{
    const FetchCase &c = GetParam();
    OutsidePicture::Limits limits;
    limits.bytes = 1 << 20;
    // Only a paced answer gets the short time. The others keep the default, so the 3 s bound
    // cannot decide a case that is about bytes.
    if (c.answer().paceMs > 0)
        limits.fetchMs = 3000;
    const QString url = server.url(QStringLiteral("/activity/body.png"));
    QString refused;
    QByteArray bytes;
    try {
        bytes = waitFor(OutsidePicture::fetch(url, limits));
    } catch (const OutsidePicture::Refused &error) {
        refused = error.message();
    }
    EXPECT_EQ(refused, c.refused);
    // The fetch must break off, not read to the end and then refuse: the 64 MB flood may not be
    // sent in full, and the 734 MB one not even to a tenth.
    EXPECT_LT(server.written, qint64(64) << 20);
    if (c.refused.isEmpty()) {
        EXPECT_FALSE(OutsidePicture::decode(bytes, {}, url).isNull());
    } else {
        EXPECT_TRUE(logText().contains(
            QStringLiteral("OutsidePicture:") + c.refused + QStringLiteral("，未显示：") + url));
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureFetchTest,
    ::testing::Values(
        FetchCase {"picture", [] { return HostileServer::Answer::of(testkit::pngOf(QSize(40, 30))); }, {}},
        FetchCase {"734 MB said", [] { return HostileServer::Answer::flood(qint64(734) << 20); },
            QStringLiteral("图片超过1 MB")},
        FetchCase {"64 MB unsaid", [] { return HostileServer::Answer::flood(qint64(64) << 20, false); },
            QStringLiteral("图片超过1 MB")},
        FetchCase {
            "trickled", [] { return HostileServer::Answer::trickle(); }, QStringLiteral("图片下载超时")}),
    testkit::CaseName());

struct DecodeCase
{
    const char *name;
    QByteArray bytes;
    // A default QSize is -1 by -1, which no decoded image can have.
    QSize shown; // the size it is decoded at; invalid: refused
    QString refused; // in the log line
};

void PrintTo(const DecodeCase &c, std::ostream *os)
{
    *os << c.name;
}

class PictureDecodeTest
    : public OutsidePictureTest
    , public ::testing::WithParamInterface<DecodeCase>
{
};

// Bytes and files alike: a picture whose file declares more pixels than the bound, or whose bytes are
// more than the limit, is refused before it is decoded; one within them is decoded at its scaled size.
TEST_P(PictureDecodeTest, IsDecodedWithinTheBoundsOrRefused)
{
    const DecodeCase &c = GetParam();
    // Receives the original size and returns the wanted one: 400×300 gives 200×150.
    const auto half = [](QSize original) { return original / 2; };
    const QString file = path(QStringLiteral("cover.img"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.bytes);
    out.close();
    // The address serves here only as the name in the log line; the file form below logs its path
    // instead.
    const QImage fromBytes = OutsidePicture::decode(c.bytes, half, QStringLiteral("http://x/cover"));
    const QImage fromFile = OutsidePicture::decodeFile(file, half);
    // A null QImage reports 0×0, not an invalid size, so it is mapped to QSize() to match the
    // table.
    EXPECT_EQ(fromBytes.isNull() ? QSize() : fromBytes.size(), c.shown);
    EXPECT_EQ(fromFile.isNull() ? QSize() : fromFile.size(), c.shown);
    if (!c.refused.isEmpty()) {
        EXPECT_TRUE(logText().contains(
            QStringLiteral("OutsidePicture:") + c.refused + QStringLiteral("，未显示：http://x/cover")));
        EXPECT_TRUE(logText().contains(
            QStringLiteral("OutsidePicture:") + c.refused + QStringLiteral("，未显示：") + file));
    }
}

// The bounds are separate: 40000×2 is a mere 80,000 pixels but is refused for its side, while
// 600×4000 passes. The last case holds 9,437,184 bytes that are no picture at all, so the expected
// text shows that the length is checked before the content is read.
INSTANTIATE_TEST_SUITE_P(Pictures, PictureDecodeTest,
    ::testing::Values(DecodeCase {"picture", testkit::pngOf(QSize(400, 300)), QSize(200, 150), {}},
        DecodeCase {"long picture", testkit::pngOf(QSize(600, 4000)), QSize(300, 2000), {}},
        DecodeCase {"sixty thousand square", testkit::pngDeclaring(60000, 60000), QSize(),
            QStringLiteral("图片尺寸过大（60000×60000）")},
        DecodeCase {"wider than a side", testkit::pngDeclaring(40000, 2), QSize(),
            QStringLiteral("图片尺寸过大（40000×2）")},
        DecodeCase {
            "more bytes than the limit", QByteArray(9 << 20, '\0'), QSize(), QStringLiteral("图片超过8 MB")}),
    testkit::CaseName());

} // namespace
