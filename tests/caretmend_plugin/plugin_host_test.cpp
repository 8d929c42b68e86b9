/*
 * Drives the caret plug-in through the real host: PluginHost loads the built library and returns a
 * MethodChannel, calls go out as CBOR, and results or MethodChannelError come back to the awaiting
 * test. The fixture needs a shown window with a focused editor before it loads the plug-in,
 * because the rectangle checks read what the input method sees for the focused object. Further
 * tests use PluginMessenger with small handlers of their own to control when an answer comes, and
 * PluginMethodCodec directly to check which bytes are accepted.
 */
#include "caretmend_plugin/include/corvane_plugin_message_check.h"
#include "desktop/plugin_host/plugin_host.h"
#include "desktop/plugin_host/plugin_method_codec.h"
#include "hostile_messages.h"
#include "recording_registrar.h"
#include "testkit/wait.h"

#include <QApplication>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <sys/utsname.h>

#include <gtest/gtest.h>

// Rectangles read as numbers in failure messages.
inline void PrintTo(const QRectF &rect, std::ostream *out)
{
    *out << "(" << rect.x() << ", " << rect.y() << " " << rect.width() << "x" << rect.height() << ")";
}

namespace {

// The edges are 64-bit so that a test can send a value outside the 32-bit range. Products with a
// fractional pixel ratio lose their fraction on the way in.
QVariantMap rect(qint64 left, qint64 top, qint64 right, qint64 bottom)
{
    return {{QStringLiteral("left"), left}, {QStringLiteral("top"), top}, {QStringLiteral("right"), right},
        {QStringLiteral("bottom"), bottom}};
}

// The code of the channel error the call fails with, or "" when it succeeds.
QString failureCode(QCoro::Task<QVariant> call)
{
    // The task is moved because it has a single owner. Its error surfaces while it is awaited, so
    // waitFor has to stand inside the try.
    try {
        waitFor(std::move(call));
    } catch (const MethodChannelError &e) {
        EXPECT_FALSE(e.message().isEmpty());
        return e.code();
    }
    // A call that succeeds by mistake yields "" and so fails a comparison with an expected code.
    return {};
}

QString failureCode(MethodChannel *channel, const QString &method, const QVariant &arguments)
{
    return failureCode(channel->invokeMethod(method, arguments));
}

// A main window with an editor placed away from the window's corner, focused.
class PluginHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        editor = new QLineEdit(&window);
        // The offset (30, 40) makes editor and window coordinates differ, so a rectangle reported
        // in the wrong system shows up.
        editor->setGeometry(30, 40, 200, 30);
        window.show();
        window.activateWindow();
        editor->setFocus();
        // Showing and focusing take effect through events; they must be processed before the focus
        // is checked and the plug-in is loaded. A failed ASSERT here keeps the test body from
        // running.
        QApplication::processEvents();
        ASSERT_EQ(QGuiApplication::focusObject(), editor);
        channel = host.loadCaretPlugin(&window, caretPluginFile());
        ASSERT_NE(channel, nullptr);
    }

    // Declared before the host and therefore destroyed after it: the window and its child editor
    // still exist while the host shuts down. The editor belongs to the window, hence the plain
    // pointer.
    QWidget window;
    QLineEdit *editor = nullptr;
    PluginHost host;
    MethodChannel *channel = nullptr;
};

} // namespace

TEST_F(PluginHostTest, LoadsTheLibraryOnceAndAnswersThePlatformVersion)
{
    EXPECT_EQ(channel->name(), QStringLiteral("caretmend"));
    // Loading again for the same window and file gives the same channel, and the plug-in count
    // stays at one.
    EXPECT_EQ(host.loadCaretPlugin(&window, caretPluginFile()), channel);
    EXPECT_EQ(host.registrar()->pluginCount(), 1u);

    utsname name {};
    // The expected release is read from the running system, so the test isn't tied to one kernel.
    uname(&name);
    const QVariant version = waitFor(channel->invokeMethod(QStringLiteral("getPlatformVersion")));
    EXPECT_EQ(version.toString(), QStringLiteral("Linux ") + QString::fromUtf8(name.release));
}

TEST_F(PluginHostTest, InputMethodFollowsTheRectangleOfTheFocusedEditor)
{
    // The channel takes device pixels while Qt works in device-independent ones. With a ratio of 2
    // the call sends 200, 400, 280, 460 and the input method must still see (100, 200) with size
    // 40x30.
    const qreal ratio = window.windowHandle()->devicePixelRatio();
    const QVariant answer = waitFor(channel->invokeMethod(
        QStringLiteral("setCompositionWindow"), rect(100 * ratio, 200 * ratio, 140 * ratio, 230 * ratio)));
    EXPECT_EQ(answer, QVariant(true));
    // The input method reads it in window coordinates, wherever the editor sits in the window.
    EXPECT_EQ(QGuiApplication::inputMethod()->cursorRectangle(), QRectF(100, 200, 40, 30));

    // A caret of no width still gives the input method a rectangle to follow.
    waitFor(channel->invokeMethod(
        QStringLiteral("setCompositionWindow"), rect(50 * ratio, 60 * ratio, 50 * ratio, 80 * ratio)));
    EXPECT_EQ(QGuiApplication::inputMethod()->cursorRectangle().topLeft(), QPointF(50, 60));
    // Left and right are both 50 here, so the width sent is 0. The test asks only for a positive
    // width and does not fix which.
    EXPECT_GT(QGuiApplication::inputMethod()->cursorRectangle().width(), 0);

    // Once the focus moves on, the editor answers for itself again.
    auto *other = new QLineEdit(&window);
    other->setGeometry(30, 100, 200, 30);
    other->show();
    other->setFocus();
    // Events run between the two focus changes, so that the editor really loses the focus before
    // it gets it back.
    QApplication::processEvents();
    editor->setFocus();
    QApplication::processEvents();
    // The editor answers in its own coordinates; moving the result by its position (30, 40) gives
    // the window coordinates the input method reports.
    const QRectF own = editor->inputMethodQuery(Qt::ImCursorRectangle).toRectF().translated(30, 40);
    EXPECT_EQ(QGuiApplication::inputMethod()->cursorRectangle(), own);
}

TEST_F(PluginHostTest, ErrorsOfThePlugInArriveAsChannelErrors)
{
    // Kept to show after the loop that no refused call moved the rectangle.
    const QRectF before = QGuiApplication::inputMethod()->cursorRectangle();
    QVariantMap noBottom = rect(1, 2, 3, 4);
    noBottom.remove(QStringLiteral("bottom"));
    QVariantMap textLeft = rect(1, 2, 3, 4);
    // A number written as text must be refused, not converted.
    textLeft[QStringLiteral("left")] = QStringLiteral("1");

    // 1ll << 31 is 2147483648, one more than the largest 32-bit integer. Method names have to
    // match exactly: a lower-case "w" or a trailing space makes the method unknown, even with
    // valid arguments.
    const std::tuple<QString, QVariant, QString> cases[] = {
        {QStringLiteral("setCompositionWindow"), QVariant(), QStringLiteral("bad_arguments")},
        {QStringLiteral("setCompositionWindow"), noBottom, QStringLiteral("bad_arguments")},
        {QStringLiteral("setCompositionWindow"), textLeft, QStringLiteral("bad_arguments")},
        {QStringLiteral("setCompositionWindow"), rect(1, 2, 3, 1ll << 31), QStringLiteral("bad_arguments")},
        {QStringLiteral("setCompositionwindow"), rect(1, 2, 3, 4), QStringLiteral("not_implemented")},
        {QStringLiteral("getPlatformVersion "), QVariant(), QStringLiteral("not_implemented")},
    };
    for (const auto &[method, arguments, code] : cases) {
        SCOPED_TRACE(method.toStdString());
        EXPECT_EQ(failureCode(channel, method, arguments), code);
    }
    EXPECT_EQ(QGuiApplication::inputMethod()->cursorRectangle(), before);
    // The same rectangle with all four edges in range succeeds, so the earlier errors came from
    // the changed parts and left the channel usable.
    EXPECT_EQ(failureCode(channel, QStringLiteral("setCompositionWindow"), rect(1, 2, 3, 4)), QString());
}

TEST(PluginHost, WithoutTheLibraryEveryCallFails)
{
    PluginHost host;
    QWidget window;
    MethodChannel *channel = host.loadCaretPlugin(&window, QStringLiteral("/nonexistent/caretmend_plugin"));
    // A missing library still gives a channel; the failure is reported by each call and not by a
    // null pointer.
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(failureCode(channel, QStringLiteral("setCompositionWindow"), rect(1, 2, 3, 4)),
        QStringLiteral("channel_unavailable"));
    EXPECT_EQ(failureCode(channel, QStringLiteral("getPlatformVersion"), {}),
        QStringLiteral("channel_unavailable"));
}

namespace {

// A receiver that answers each call later, from the event loop, twice (the second must be dropped).
void answerLater(
    CorvanePluginMessenger *messenger, const uint8_t *, size_t, CorvanePluginResponseHandle *response, void *)
{
    // The handler returns before any answer exists. Messenger and response handle are captured as
    // plain pointers, so both must stay valid until the event loop runs this.
    QTimer::singleShot(0, qApp, [messenger, response] {
        const QByteArray first = QCborArray {QStringLiteral("later")}.toCborValue().toCbor();
        const QByteArray second = QCborArray {QStringLiteral("again")}.toCborValue().toCbor();
        messenger->send_response(
            messenger, response, reinterpret_cast<const uint8_t *>(first.data()), first.size());
        // Reuses the handle that was just answered, which the messenger has to recognise as
        // finished.
        messenger->send_response(
            messenger, response, reinterpret_cast<const uint8_t *>(second.data()), second.size());
    });
}

void neverAnswer(CorvanePluginMessenger *, const uint8_t *, size_t, CorvanePluginResponseHandle *, void *) { }

} // namespace

TEST(PluginMessenger, AnswersGivenLaterCompleteTheCallOnce)
{
    PluginMessenger messenger;
    messenger.api()->set_message_handler(messenger.api(), "later", &answerLater, nullptr);
    PluginMethodChannel channel(QStringLiteral("later"), &messenger);
    EXPECT_EQ(waitFor(channel.invokeMethod(QStringLiteral("any"))), QVariant(QStringLiteral("later")));
    // A second call shows that the surplus "again" of the first one doesn't turn up as a later
    // result.
    EXPECT_EQ(waitFor(channel.invokeMethod(QStringLiteral("any"))), QVariant(QStringLiteral("later")));
}

TEST(PluginMessenger, CallsStillWaitingFailWhenTheMessengerGoes)
{
    // On the heap, so that it can be destroyed while a call is still waiting.
    auto *messenger = new PluginMessenger;
    messenger->api()->set_message_handler(messenger->api(), "mute", &neverAnswer, nullptr);
    PluginMethodChannel channel(QStringLiteral("mute"), messenger);
    auto call = channel.invokeMethod(QStringLiteral("any"));
    // Runs only once failureCode enters the event loop, by which time the call has been sent and
    // is pending.
    QTimer::singleShot(0, qApp, [messenger] { delete messenger; });
    EXPECT_EQ(failureCode(std::move(call)), QStringLiteral("cancelled"));
    // The channel outlives its messenger and fails from then on.
    EXPECT_EQ(failureCode(&channel, QStringLiteral("any"), {}), QStringLiteral("channel_unavailable"));
}

TEST(PluginMethodCodec, AnswersDecodeToResultsOrChannelErrors)
{
    struct Case
    {
        const char *name;
        QByteArray reply;
        QVariant result;
        QString code;
    };
    // One item is a result, three items are code, message and details, and no bytes at all mean
    // that the method is unknown. Anything else is "bad_reply". The garbage case opens an array of
    // indefinite length and never closes it. Integers come back as qint64, which the expected map
    // has to match.
    const Case cases[] = {
        {"success", QCborArray {true}.toCborValue().toCbor(), QVariant(true), {}},
        {"success map", QCborArray {QCborMap {{QStringLiteral("a"), 1}}}.toCborValue().toCbor(),
            QVariantMap {{QStringLiteral("a"), qint64(1)}}, {}},
        {"error",
            QCborArray {QStringLiteral("bad_arguments"), QStringLiteral("参数无效"), QStringLiteral("left")}
                .toCborValue()
                .toCbor(),
            {}, QStringLiteral("bad_arguments")},
        {"not implemented", QByteArray(), {}, QStringLiteral("not_implemented")},
        {"garbage", QByteArray("\x9f\x01", 2), {}, QStringLiteral("bad_reply")},
        {"two items", QCborArray {1, 2}.toCborValue().toCbor(), {}, QStringLiteral("bad_reply")},
        {"error without text code", QCborArray {1, QStringLiteral("x"), 2}.toCborValue().toCbor(), {},
            QStringLiteral("bad_reply")},
        {"not a list", QCborValue(true).toCbor(), {}, QStringLiteral("bad_reply")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EXPECT_EQ(PluginMethodCodec::decodeReply(QStringLiteral("m"), c.reply), c.result);
            // Reached only when decoding did not throw, so a reply that should have failed is
            // caught here. A success that throws is caught by the code comparison below, where the
            // expected code is empty.
            EXPECT_TRUE(c.code.isEmpty());
        } catch (const MethodChannelError &e) {
            EXPECT_EQ(e.code(), c.code);
            if (c.code == QStringLiteral("bad_arguments")) {
                EXPECT_EQ(e.message(), QStringLiteral("参数无效"));
                EXPECT_EQ(e.details(), QVariant(QStringLiteral("left")));
            }
        }
    }
}

TEST(PluginMethodCodec, AnswersBeyondTheChannelLimitsAreRefusedBeforeDecoding)
{
    using namespace hostile;
    // Opens an array of one item, so whatever is appended becomes the result of a successful
    // answer.
    const QByteArray success(1, char(0x81));
    // The opening array counts as a level: with MAX_DEPTH arrays inside it the answer is one level
    // too deep. The large text exceeds the size limit by six bytes, one for the array and five for
    // the text head.
    const std::pair<const char *, QByteArray> cases[] = {
        {"result below the 64-bit range", success + negativeBelow64Bits()},
        {"result nested 100000 deep", success + nestedArrays(100000)},
        {"result one level too deep", success + nestedArrays(CORVANE_PLUGIN_MESSAGE_MAX_DEPTH)},
        {"answer too large", success + text(QByteArray(CORVANE_PLUGIN_MESSAGE_MAX_SIZE, 'a'))},
        {"result not UTF-8", success + text("\xc3\x28")},
        {"error code not UTF-8",
            QByteArray(1, char(0x83)) + text("\xff") + text("m") + QByteArray(1, char(0xf6))},
    };
    for (const auto &[name, reply] : cases) {
        SCOPED_TRACE(name);
        try {
            PluginMethodCodec::decodeReply(QStringLiteral("m"), reply);
            ADD_FAILURE() << "answer accepted";
        } catch (const MethodChannelError &e) {
            EXPECT_EQ(e.code(), QStringLiteral("bad_reply"));
        }
    }
    // The other side of the depth limit: one array fewer brings the total to exactly the maximum,
    // and the answer decodes to a list of one item.
    EXPECT_EQ(PluginMethodCodec::decodeReply(
                  QStringLiteral("m"), success + nestedArrays(CORVANE_PLUGIN_MESSAGE_MAX_DEPTH - 1))
                  .toList()
                  .size(),
        1);
}

TEST(PluginMethodCodec, CallsCarryNullForMissingValues)
{
    const QVariantMap arguments {{QStringLiteral("gone"), QVariant()}, {QStringLiteral("n"), 5}};
    const QCborValue call
        = QCborValue::fromCbor(PluginMethodCodec::encodeCall(QStringLiteral("m"), arguments));
    // An invalid QVariant has to become CBOR null and not undefined, which is a different value in
    // this comparison. The key stays in the map.
    EXPECT_EQ(call,
        QCborValue(QCborArray {QStringLiteral("m"),
            QCborMap {{QStringLiteral("gone"), QCborValue(nullptr)}, {QStringLiteral("n"), 5}}}));
    const QCborValue bare
        = QCborValue::fromCbor(PluginMethodCodec::encodeCall(QStringLiteral("m"), QVariant()));
    // A call without arguments keeps its second item, so the receiver still sees a pair.
    EXPECT_EQ(bare, QCborValue(QCborArray {QStringLiteral("m"), nullptr}));
}
