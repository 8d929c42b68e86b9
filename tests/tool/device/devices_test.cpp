/*
 * Tests the device record: an id made on the first start and kept in local storage, and version
 * data taken from the package information. The fixture loads a store from a temporary home, and
 * Devices::init() reads or creates the id there before the getters may be used. Tests that look at
 * what was kept first wait for the store's pending writes. The record is also read through a
 * CallTable, as a caller of the handler would.
 */
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/device/devices.h"
#include "tool/device/devices_handler.h"
#include "tool/storage/local_value_storage.h"
#include "util/app_exception.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

class DevicesTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        waitFor(store.preInit(home()));
    }

    PackageInfo package {"corvane", "corvane", "1.2.0", "42"};
    LocalValueStorage store;
};

} // namespace

TEST_F(DevicesTest, DeviceIdIsCreatedOnceAndKept)
{
    Devices first;
    waitFor(first.init(store, package));
    const QString id = first.deviceId();
    EXPECT_EQ(id.size(), 32);
    for (QChar c : id)
        EXPECT_TRUE(Devices::idAlphabet.contains(c)) << int(c.unicode());
    // The client id is the platform number followed by the first five characters of the device id.
    EXPECT_EQ(first.clientId(), QStringLiteral("3") + id.left(5));
    EXPECT_EQ(first.platform(), 3);
    EXPECT_EQ(first.versionCode(), 42);
    EXPECT_THROW(waitFor(first.init(store, package)), AppException); // once per process
    // The id must be written out before a second store reads the same home.
    waitFor(store.waitForWrites());

    LocalValueStorage reopened;
    waitFor(reopened.preInit(home()));
    // A new object may be initialised although first already was; the refusal above concerns a
    // repeated init() on one object.
    Devices second;
    waitFor(second.init(reopened, package));
    EXPECT_EQ(second.deviceId(), id);
}

// A device id of another type (edited by hand) must not stop start-up: it reads as none and a
// new id takes its place.
TEST_F(DevicesTest, WrongTypedDeviceIdIsReplacedByANewOne)
{
    waitFor(store.setInt(Devices::deviceIdKey, 12345));
    Devices devices;
    EXPECT_NO_THROW(waitFor(devices.init(store, package)));
    ASSERT_TRUE(devices.isReady());
    EXPECT_EQ(devices.deviceId().size(), 32);
    waitFor(store.waitForWrites());
    EXPECT_EQ(store.getString(Devices::deviceIdKey), devices.deviceId());
}

TEST_F(DevicesTest, MissingBuildNumberStopsStartUp)
{
    // Empty, blank and "1.0" are all refused, since the build number has to read as a whole
    // number.
    for (const char *build : {"", "  ", "1.0"}) {
        Devices devices;
        package.buildNumber = QString::fromLatin1(build);
        try {
            waitFor(devices.init(store, package));
            ADD_FAILURE() << "accepted build number '" << build << "'";
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("应用信息加载失败"));
        }
        EXPECT_FALSE(devices.isReady());
        // After a failed init() the getter throws instead of handing out an empty id.
        EXPECT_THROW(devices.deviceId(), AppException);
    }
}

TEST(DevicesIdTest, IdsUseTheWholeAlphabet)
{
    QSet<QChar> seen;
    QSet<QString> ids;
    // 200 ids of 32 characters give 6400 draws over 64 letters, about 100 for each letter, so a
    // missing one points to the generator and not to chance.
    for (int i = 0; i < 200; ++i) {
        const QString id = Devices::newDeviceId();
        ids.insert(id);
        for (QChar c : id)
            seen.insert(c);
    }
    EXPECT_EQ(ids.size(), 200);
    EXPECT_EQ(seen.size(), 64); // 6400 draws leave no letter out unless the draw is skewed
}

TEST_F(DevicesTest, HandlerAnswersACopyOfTheRecord)
{
    Devices devices;
    waitFor(devices.init(store, package));
    CallTable handler(DevicesHandler::handlerName);
    DevicesHandler::registerOn(handler, devices);
    // The method takes no arguments, which the call table receives as an empty JSON array.
    const auto record = waitFor(handler.handle("get", nlohmann::ordered_json::array()));
    EXPECT_EQ(record["deviceId"], devices.deviceId().toStdString());
    EXPECT_EQ(record["platform"], 3);
    EXPECT_EQ(record["versionCode"], 42);
    try {
        waitFor(handler.handle("set", nlohmann::ordered_json::array()));
        ADD_FAILURE();
    } catch (const AppException &error) {
        // The message names both the handler and the unknown method, so a wrong call can be
        // traced.
        EXPECT_EQ(error.message(), QStringLiteral("Devices处理器未找到set方法"));
    }
}

TEST(DevicesNameTest, ComputerNameIsNeverEmpty)
{
    EXPECT_FALSE(waitFor(Devices::deviceName()).isEmpty());
}
