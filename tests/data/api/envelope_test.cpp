/*
 * Tests how the answer envelope of code, desc and data is parsed and how a parsed envelope becomes
 * a result. The first tests feed JSON straight to ApiResponse and ApiResponseList without any
 * request. ResultHandlingTest then passes such responses to the client's transform methods and
 * checks what comes out as a value, an ApiError or a DtoParseError.
 */
#include "api_fixture.h"
#include "data/api/api_response.h"
#include "data/api/base_api_wrapper.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

namespace {

struct EnvelopeCase
{
    const char *name;
    const char *json;
    // When this is false the test ends after the expected DtoParseError, so code and desc are not
    // looked at in that row.
    bool parses;
    int code;
    const char *desc;
};

void PrintTo(const EnvelopeCase &c, std::ostream *os)
{
    *os << c.json;
}

class EnvelopeTest : public ::testing::TestWithParam<EnvelopeCase>
{
};

TEST_P(EnvelopeTest, ReadsCodeDescAndData)
{
    const auto &c = GetParam();
    const Json json = Json::parse(c.json);
    if (!c.parses) {
        EXPECT_THROW(ApiResponse::fromJson(json), DtoParseError);
        return;
    }
    auto response = ApiResponse::fromJson(json);
    EXPECT_EQ(response->code(), c.code);
    EXPECT_EQ(response->desc(), QString::fromUtf8(c.desc));
    // A missing or null code reads as 200, so {"data":{"a":1}} counts as a success, while 500
    // parses well but does not.
    EXPECT_EQ(response->isSuccess(), c.code == 200);
}

INSTANTIATE_TEST_SUITE_P(Envelopes, EnvelopeTest,
    ::testing::Values(EnvelopeCase {"DataWithoutCode", R"({"data":{"a":1}})", true, 200, "成功"},
        EnvelopeCase {"NullCodeAndDesc", R"({"code":null,"desc":null})", true, 200, "成功"},
        EnvelopeCase {"ErrorCode", R"({"code":500,"desc":"坏了"})", true, 500, "坏了"},
        EnvelopeCase {"CodeAsText", R"({"code":"200"})", false, 0, ""},
        EnvelopeCase {"DescAsNumber", R"({"desc":5})", false, 0, ""},
        EnvelopeCase {"DataAsArray", R"({"data":[1]})", false, 0, ""},
        EnvelopeCase {"DataAsText", R"({"data":"x"})", false, 0, ""}),
    testkit::CaseName());

TEST(EnvelopeList, AcceptsArraysOnly)
{
    // The list form is the counterpart of the DataAsArray row above, where ApiResponse refuses an
    // array; neither accepts the other's data.
    EXPECT_EQ(ApiResponseList::fromJson(Json::parse(R"({"data":[1,2]})"))->data().size(), 2u);
    EXPECT_THROW(ApiResponseList::fromJson(Json::parse(R"({"data":{}})")), DtoParseError);
}

TEST(EnvelopeText, NamesItsThreeFields)
{
    auto response = ApiResponse::fromJson(Json::parse(R"({"code":201,"desc":"d","data":{"k":1}})"));
    EXPECT_EQ(response->toString(), QStringLiteral("ApiResponse{code: 201, desc: d, data: {\"k\":1}}"));
    EXPECT_EQ(response->toJson().dump(), R"({"code":201,"desc":"d","data":{"k":1}})");
}

class ResultHandlingTest : public ApiFixture
{
};

TEST_F(ResultHandlingTest, NullDataOfASuccessDependsOnTheResultType)
{
    // Without a data key the data part is null. The void transform ignores that, the optional one
    // gives an empty result although its reader would return 1, and the plain one throws.
    auto response = ApiResponse::fromJson(Json::parse(R"({"code":200})"));
    EXPECT_NO_THROW(client().transformVoid(response));
    EXPECT_FALSE(client().transformOptional<int>(response, [](const Json &) { return 1; }).has_value());
    try {
        client().transform<int>(response, [](const Json &) { return 1; });
        FAIL() << "null data must fail";
    } catch (const ApiError &error) {
        // The error carries its own code 0, not the 200 of the answer, which stays reachable
        // through response().
        EXPECT_EQ(error.code(), 0);
        EXPECT_EQ(error.message(), QStringLiteral("响应数据不能为空"));
        ASSERT_TRUE(error.response());
        EXPECT_EQ(error.response()->code(), 200);
    }
}

TEST_F(ResultHandlingTest, ParseFailureIsLoggedAndDeliveredItself)
{
    // The envelope itself is valid here; it is the DTO's reader that fails, on a number where it
    // wants text.
    auto response = ApiResponse::fromJson(Json::parse(R"({"data":{"ticket":5}})"));
    EXPECT_THROW(
        client().transform<CheckVerifyCodeDto>(response, &CheckVerifyCodeDto::fromJson), DtoParseError);
    ASSERT_EQ(errorLines.size(), 1);
    EXPECT_TRUE(errorLines[0].startsWith(QStringLiteral("handleResult:")));
}

} // namespace
