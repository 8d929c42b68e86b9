/*
 * Tests the key-value operations from both ends of the task bridge. The fixture registers them on
 * a call table over a real store; table tests call that by function name with JSON parameters. The
 * last test calls the static KeyValueHandler functions instead, whose tasks a loopback sender
 * hands to the same table, so their effects can be checked directly in the store. The sender has
 * to be set before those calls and unset before it is destroyed.
 */
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/storage/key_value_handler.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/task_sender.h"
#include "util/app_exception.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

// Delivers worker tasks straight to the UI-side handler, as the bridge does.
class LoopbackSender : public TaskSender
{
public:
    // Only a reference is kept, so the table must outlive the sender.
    explicit LoopbackSender(const CallTable &handler)
        : _handler(handler)
    { }

    QCoro::Task<Json> executeTask(QString handler, QString function, Json params) override
    {
        EXPECT_EQ(handler, QStringLiteral("kv"));
        // A failure in the handler passes through this await to the caller, as an answer does.
        co_return co_await _handler.handle(function, std::move(params));
    }

private:
    const CallTable &_handler;
};

class KeyValueHandlerTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        waitFor(store.preInit(home()));
        KeyValueHandler::registerOn(handler, store);
    }

    Json run(const char *function, Json params)
    {
        return waitFor(handler.handle(function, std::move(params)));
    }

    // Answers the failure's message, or a marker when the call succeeds, so that a comparison with
    // the marker shows whether it was refused. Only AppException is caught; another exception type
    // escapes and fails the test.
    QString failure(const char *function, Json params)
    {
        try {
            run(function, std::move(params));
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    }

    // Declared before the table so that it is destroyed after it, as the registered functions work
    // on this store.
    LocalValueStorage store;
    CallTable handler {KeyValueHandler::handlerName, KeyValueHandler::namesKind};
};

} // namespace

TEST_F(KeyValueHandlerTest, TasksRunTheStoreOperationOfTheSameName)
{
    struct Step
    {
        const char *function;
        Json params;
        Json answer;
    };
    // The steps share one store, so their order matters. optInt answers its default 5 without
    // storing it, as containsKey then shows; with true as third parameter it stores it.
    // Json::array around an object makes it the single parameter of setInts. change writes its
    // first parameter and removes the keys in its second: big goes from 7 to 9 and more
    // disappears.
    const Step steps[] = {
        {"optBool", {"flag"}, false},
        {"containsKey", {"flag"}, false},
        {"setBool", {"flag", true}, true},
        {"getBool", {"flag"}, true},
        {"getInt", {"missing"}, nullptr},
        {"optInt", {"n", 5}, 5},
        {"containsKey", {"n"}, false},
        {"optInt", {"n", 5, true}, 5},
        {"getInt", {"n"}, 5},
        {"setString", {"s", "章节"}, true},
        {"getString", {"s"}, "章节"},
        {"optString", {"t", nullptr, true}, ""},
        {"getString", {"t"}, ""},
        {"setStringList", {"l", {"a", "b"}}, true},
        {"getStringList", {"l"}, {"a", "b"}},
        {"optStringList", {"m"}, Json::array()},
        {"setInt", {"big", 1LL << 40}, true},
        {"getInt", {"big"}, 1LL << 40},
        {"setInts", Json::array({Json {{"big", 7}, {"more", 8}}}), true},
        {"getInt", {"big"}, 7},
        {"getInt", {"more"}, 8},
        {"change", Json::array({Json {{"big", 9}}, Json::array({"more"})}), true},
        {"getInt", {"big"}, 9},
        {"containsKey", {"more"}, false},
        {"remove", {"big"}, true},
        {"containsKey", {"big"}, false},
        {"clearAll", Json::array(), true},
        {"containsKey", {"flag"}, false},
    };
    for (const Step &step : steps)
        EXPECT_EQ(run(step.function, step.params), step.answer) << step.function << " " << step.params.dump();
}

TEST_F(KeyValueHandlerTest, FailuresCarryTheBridgesTexts)
{
    EXPECT_EQ(failure("setDouble", {"d", 1.5}), QStringLiteral("kv处理器未找到setDouble方法"));
    EXPECT_EQ(failure("getDouble", {"d"}), QStringLiteral("kv处理器未找到getDouble方法"));
    // Values are not converted: the text "12" is no integer, and below 1 is no bool.
    EXPECT_NE(failure("setInt", {"n", "12"}), QStringLiteral("<no failure>"));
    EXPECT_NE(failure("setBool", {"n", 1}), QStringLiteral("<no failure>"));
    EXPECT_NE(failure("getString", Json::array()), QStringLiteral("<no failure>"));
    EXPECT_NE(failure("setInts", {"n", 1}), QStringLiteral("<no failure>"));
    // The valid "a" comes first and ordered_json keeps that order, so writing entry by entry would
    // have stored it before "b" was refused.
    EXPECT_NE(failure("setInts", Json::array({Json {{"a", 1}, {"b", "2"}}})), QStringLiteral("<no failure>"));
    EXPECT_FALSE(store.containsKey("a")) << "a refused list writes none of its values";
    run("setInt", {"n", 1});
    EXPECT_NE(failure("getString", {"n"}), QStringLiteral("<no failure>")); // wrong type in the store
}

TEST_F(KeyValueHandlerTest, WorkerSideOperationsGoThroughTheBridge)
{
    // This has to run before the sender is set below.
    EXPECT_THROW(waitFor(KeyValueHandler::optBool("x")), AppException); // no bridge installed
    LoopbackSender bridge(handler);
    setWorkTaskSender(&bridge);
    EXPECT_FALSE(waitFor(KeyValueHandler::optBool("flag")));
    // A missing key reads as 0 and, as the next line shows, is not created by reading it.
    EXPECT_EQ(waitFor(KeyValueHandler::optInt("count")), 0);
    EXPECT_FALSE(store.containsKey("count"));
    EXPECT_TRUE(waitFor(KeyValueHandler::setBool("flag", true)));
    EXPECT_TRUE(waitFor(KeyValueHandler::setInt("count", 3)));
    // 1LL << 33 does not fit in 32 bits, so this also shows that the full width survives the JSON.
    EXPECT_TRUE(waitFor(KeyValueHandler::setInts({{"sequence:5", 12}, {"cloudSize:5", 1LL << 33}})));
    EXPECT_EQ(store.getInt("sequence:5"), 12);
    EXPECT_EQ(store.getInt("cloudSize:5"), 1LL << 33);
    // One call writes the first list and removes the keys in the second.
    EXPECT_TRUE(waitFor(KeyValueHandler::change({{"sequence:5", 13}}, {"cloudSize:5"})));
    EXPECT_EQ(store.getInt("sequence:5"), 13);
    EXPECT_FALSE(store.containsKey("cloudSize:5"));
    EXPECT_TRUE(waitFor(KeyValueHandler::setString("name", "书")));
    EXPECT_TRUE(waitFor(KeyValueHandler::optBool("flag")));
    EXPECT_EQ(waitFor(KeyValueHandler::optInt("count")), 3);
    EXPECT_EQ(waitFor(KeyValueHandler::getString("name")), QStringLiteral("书"));
    // The JSON null answered for a missing key becomes no value, not an empty text.
    EXPECT_EQ(waitFor(KeyValueHandler::getString("none")), std::nullopt);
    EXPECT_TRUE(waitFor(KeyValueHandler::remove("name")));
    EXPECT_FALSE(store.containsKey("name"));
    EXPECT_THROW(waitFor(KeyValueHandler::optInt("flag")), AppException); // a bool read as an integer
    // The sender is a local object; a pointer left set would dangle once the test returns.
    setWorkTaskSender(nullptr);
}
