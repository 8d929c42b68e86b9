/*
 * Drives the caretmend plug-in through its registration function and a recording host, and checks
 * both its answers and the rectangles that reach the view. A call is a CBOR array of method name
 * and argument. Success is answered by an array of one item, failure by three items starting with
 * an error code, and an unknown method by empty bytes. The code bad_call means the message itself
 * was refused; bad_arguments means it was readable but held no usable rectangle. Tests of refused
 * calls also check that no rectangle was recorded.
 */
#include "caretmend_plugin/include/corvane_plugin_message_check.h"
#include "hostile_messages.h"
#include "recording_registrar.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QCborValue>

#include <limits>
#include <memory>
#include <sys/utsname.h>

#include <gtest/gtest.h>

namespace {

// The ends of the 32-bit range, which the sides of a rectangle must fit.
constexpr std::int32_t kLow = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHigh = std::numeric_limits<std::int32_t>::max();

// Without an argument the call carries an explicit null, so the array still has two items.
QByteArray encodeCall(const QString &method, const QCborValue &argument = QCborValue(nullptr))
{
    return QCborArray {method, argument}.toCborValue().toCbor();
}

QCborMap rectMap(qint64 left, qint64 top, qint64 right, qint64 bottom)
{
    return QCborMap {{QStringLiteral("left"), left}, {QStringLiteral("top"), top},
        {QStringLiteral("right"), right}, {QStringLiteral("bottom"), bottom}};
}

QCborValue decode(const QByteArray &answer)
{
    // A parse failure is recorded with EXPECT, since ASSERT cannot be used in a function that
    // returns a value.
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(answer, &error);
    EXPECT_EQ(error.error, QCborError::NoError);
    return value;
}

// Read at run time, so the expected version matches the machine the tests run on.
std::string kernelRelease()
{
    utsname name {};
    uname(&name);
    return name.release;
}

// GoogleTest builds a new fixture for each test, so each one starts with a freshly registered
// plug-in and no recorded rectangles.
class CaretmendPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerPlugin = caretPluginRegisterFunction();
        // A failed ASSERT in SetUp skips the test body, so no test calls a null function.
        ASSERT_NE(registerPlugin, nullptr);
        registerPlugin(host.api());
    }

    // The one answer of a call on "caretmend".
    QByteArray answer(const QByteArray &message)
    {
        const auto answers = host.call("caretmend", message);
        EXPECT_EQ(answers.size(), 1u);
        // The placeholder avoids front() on an empty list and cannot be mistaken for the empty
        // answer of an unknown method.
        return answers.empty() ? QByteArray("no answer") : answers.front();
    }

    // ASSERT leaves only this helper, so a calling loop goes on with its next case.
    void expectSuccess(const QByteArray &reply, const QCborValue &result)
    {
        const QCborValue value = decode(reply);
        ASSERT_TRUE(value.isArray());
        ASSERT_EQ(value.toArray().size(), 1);
        EXPECT_EQ(value.toArray().at(0), result);
    }

    void expectError(const QByteArray &reply, const QString &code)
    {
        const QCborValue value = decode(reply);
        ASSERT_TRUE(value.isArray());
        const QCborArray items = value.toArray();
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items.at(0).toString(), code);
        // The message must not be empty, but its wording is left open; the third item is only
        // counted.
        EXPECT_FALSE(items.at(1).toString().isEmpty());
    }

    CorvanePluginRegisterFunction registerPlugin = nullptr;
    RecordingRegistrar host;
};

} // namespace

TEST_F(CaretmendPluginTest, RegistersOneChannelAndHandsOnePluginToTheRegistrar)
{
    EXPECT_EQ(host.channels(), (std::vector<std::string> {"caretmend"}));
    EXPECT_EQ(host.pluginCount(), 1u);
}

TEST_F(CaretmendPluginTest, RefusesARegistrarOfAnotherVersionOrNone)
{
    // Everything but the version matches the fixture's host, so the version alone must cause the
    // refusal.
    RecordingRegistrar other(true, CORVANE_PLUGIN_API_VERSION + 1);
    registerPlugin(other.api());
    EXPECT_TRUE(other.channels().empty());
    EXPECT_EQ(other.pluginCount(), 0u);
    // There is nothing to inspect here: the check is that the call returns without crashing.
    registerPlugin(nullptr);
}

TEST_F(CaretmendPluginTest, PlatformVersionIsTheKernelReleaseWhateverTheArgument)
{
    // The last argument is a valid rectangle, which must still not reach the view under this
    // method name.
    const QCborValue arguments[] = {
        QCborValue(nullptr), QCborValue(QStringLiteral("x")), QCborValue(5), QCborValue(rectMap(1, 2, 3, 4))};
    const QString expected = QString::fromStdString("Linux " + kernelRelease());
    for (const QCborValue &argument : arguments) {
        SCOPED_TRACE(argument.toDiagnosticNotation().toStdString());
        expectSuccess(
            answer(encodeCall(QStringLiteral("getPlatformVersion"), argument)), QCborValue(expected));
    }
    EXPECT_TRUE(host.rects().empty());
}

TEST_F(CaretmendPluginTest, CompositionRectangleReachesTheViewUnchanged)
{
    // The second case has its corners swapped and the others reach negative and extreme values, so
    // sorting or clamping in the plug-in would show up.
    const std::array<std::int32_t, 4> cases[] = {
        {100, 200, 140, 230},
        {140, 230, 100, 200},
        {-5, -10, -1, -2},
        {kLow, kLow, kHigh, kHigh},
    };
    std::vector<std::array<std::int32_t, 4>> expected;
    for (const auto &rect : cases) {
        expectSuccess(answer(encodeCall(QStringLiteral("setCompositionWindow"),
                          rectMap(rect[0], rect[1], rect[2], rect[3]))),
            QCborValue(true));
        expected.push_back(rect);
    }
    // The whole list is compared, so a lost, repeated or reordered rectangle fails too.
    EXPECT_EQ(host.rects(), expected);
}

TEST_F(CaretmendPluginTest, MalformedRectangleIsAnErrorAndMovesNothing)
{
    // Each map differs from a valid rectangle in one side only, so that side must be what causes
    // the error.
    QCborMap noBottom = rectMap(1, 2, 3, 4);
    noBottom.remove(QStringLiteral("bottom"));
    QCborMap textLeft = rectMap(1, 2, 3, 4);
    textLeft[QStringLiteral("left")] = QStringLiteral("100");
    QCborMap realLeft = rectMap(1, 2, 3, 4);
    // 100.0 is encoded as a floating-point value, so it is refused although it is a whole number.
    realLeft[QStringLiteral("left")] = 100.0;
    QCborMap boolTop = rectMap(1, 2, 3, 4);
    boolTop[QStringLiteral("top")] = true;
    QCborMap nullRight = rectMap(1, 2, 3, 4);
    nullRight[QStringLiteral("right")] = QCborValue(nullptr);

    // The range cases catch silent narrowing: kHigh + 1 is 2147483648, which cut to 32 bits would
    // become -2147483648 and look valid. The addition is done in 64 bits so that it does not
    // overflow here.
    const std::pair<const char *, QCborValue> cases[] = {
        {"no argument", QCborValue(nullptr)},
        {"a list", QCborArray {1, 2, 3, 4}},
        {"a text", QStringLiteral("100,200,140,230")},
        {"bottom missing", noBottom},
        {"left a text", textLeft},
        {"left a real", realLeft},
        {"top a boolean", boolTop},
        {"right null", nullRight},
        {"left above 32 bits", rectMap(qint64(kHigh) + 1, 2, 3, 4)},
        {"bottom below 32 bits", rectMap(1, 2, 3, qint64(kLow) - 1)},
        {"top far out", rectMap(1, std::numeric_limits<qint64>::min(), 3, 4)},
    };
    for (const auto &[name, argument] : cases) {
        SCOPED_TRACE(name);
        expectError(answer(encodeCall(QStringLiteral("setCompositionWindow"), argument)),
            QStringLiteral("bad_arguments"));
    }
    EXPECT_TRUE(host.rects().empty());

    // An unsigned value beyond every signed range.
    QByteArray huge;
    // The stream writer is used because QCborValue keeps integers as signed 64-bit values and
    // could not hold this one.
    QCborStreamWriter writer(&huge);
    writer.startArray(2);
    writer.append(QStringLiteral("setCompositionWindow"));
    writer.startMap(4);
    for (const char *key : {"left", "top", "right", "bottom"}) {
        writer.append(QLatin1StringView(key));
        writer.append(std::numeric_limits<quint64>::max());
    }
    writer.endMap();
    writer.endArray();
    // The message is well formed, so the error concerns the arguments and not the call.
    expectError(answer(huge), QStringLiteral("bad_arguments"));
    EXPECT_TRUE(host.rects().empty());

    // The plug-in still works after the bad calls.
    expectSuccess(
        answer(encodeCall(QStringLiteral("setCompositionWindow"), rectMap(1, 2, 3, 4))), QCborValue(true));
    // One rectangle in the list shows that the earlier bad calls left nothing behind.
    EXPECT_EQ(host.rects(), (std::vector<std::array<std::int32_t, 4>> {{1, 2, 3, 4}}));
}

TEST_F(CaretmendPluginTest, OtherMethodNamesAreNotImplemented)
{
    // The names differ from real ones by case or a trailing space, or are empty or the channel's
    // own name, so matching must be exact.
    const char *names[]
        = {"SetCompositionWindow", "setCompositionWindow ", "getplatformversion", "", "caretmend"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        // The argument is a valid rectangle, so the name alone decides the empty answer.
        EXPECT_TRUE(answer(encodeCall(QString::fromUtf8(name), rectMap(1, 2, 3, 4))).isEmpty());
    }
    EXPECT_TRUE(host.rects().empty());
}

TEST_F(CaretmendPluginTest, UndecodableCallsGetAnErrorAnswer)
{
    // The text inside the tag is a real method name, so a decoder that ignored tags would accept
    // the call.
    QByteArray tagged
        = QCborValue(QCborKnownTags::DateTimeString, QStringLiteral("getPlatformVersion")).toCbor();
    // Several cases carry a valid method name in the wrong shape. The garbage bytes have an
    // explicit length because they contain a zero. A default QCborValue is undefined, which is
    // refused, unlike the null that other calls send.
    const std::pair<const char *, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray("\xff\xfe\x00\x13", 4)},
        {"truncated", encodeCall(QStringLiteral("setCompositionWindow"), rectMap(1, 2, 3, 4)).chopped(2)},
        {"a bare text", QCborValue(QStringLiteral("getPlatformVersion")).toCbor()},
        {"one item", QCborArray {QStringLiteral("getPlatformVersion")}.toCborValue().toCbor()},
        {"three items", QCborArray {QStringLiteral("getPlatformVersion"), 1, 2}.toCborValue().toCbor()},
        {"numeric method", QCborArray {7, QCborValue(nullptr)}.toCborValue().toCbor()},
        {"tagged", tagged},
        {"undefined argument",
            QCborArray {QStringLiteral("getPlatformVersion"), QCborValue()}.toCborValue().toCbor()},
    };
    for (const auto &[name, message] : cases) {
        SCOPED_TRACE(name);
        expectError(answer(message), QStringLiteral("bad_call"));
    }
    EXPECT_TRUE(host.rects().empty());
}

TEST_F(CaretmendPluginTest, CallsBeyondTheChannelLimitsAreRefusedBeforeDecoding)
{
    using namespace hostile;
    const QByteArray setRect = text("setCompositionWindow");
    const QByteArray version = text("getPlatformVersion");
    // The call's own array counts as one level, so an argument nested to the maximum depth is one
    // too deep. A text of the maximum size passes the limit in the same way, once the method name
    // and the headers are added.
    const std::pair<const char *, QByteArray> cases[] = {
        {"left below the 64-bit range", call(setRect, rectWithLeft(negativeBelow64Bits()))},
        {"argument nested 100000 deep", call(version, nestedArrays(100000))},
        {"argument one level too deep", call(version, nestedArrays(CORVANE_PLUGIN_MESSAGE_MAX_DEPTH))},
        {"message too large", call(version, text(QByteArray(CORVANE_PLUGIN_MESSAGE_MAX_SIZE, 'a')))},
        {"method name not UTF-8", call(text("\xc3\x28"), QByteArray(1, char(0xf6)))},
        {"surrogate in the method name", call(text("get\xed\xa0\x80"), QByteArray(1, char(0xf6)))},
        {"key not UTF-8", call(setRect, QByteArray::fromHex("a1") + text("\xff") + QByteArray(1, 1))},
        {"trailing bytes", call(version, QByteArray(1, char(0xf6))) + QByteArray(1, char(0xf6))},
    };
    for (const auto &[name, message] : cases) {
        SCOPED_TRACE(name);
        expectError(answer(message), QStringLiteral("bad_call"));
    }
    EXPECT_TRUE(host.rects().empty());

    // Values right at the limits still arrive.
    const QString expected = QString::fromStdString("Linux " + kernelRelease());
    // One level less than the refused case, so the nesting together with the call's array just
    // fits.
    expectSuccess(answer(call(version, nestedArrays(CORVANE_PLUGIN_MESSAGE_MAX_DEPTH - 1))), expected);
    // CBOR stores a negative number as -1 - n; with n = 0x7fffffff this is -2147483648, the lowest
    // side allowed.
    expectSuccess(answer(call(setRect, rectWithLeft(QByteArray::fromHex("3a7fffffff")))), QCborValue(true));
    // This is the lowest signed 64-bit value: it can be decoded, so the call is accepted, but it
    // does not fit 32 bits and the arguments are refused.
    expectError(answer(call(setRect, rectWithLeft(QByteArray::fromHex("3b7fffffffffffffff")))),
        QStringLiteral("bad_arguments"));
    EXPECT_EQ(host.rects(), (std::vector<std::array<std::int32_t, 4>> {{kLow, 2, 3, 4}}));
}

TEST(CaretmendPluginHeadless, WithoutAViewTheAnswerIsStillTrue)
{
    // The false argument gives a host without a view, so there is nothing to receive the
    // rectangle.
    RecordingRegistrar host(false);
    caretPluginRegisterFunction()(host.api());
    const auto answers
        = host.call("caretmend", encodeCall(QStringLiteral("setCompositionWindow"), rectMap(1, 2, 3, 4)));
    // ASSERT stops the test here, because front() below needs an answer to exist.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(decode(answers.front()), QCborValue(QCborArray {true}));
    EXPECT_TRUE(host.rects().empty());
}
