/*
 * Checks how the program builds and opens its feedback, group and policy addresses. A handler
 * registered for https catches what would go to the browser, and a connection to the shared toast
 * object collects the messages shown. Each parameterised test sets environment variables, waits
 * for one opening task, and compares the caught addresses and toasts with its row. The page tests
 * also need the REST client and device data set up first, since the feedback address carries the
 * device.
 */
#include "data/api/api_wrapper.h"
#include "module/helper/feedback_helper.h"
#include "testkit/app_service/process_app_service.h"
#include "testkit/scoped_environment.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "tool/device/devices.h"
#include "tool/storage/local_value_storage.h"
#include "tool/toast/toasts.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Receives the addresses the program asks the system to open.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    // Qt calls the handler by slot name through the meta-object, so the class needs Q_OBJECT and
    // the slot must keep the name open.
    UrlSink() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // The handler table belongs to the whole process; without this, a later https address would be
    // sent to a destroyed object.
    ~UrlSink() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QStringList opened;
public slots:
    // Stored fully encoded, so comparisons see the percent escapes as they would be sent.
    void open(const QUrl &url) { opened << url.toString(QUrl::FullyEncoded); }
};

TEST(FeedbackHelperTest, TheFeedbackAddressCarriesDeviceVersionAndSystemEncoded)
{
    // The values are chosen for what needs escaping: the colon becomes %3A, the comma %2C and the
    // space %20, not a plus sign. An unescaped & in the last value would split it into a further
    // parameter.
    const QString url = FeedbackHelper::feedbackUrl(QStringLiteral("https://app.example.cn"),
        QStringLiteral("3:120:ab_-Z9"), QStringLiteral("1.0.0 测试"), QStringLiteral("windows,10.0 & more"));
    EXPECT_EQ(url,
        QStringLiteral("https://app.example.cn/feedback?d=3%3A120%3Aab_-Z9&v=1.0.0%20%E6%B5%8B%E8%AF%95"
                       "&o=windows%2C10.0%20%26%20more"));
    // A host that already ends in a slash must not produce a double slash before the path.
    EXPECT_EQ(FeedbackHelper::feedbackUrl(QStringLiteral("https://app.example.cn/"), QStringLiteral("d"),
                  QStringLiteral("v"), QStringLiteral("o")),
        QStringLiteral("https://app.example.cn/feedback?d=d&v=v&o=o"));
    // Each value reads back as it was, and nothing else is sent.
    const QUrlQuery query(QUrl(url).query(QUrl::FullyEncoded));
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 3);
    EXPECT_EQ(
        query.queryItemValue(QStringLiteral("o"), QUrl::FullyDecoded), QStringLiteral("windows,10.0 & more"));
    EXPECT_FALSE(FeedbackHelper::systemText().isEmpty());
}

// One configuration with its expected outcome. The strings are UTF-8 and are converted in the
// test; an empty address or number stands for one that is not configured.
struct GroupCase
{
    const char *name;
    const char *url;
    const char *number;
    bool opens;
    const char *toast; // empty: none
    bool copies;
};

// Without this, GoogleTest would print the bytes of the struct, pointers included.
void PrintTo(const GroupCase &c, std::ostream *os)
{
    *os << c.name;
}

class QQGroupTest : public ::testing::TestWithParam<GroupCase>
{
};

// The group's link opens; when it cannot, its number is copied and the author is told; a deployment
// without either says so.
TEST_P(QQGroupTest, OpensTheGroupOrCopiesItsNumber)
{
    ScopedEnvironment environment;
    environment.set("CORVANE_USER_GROUP_URL", QString::fromUtf8(GetParam().url));
    environment.set("CORVANE_USER_GROUP_NUMBER", QString::fromUtf8(GetParam().number));
    UrlSink sink;
    QStringList toasts;
    // The toast object outlives the test, so the connection is tied to this context. It is
    // declared after the list it writes to and so destroyed before it, which ends the connection
    // while the list still exists.
    QObject context;
    QObject::connect(
        Toasts::instance(), &Toasts::toastRequested, &context, [&](const QString &text) { toasts << text; });
    // A known text shows afterwards whether the clipboard was left alone or overwritten with the
    // number.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    waitFor(FeedbackHelper::openQQGroup());

    EXPECT_EQ(sink.opened.size(), GetParam().opens ? 1 : 0);
    const QString toast = QString::fromUtf8(GetParam().toast);
    EXPECT_EQ(toasts, toast.isEmpty() ? QStringList() : QStringList {toast});
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
        GetParam().copies ? QString::fromUtf8(GetParam().number) : QStringLiteral("before"));
}

// The rows cover the fallbacks in order: a usable link opens, otherwise the number is copied. A
// bad link with no number is quoted in the message, and with neither set the message says that the
// group is not configured.
INSTANTIATE_TEST_SUITE_P(Groups, QQGroupTest,
    ::testing::Values(GroupCase {"LinkOpens", "https://qm.qq.com/q/abc", "123456", true, "", false},
        GroupCase {"NoLink", "", "123456", false, "已复制QQ群号到剪贴板", true},
        GroupCase {"LinkThatIsNoAddress", "not a link", "654321", false, "已复制QQ群号到剪贴板", true},
        GroupCase {
            "LinkThatIsNoAddressAndNoNumber", "not a link", "", false, "无法打开链接：not a link", false},
        GroupCase {"NothingConfigured", "", "", false, "官方QQ群未配置", false}),
    [](const auto &info) { return std::string(info.param.name); });

struct PageCase
{
    const char *name;
    // A plain function pointer lets one test body start each of the pages.
    QCoro::Task<> (*open)();
    const char *notConfigured;
    // The address opened, up to its query.
    const char *page;
};

void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << c.name;
}

// The parameter interface is added to the services fixture because TestWithParam would bring in a
// second Test base class.
class AppPageTest
    : public ServicesTest
    , public ::testing::WithParamInterface<PageCase>
{
protected:
    // The program's REST client, whose Device header the feedback page is given (set up as the
    // binary's other tests set it up), and the device's version name.
    void SetUp() override
    {
        // The base fixture goes first, as the steps below build on it. Device data is shared by
        // the whole process, so it is initialised only when an earlier test has not already done
        // so.
        ServicesTest::SetUp();
        processAppService(QCoreApplication::applicationName() + QStringLiteral("-device"), true);
        if (!Devices::get().isReady())
            waitFor(Devices::get().init(kv()));
    }
};

// The pages of the app service's web host open in the browser; a deployment without the host says
// so instead of opening half an address.
TEST_P(AppPageTest, OpensThePageOnTheAppHostOrSaysItIsNotConfigured)
{
    UrlSink sink;
    QStringList toasts;
    QObject context;
    QObject::connect(
        Toasts::instance(), &Toasts::toastRequested, &context, [&](const QString &text) { toasts << text; });
    {
        // The block ends the life of the environment without a host before the one with a host is
        // created, so the two never overlap.
        ScopedEnvironment environment;
        environment.set("CORVANE_APP_HOST", std::nullopt);
        waitFor(GetParam().open());
        EXPECT_TRUE(sink.opened.isEmpty());
        EXPECT_EQ(toasts, QStringList {QString::fromUtf8(GetParam().notConfigured)});
    }
    // Drops the message from the first half, so the check below sees only toasts from the
    // configured run.
    toasts.clear();
    ScopedEnvironment environment;
    environment.set("CORVANE_APP_HOST", QStringLiteral("https://app.example.cn/"));
    waitFor(GetParam().open());
    EXPECT_TRUE(toasts.isEmpty());
    ASSERT_EQ(sink.opened.size(), 1);
    const QUrl opened(sink.opened.first());
    // The query is left out here because it depends on the device and version; it is checked
    // separately below.
    EXPECT_EQ(opened.toString(QUrl::RemoveQuery), QString::fromUtf8(GetParam().page));
    // A page that carries a query must name the same device as the REST client, and no login token
    // may appear anywhere in the address, whatever its letter case.
    if (opened.hasQuery()) {
        const QUrlQuery query(opened.query(QUrl::FullyEncoded));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("d"), QUrl::FullyDecoded), ::api().getDevice());
        EXPECT_FALSE(opened.toString().contains(QStringLiteral("token"), Qt::CaseInsensitive));
    }
}

// The configured host ends in a slash, so these addresses also show that it is joined to each path
// with just one.
INSTANTIATE_TEST_SUITE_P(Pages, AppPageTest,
    ::testing::Values(PageCase {"UserService", &FeedbackHelper::openUserService, "用户协议未配置",
                          "https://app.example.cn/static/user-service.html"},
        PageCase {"Privacy", &FeedbackHelper::openPrivacy, "隐私政策未配置",
            "https://app.example.cn/static/privacy.html"},
        PageCase {
            "Feedback", &FeedbackHelper::openFeedback, "意见反馈未配置", "https://app.example.cn/feedback"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

#include "feedback_helper_test.moc"
