/*
 * Tests what the request log shows and what it hides. Two tables feed ApiLogMask directly, one
 * with parsed JSON and one with raw text, and compare the exact output. RequestLogTest then makes
 * whole calls through the client and searches the collected info lines for labels that must be
 * there and secrets that must not. Its SetUp turns debug on, because without it these lines are
 * not written.
 */
#include "api_fixture.h"
#include "data/api/interceptor/api_log_mask.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase
{
    const char *name;
    const char *json;
    // Decides what happens to the key "code": it is masked in a request, where it may be a
    // verification code, and kept in an answer, where it is the status.
    bool requestBody;
    const char *masked;
};

void PrintTo(const MaskCase &c, std::ostream *os)
{
    *os << c.name;
}

class LogMaskTest : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(LogMaskTest, HidesSecretsAtAnyDepth)
{
    const auto &c = GetParam();
    // Comparing the whole dump also checks that plain fields such as type and device keep their
    // value and place.
    EXPECT_EQ(ApiLogMask::masked(Json::parse(c.json), c.requestBody).dump(), c.masked);
}

// Longer key names count as well: sToken and newPassword are hidden like token and password. The
// mask does not give away the length of a value, since "p" and "UID_9f8e7d" both become three
// asterisks, and even the empty credential in ExternalIdentity does.
INSTANTIATE_TEST_SUITE_P(Bodies, LogMaskTest,
    ::testing::Values(MaskCase {"Password", R"({"identity":"138","password":"p"})", true,
                          R"({"identity":"***","password":"***"})"},
        MaskCase {"ExternalIdentity", R"({"type":5,"identity":"UID_9f8e7d","credential":"","device":"pc"})",
            true, R"({"type":5,"identity":"***","credential":"***","device":"pc"})"},
        MaskCase {"NestedToken", R"({"data":{"basic":{"token":"t","channel":"c"}}})", false,
            R"({"data":{"basic":{"token":"***","channel":"c"}}})"},
        MaskCase {"StorageKeys",
            R"({"data":{"secretId":"i","secretKey":"k","sessionToken":"s","bucket":"b"}})", false,
            R"({"data":{"secretId":"***","secretKey":"***","sessionToken":"***","bucket":"b"}})"},
        MaskCase {"Tickets",
            R"({"type":1,"verifyTicket":"v","validTicket":"w","ticket":"t","credential":"c"})", true,
            R"({"type":1,"verifyTicket":"***","validTicket":"***","ticket":"***","credential":"***"})"},
        MaskCase {"TokenLikeNames", R"([{"sToken":"a","refreshToken":"b","newPassword":"c"}])", false,
            R"([{"sToken":"***","refreshToken":"***","newPassword":"***"}])"},
        MaskCase {"ShortPasswordNames", R"({"extra":{"pwd":"1234","passwd":"x","userPwd":"y"}})", false,
            R"({"extra":{"pwd":"***","passwd":"***","userPwd":"***"}})"},
        MaskCase {"RequestCode", R"({"usage":11,"code":"123456"})", true, R"({"usage":11,"code":"***"})"},
        MaskCase {
            "AnswerCodeStays", R"({"code":200,"desc":"成功"})", false, R"({"code":200,"desc":"成功"})"}),
    [](const auto &info) { return std::string(info.param.name); });

// Bodies that are not valid JSON are logged as text with the values of secret keys masked, whether
// they are quoted, bare numbers or words, or form fields.
struct TextMaskCase
{
    const char *name;
    // Need not be complete; several rows stop in the middle of a value, as a broken transfer would
    // leave them.
    const char *text;
    const char *masked;
};

void PrintTo(const TextMaskCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextMaskTest : public ::testing::TestWithParam<TextMaskCase>
{
};

TEST_P(TextMaskTest, HidesSecretValuesOfAnyKind)
{
    const auto &c = GetParam();
    EXPECT_EQ(ApiLogMask::maskedText(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked));
}

// A string cut off inside its quotes is masked to the end and gets a closing quote. Numbers and
// words become a bare ***, so 918273 turns into *** without quotes. An object or array under a
// secret key shrinks to one ***; if it never closes, the rest of the text goes with it, and the
// brace inside "abc}" does not count as its end. In FormEncodedKey the key is decoded for the
// comparison (%77 is w) but printed as it came, and the empty pwd stays empty.
INSTANTIATE_TEST_SUITE_P(Texts, TextMaskTest,
    ::testing::Values(
        TextMaskCase {"QuotedCutOff", R"({"uid":7,"token":"LONG-SECRET-TO)", R"({"uid":7,"token":"***")"},
        TextMaskCase {"NumberCutOff", R"({"password":918273,"uid":7,"pwd": 55)",
            R"({"password":***,"uid":7,"pwd": ***)"},
        TextMaskCase {"BareWords", R"({"sToken":true,"ticket":null,"a":1,"secret":-1.5e3})",
            R"({"sToken":***,"ticket":***,"a":1,"secret":***})"},
        TextMaskCase {"Form", "token=abc123&password=p%40ss&name=%E5%90%8D&code=9",
            "token=***&password=***&name=%E5%90%8D&code=9"},
        TextMaskCase {"FormEncodedKey", "uid=7&pass%77ord=zz&pwd=", "uid=7&pass%77ord=***&pwd="},
        TextMaskCase {"FormInText", "bad request: credential=c1 ticket=t-2\nnext",
            "bad request: credential=*** ticket=***\nnext"},
        TextMaskCase {"NestedValues",
            R"({"token":{"a":"s1","b":[1,{"c":2}]},"uid":7,"tickets":["t1","t2"],"x":1})",
            R"({"token":***,"uid":7,"tickets":***,"x":1})"},
        TextMaskCase {
            "NestedValueCutOff", R"({"uid":7,"secret":{"k":"abc}","n":[1,2)", R"({"uid":7,"secret":***)"},
        TextMaskCase {"NestedSecretInsidePlainObject", R"({"info":{"sToken":"s9","name":"甲"},"a":[)",
            R"({"info":{"sToken":"***","name":"甲"},"a":[)"},
        TextMaskCase {"NothingSecret", "plain <html>down</html> a=b", "plain <html>down</html> a=b"}),
    [](const auto &info) { return std::string(info.param.name); });

class RequestLogTest : public ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        // Set after the base SetUp, so that nothing done there can overwrite it.
        debug = true;
    }

    // Joins the blocks of all requests so far, so that one search covers requests, answers and
    // failures alike.
    QString logText() const { return infoLines.join(QString()); }
};

TEST_F(RequestLogTest, SignInIsLoggedWithSecretsMasked)
{
    server.answerJson(
        "/oauth/loginEasy", R"({"code":200,"data":{"uid":7,"token":"LONG-SECRET-TOKEN","info":{}}})");
    LoginRo ro(2, QStringLiteral("13800000000"), QStringLiteral("my-password"));
    LoginDto login = waitFor(client().app().loginEasy(ro));
    // Masking touches only the logged text; the caller still receives the real token.
    EXPECT_EQ(login.token, QStringLiteral("LONG-SECRET-TOKEN"));

    const QString text = logText();
    EXPECT_FALSE(text.contains(QStringLiteral("my-password")));
    EXPECT_FALSE(text.contains(QStringLiteral("LONG-SECRET-TOKEN")));
    // The log prints JSON with a space after the colon, unlike the compact dumps in the tables
    // above. A search text without that space would not match.
    EXPECT_TRUE(text.contains(QStringLiteral("\"credential\": \"***\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"token\": \"***\"")));
    // The identity of a sign-in (a phone number, or an external account's id) is masked too; the
    // kind of sign-in stays readable.
    EXPECT_FALSE(text.contains(QStringLiteral("13800000000")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"identity\": \"***\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"type\": 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("*** Request ***\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("*** Response ***\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("statusCode: 200")));
}

TEST_F(RequestLogTest, RequestBlockKeepsItsOrderAndMasksTheTokenHeader)
{
    server.answerJson("/primary/device/list", R"({"code":200,"data":[]})");
    waitFor(client().app().getDeviceList());
    // One block for the request and one for the answer are expected at least, and the request's
    // must come first, since infoLines[0] is read as such.
    ASSERT_GE(infoLines.size(), 2);
    const QString request = infoLines[0];
    const QStringList labels = {QStringLiteral("*** Request ***"), QStringLiteral("uri: "),
        QStringLiteral("method: POST"), QStringLiteral("responseType: "), QStringLiteral("followRedirects: "),
        QStringLiteral("connectTimeout: 15000"), QStringLiteral("sendTimeout: 30000"),
        QStringLiteral("receiveTimeout: "), QStringLiteral("receiveDataWhenStatusError: "),
        QStringLiteral("extra: "), QStringLiteral("headers:"), QStringLiteral("data:")};
    // Starting at -1 lets the first label stand at position 0. A label that is missing gives -1,
    // which is never greater than the position before it, so a missing label and one in the wrong
    // place both fail.
    qsizetype at = -1;
    for (const QString &label : labels) {
        const qsizetype next = request.indexOf(label);
        EXPECT_GT(next, at) << label.toStdString();
        at = next;
    }
    EXPECT_TRUE(request.contains(QStringLiteral(" Token: ***\n")));
    // This is the short token that the fixture's account sends, so it would appear here if the
    // header were printed as it is.
    EXPECT_FALSE(request.contains(QStringLiteral("short-1")));
    // The empty line at the end keeps one block apart from the next.
    EXPECT_TRUE(request.endsWith(QStringLiteral("\n\n")));
}

TEST_F(RequestLogTest, FailureBlockNamesTheFailureAndKeepsTheAnswer)
{
    server.answerJson("/primary/device/list", "<html>down</html>", 502);
    // The call has to fail here; errorOf takes the error so that the log can be looked at
    // afterwards.
    errorOf(client().app().getDeviceList());
    const QString text = logText();
    // The heading names the kind of failure and the uri follows directly on the next line, so a
    // failure can be traced to its request.
    EXPECT_TRUE(text.contains(QStringLiteral("*** ApiHttpError ***:\nuri: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("statusCode: 502")));
    EXPECT_TRUE(text.contains(QStringLiteral("<html>down</html>")));
}

TEST_F(RequestLogTest, AnswerThatIsNoJsonStillHidesItsSecrets)
{
    // A body cut off on the way cannot be read as JSON, but is logged as text.
    server.answerJson(
        "/oauth/loginEasy", R"({"code":200,"data":{"uid":7,"password" : "p\"w","token":"LONG-SECRET-TO)");
    LoginRo ro(2, QStringLiteral("13800000000"), QStringLiteral("x"));
    errorOf(client().app().loginEasy(ro));
    const QString text = logText();
    // No space after the colon here: the body could not be parsed and indented, so it is logged in
    // the form in which it arrived.
    EXPECT_TRUE(text.contains(QStringLiteral("\"uid\":7")));
    EXPECT_FALSE(text.contains(QStringLiteral("LONG-SECRET")));
    // The password has spaces around its colon and an escaped quote inside the value; neither
    // keeps it from being masked.
    EXPECT_FALSE(text.contains(QStringLiteral("p\\\"w")));
}

TEST_F(RequestLogTest, RejectedAndCachedRequestsLeaveNoBlock)
{
    account = MemoryAccount::guest();
    // A guest has no token, so this call is given up before anything is sent. The log then holds a
    // line about the cancelled request but no request block.
    errorOf(client().app().getDeviceList());
    EXPECT_FALSE(logText().contains(QStringLiteral("*** Request ***")));
    EXPECT_TRUE(logText().contains(QStringLiteral("未登录，取消请求 /primary/device/list")));

    // The answer stays fresh for 60 seconds of the fixture's clock, so the second call is served
    // from the file and must not add a single line.
    server.answerJson("/issue", R"({"data":[]})", 200, {{"lifecycle", std::to_string(nowMs / 1000 + 60)}});
    waitFor(client().app().helpIssues(HelpIssue::common));
    const QString before = logText();
    waitFor(client().app().helpIssues(HelpIssue::common));
    EXPECT_EQ(logText(), before);
    EXPECT_EQ(server.count("/issue"), 1u);
}

TEST_F(RequestLogTest, ShortTokenFetchLogsWithoutTheToken)
{
    // With no short token at hand, the client first asks for the user info and takes the token
    // from its basic part. That answer passes through the log as well, so the new token has to be
    // masked there.
    account.sTokenValue.clear();
    server.answerJson("/primary/user/info", R"({"data":{"basic":{"token":"NEW-SHORT","channel":"c:1"}}})");
    server.answerJson("/primary/device/list", R"({"data":[]})");
    waitFor(client().app().getDeviceList());
    const QString text = logText();
    EXPECT_TRUE(text.contains(QStringLiteral("没有业务令牌，开始获取业务令牌 /primary/device/list")));
    EXPECT_FALSE(text.contains(QStringLiteral("NEW-SHORT")));
    // The long token of the account must stay out too, whichever of the two requests was logged.
    EXPECT_FALSE(text.contains(account.token()));
}

TEST_F(RequestLogTest, WithoutDebugNothingIsLogged)
{
    // Undoes what SetUp switched on, before the first call is made.
    debug = false;
    server.answerJson("/primary/device/list", R"({"data":[]})");
    waitFor(client().app().getDeviceList());
    EXPECT_TRUE(infoLines.isEmpty());
}

} // namespace
