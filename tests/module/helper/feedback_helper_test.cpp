#include "module/helper/feedback_helper.h"
#include "testkit/wait.h"
#include "tool/toast/toasts.h"

#include <QClipboard>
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
    UrlSink() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~UrlSink() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened << url.toString(QUrl::FullyEncoded); }
};

TEST(FeedbackHelperTest, TheFeedbackAddressCarriesDeviceVersionAndSystemEncoded)
{
    const QString url = FeedbackHelper::feedbackUrl(QStringLiteral("https://app.example.cn"),
        QStringLiteral("3:120:ab_-Z9"), QStringLiteral("1.0.0 测试"), QStringLiteral("windows,10.0 & more"));
    EXPECT_EQ(url,
        QStringLiteral("https://app.example.cn/feedback?d=3%3A120%3Aab_-Z9&v=1.0.0%20%E6%B5%8B%E8%AF%95"
                       "&o=windows%2C10.0%20%26%20more"));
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

struct GroupCase
{
    const char *name;
    const char *url;
    const char *number;
    bool opens;
    const char *toast; // empty: none
};

void PrintTo(const GroupCase &c, std::ostream *os)
{
    *os << c.name;
}

class QQGroupTest : public ::testing::TestWithParam<GroupCase>
{
};

// The group's link opens; when it cannot, its number is copied and the author is told.
TEST_P(QQGroupTest, OpensTheGroupOrCopiesItsNumber)
{
    qputenv("CORVANE_USER_GROUP_URL", GetParam().url);
    qputenv("CORVANE_USER_GROUP_NUMBER", GetParam().number);
    UrlSink sink;
    QStringList toasts;
    QObject context;
    QObject::connect(
        Toasts::instance(), &Toasts::toastRequested, &context, [&](const QString &text) { toasts << text; });
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    waitFor(FeedbackHelper::openQQGroup());

    EXPECT_EQ(sink.opened.size(), GetParam().opens ? 1 : 0);
    const QString toast = QString::fromUtf8(GetParam().toast);
    EXPECT_EQ(toasts, toast.isEmpty() ? QStringList() : QStringList {toast});
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
        toast.isEmpty() ? QStringLiteral("before") : QString::fromUtf8(GetParam().number));
    qunsetenv("CORVANE_USER_GROUP_URL");
    qunsetenv("CORVANE_USER_GROUP_NUMBER");
}

INSTANTIATE_TEST_SUITE_P(Groups, QQGroupTest,
    ::testing::Values(GroupCase {"LinkOpens", "https://qm.qq.com/q/abc", "123456", true, ""},
        GroupCase {"NoLink", "", "123456", false, "已复制QQ群号到剪贴板"},
        GroupCase {"LinkThatIsNoAddress", "not a link", "654321", false, "已复制QQ群号到剪贴板"},
        GroupCase {"NothingConfigured", "", "", false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

#include "feedback_helper_test.moc"
