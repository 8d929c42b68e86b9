#include "desktop/platform/home_picture/home_picture_file.h"
#include "desktop/platform/home_picture/home_picture_stage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLocalServer>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A test name from a case's words: "other version" -> "OtherVersion". Not testkit's, whose library
// brings its own main and application; this test makes its own.
std::string caseName(const char *words)
{
    std::string name;
    bool upper = true;
    for (const char *c = words; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// Offsets of the file's header fields that the hostile cases change.
constexpr size_t kVersionAt = 8;
constexpr size_t kWidthAt = 12;
constexpr size_t kHeightAt = 16;
constexpr size_t kRatioAt = 20;
constexpr size_t kRootWidthAt = 36;

void put32(std::vector<uint8_t> &bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

// The file's bytes: the header, then the pixels.
std::vector<uint8_t> pictureBytes(const HomePictureFile::Header &header, const std::vector<uint8_t> &pixels)
{
    const auto head = HomePictureFile::encodeHeader(header);
    std::vector<uint8_t> bytes(head.size() + pixels.size());
    std::memcpy(bytes.data(), head.data(), head.size());
    if (!pixels.empty())
        std::memcpy(bytes.data() + head.size(), pixels.data(), pixels.size());
    return bytes;
}

// A picture no two neighbouring pixels of which are alike, so that a shifted or partial copy shows.
std::vector<uint8_t> pattern(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = &pixels[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(x * 7 + y);
            p[1] = uint8_t(y * 5 + 3);
            p[2] = uint8_t(x ^ y);
            p[3] = 0;
        }
    return pixels;
}

// The test's own connection: it watches the root window's children and reads the screen back.
class Screen
{
public:
    Screen()
    {
        _connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(_connection))
            return;
        _screen = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(_connection, _screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(_connection);
    }
    ~Screen() { xcb_disconnect(_connection); }

    bool ready() const { return !xcb_connection_has_error(_connection); }
    xcb_connection_t *connection() const { return _connection; }
    xcb_window_t root() const { return _screen->root; }
    int width() const { return _screen->width_in_pixels; }
    int height() const { return _screen->height_in_pixels; }

    std::set<xcb_window_t> children()
    {
        std::set<xcb_window_t> windows;
        xcb_query_tree_reply_t *tree
            = xcb_query_tree_reply(_connection, xcb_query_tree(_connection, root()), nullptr);
        if (!tree)
            return windows;
        const xcb_window_t *list = xcb_query_tree_children(tree);
        windows.insert(list, list + xcb_query_tree_children_length(tree));
        free(tree);
        return windows;
    }

    // Waits for the server to report `type` (map or destroy) of `window`.
    void waitFor(uint8_t type, xcb_window_t window)
    {
        while (xcb_generic_event_t *event = xcb_wait_for_event(_connection)) {
            const uint8_t got = event->response_type & 0x7f;
            xcb_window_t subject = XCB_WINDOW_NONE;
            if (got == XCB_MAP_NOTIFY)
                subject = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
            else if (got == XCB_DESTROY_NOTIFY)
                subject = reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window;
            free(event);
            if (got == type && subject == window)
                return;
        }
        ADD_FAILURE() << "the X connection broke";
    }

    // What the screen shows in the rectangle, 0x00RRGGBB a pixel.
    std::vector<uint32_t> read(int x, int y, int width, int height)
    {
        xcb_get_image_reply_t *image = xcb_get_image_reply(_connection,
            xcb_get_image(_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root(), int16_t(x), int16_t(y),
                uint16_t(width), uint16_t(height), ~0u),
            nullptr);
        std::vector<uint32_t> pixels;
        if (!image)
            return pixels;
        const auto *data = reinterpret_cast<const uint32_t *>(xcb_get_image_data(image));
        pixels.assign(data, data + xcb_get_image_data_length(image) / 4);
        for (uint32_t &pixel : pixels)
            pixel &= 0xffffff;
        free(image);
        return pixels;
    }

    std::string property(xcb_window_t window, const char *name)
    {
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            _connection, xcb_intern_atom(_connection, 1, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t id = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(atom);
        if (id == XCB_ATOM_NONE)
            return "(no such atom)";
        xcb_get_property_reply_t *reply = xcb_get_property_reply(_connection,
            xcb_get_property(_connection, 0, window, id, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        std::string value;
        if (reply) {
            const auto *bytes = static_cast<const char *>(xcb_get_property_value(reply));
            value.assign(bytes, size_t(xcb_get_property_value_length(reply)));
        }
        free(reply);
        return value;
    }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            _connection, xcb_intern_atom(_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t id = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(atom);
        return id;
    }

private:
    xcb_connection_t *_connection = nullptr;
    xcb_screen_t *_screen = nullptr;
};

std::vector<uint32_t> asPixels(const std::vector<uint8_t> &bytes)
{
    std::vector<uint32_t> pixels(bytes.size() / 4);
    std::memcpy(pixels.data(), bytes.data(), bytes.size());
    return pixels;
}

class HomePictureStageTest : public ::testing::Test
{
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 120;
    static constexpr int kX = 30;
    static constexpr int kY = 40;

    void SetUp() override
    {
        ASSERT_TRUE(screen.ready()) << "no X server (the test runs under its own Xvfb)";
        // The build folder's TMPDIR may be too deep for a socket's address: the channel's folder is short.
        std::string folder = "/tmp/home-picture-XXXXXX";
        ASSERT_TRUE(mkdtemp(folder.data()));
        _folder = folder;
        setting.file = (_folder / "first_frame.bin").string();
        setting.channel = (_folder / "zerapond").string();
        ASSERT_LT(setting.channel.size(), sizeof(sockaddr_un::sun_path)) << setting.channel;
        setting.instance = "corvane_app";
        setting.windowClass = "corvane";
        setting.title = "墨岚创作";
        header.width = kWidth;
        header.height = kHeight;
        header.x = kX;
        header.y = kY;
        header.rootWidth = uint32_t(screen.width());
        header.rootHeight = uint32_t(screen.height());
        pixels = pattern(kWidth, kHeight);
    }
    void TearDown() override
    {
        stage.close();
        std::error_code error;
        fs::remove_all(_folder, error);
    }

    std::vector<uint8_t> file() const { return pictureBytes(header, pixels); }
    void write(const std::vector<uint8_t> &bytes) const
    {
        std::ofstream(setting.file, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint32_t> shown() { return screen.read(kX, kY, kWidth, kHeight); }

    Screen screen;
    HomePictureStage::Setting setting;
    HomePictureFile::Header header;
    std::vector<uint8_t> pixels;
    HomePictureStage stage;

private:
    fs::path _folder;
};

TEST_F(HomePictureStageTest, showsThePictureWhereTheWindowWillOpenAsTheProgramsWindow)
{
    write(file());
    ASSERT_EQ(stage.show(setting), HomePictureStage::Outcome::Shown);
    ASSERT_TRUE(stage.shown());
    screen.waitFor(XCB_MAP_NOTIFY, stage.window());

    EXPECT_EQ(shown(), asPixels(pixels));
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(
        screen.connection(), xcb_get_geometry(screen.connection(), stage.window()), nullptr);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(std::vector<int>({geometry->x, geometry->y, geometry->width, geometry->height}),
        std::vector<int>({kX, kY, kWidth, kHeight}));
    free(geometry);
    // The window manager sees the program's class, title and process, and no decorations.
    EXPECT_EQ(screen.property(stage.window(), "WM_CLASS"), std::string("corvane_app\0corvane\0", 20));
    EXPECT_EQ(screen.property(stage.window(), "_NET_WM_NAME"), "墨岚创作");
    const std::string pid = screen.property(stage.window(), "_NET_WM_PID");
    ASSERT_EQ(pid.size(), 4u);
    uint32_t owner = 0;
    std::memcpy(&owner, pid.data(), 4);
    EXPECT_EQ(owner, uint32_t(getpid()));
    EXPECT_EQ(screen.property(stage.window(), "_NET_WM_STATE"), "");
}

TEST_F(HomePictureStageTest, aMaximisedPictureAsksToBeMaximised)
{
    header.maximized = true;
    write(file());
    ASSERT_EQ(stage.show(setting), HomePictureStage::Outcome::Shown);
    screen.waitFor(XCB_MAP_NOTIFY, stage.window());
    const std::string state = screen.property(stage.window(), "_NET_WM_STATE");
    ASSERT_EQ(state.size(), 8u);
    uint32_t atoms[2] = {};
    std::memcpy(atoms, state.data(), 8);
    EXPECT_EQ(std::set<uint32_t>(atoms, atoms + 2),
        std::set<uint32_t>(
            {screen.atom("_NET_WM_STATE_MAXIMIZED_VERT"), screen.atom("_NET_WM_STATE_MAXIMIZED_HORZ")}));
}

// The main window is made with no background of its own: mapped over the picture it shows the picture
// until it paints, and the picture's window goes from under it without a blank frame.
TEST_F(HomePictureStageTest, aWindowMappedOverThePictureShowsItUntilItPaintsAndThePictureGoesFromUnderIt)
{
    write(file());
    ASSERT_EQ(stage.show(setting), HomePictureStage::Outcome::Shown);
    screen.waitFor(XCB_MAP_NOTIFY, stage.window());
    const xcb_window_t stageWindow = stage.window();

    xcb_connection_t *c = screen.connection();
    const xcb_window_t cover = xcb_generate_id(c);
    const uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, screen.root(), kX, kY, kWidth, kHeight, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP, &none);
    // Not waited for: the picture goes only once the server has taken what this connection sent.
    xcb_map_window(c, cover);
    stage.closeAfter(c);
    EXPECT_FALSE(stage.shown());
    screen.waitFor(XCB_DESTROY_NOTIFY, stageWindow);
    EXPECT_EQ(shown(), asPixels(pixels))
        << "the window mapped over the picture came up blank, or the picture went before it came";
    EXPECT_EQ(screen.children().count(stageWindow), 0u);
    xcb_destroy_window(c, cover);
    xcb_flush(c);
}

// A Qt window: what the screen shows while it paints its first frame.
class FirstPaintWatch : public QWidget
{
public:
    FirstPaintWatch(Screen &screen, QRect where)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
        , _screen(screen)
        , _where(where)
    {
        setGeometry(where);
    }
    std::vector<uint32_t> beforeFirstPaint;
    bool mappedBeforeFirstPaint = false;
    bool painted = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!painted) {
            // On screen already: what shows is what the window shows before its first frame.
            xcb_get_window_attributes_reply_t *attributes
                = xcb_get_window_attributes_reply(_screen.connection(),
                    xcb_get_window_attributes(_screen.connection(), xcb_window_t(winId())), nullptr);
            mappedBeforeFirstPaint = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attributes);
            beforeFirstPaint = _screen.read(_where.x(), _where.y(), _where.width(), _where.height());
        }
        painted = true;
        QPainter(this).fillRect(rect(), QColor(200, 30, 30));
    }

private:
    Screen &_screen;
    QRect _where;
};

TEST_F(HomePictureStageTest, aQtWindowShowsThePictureUntilItHasPainted)
{
    write(file());
    ASSERT_EQ(stage.show(setting), HomePictureStage::Outcome::Shown);
    screen.waitFor(XCB_MAP_NOTIFY, stage.window());
    int argc = 1;
    char name[] = "test_home_picture_stage";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    FirstPaintWatch window(screen, QRect(kX, kY, kWidth, kHeight));
    window.show();
    while (!window.painted)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_TRUE(window.mappedBeforeFirstPaint) << "the window painted before it was on screen";
    EXPECT_EQ(window.beforeFirstPaint, asPixels(pixels))
        << "the Qt window was on screen without the picture before its first frame";
}

// A Qt window over the picture: the presses, releases and keys it takes, once it has painted.
class InputWatch : public QWidget
{
public:
    explicit InputWatch(QRect where)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setGeometry(where);
    }
    std::vector<std::string> took;
    bool painted = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        painted = true;
        QPainter(this).fillRect(rect(), QColor(30, 120, 200));
    }
    void mousePressEvent(QMouseEvent *event) override { note("press", event); }
    void mouseReleaseEvent(QMouseEvent *event) override { note("release", event); }
    void keyPressEvent(QKeyEvent *event) override { took.push_back("key " + event->text().toStdString()); }

private:
    void note(const char *what, QMouseEvent *event)
    {
        const QPoint at = event->position().toPoint();
        took.push_back(std::string(what) + " " + std::to_string(int(event->button())) + " at "
            + std::to_string(at.x()) + "," + std::to_string(at.y()));
    }
};

// The author's input through the X server's test extension, as a mouse and keyboard make it; returns
// once the server has taken it.
void fakeInput(xcb_connection_t *c, xcb_window_t root, std::initializer_list<std::array<int, 4>> steps)
{
    for (const auto &[type, detail, x, y] : steps)
        xcb_test_fake_input(c, uint8_t(type), uint8_t(detail), XCB_CURRENT_TIME,
            type == XCB_MOTION_NOTIFY ? root : xcb_window_t(XCB_WINDOW_NONE), int16_t(x), int16_t(y), 0);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// What the author clicks and types on the picture before the program's window is there reaches that
// window, at the same place, once the picture goes.
TEST_F(HomePictureStageTest, inputOnThePictureReachesTheWindowThatTakesItsPlace)
{
    write(file());
    ASSERT_EQ(stage.show(setting), HomePictureStage::Outcome::Shown);
    screen.waitFor(XCB_MAP_NOTIFY, stage.window());
    // Keycode 38 is "a" in the server's default keyboard map; the keys go to the window under the
    // pointer, as no window has been given the keyboard.
    fakeInput(screen.connection(), screen.root(),
        {{XCB_MOTION_NOTIFY, 0, kX + 50, kY + 20}, {XCB_BUTTON_PRESS, 1, 0, 0}, {XCB_BUTTON_RELEASE, 1, 0, 0},
            {XCB_KEY_PRESS, 38, 0, 0}, {XCB_KEY_RELEASE, 38, 0, 0}, {XCB_MOTION_NOTIFY, 0, kX + 120, kY + 90},
            {XCB_BUTTON_PRESS, 3, 0, 0}, {XCB_BUTTON_RELEASE, 3, 0, 0}});

    int argc = 1;
    char name[] = "test_home_picture_stage";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // One pixel to the right and below the picture: a place on screen is the same place.
    InputWatch window(QRect(kX + 1, kY + 1, kWidth, kHeight));
    window.show();
    while (!window.painted)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11);
    stage.closeAfter(x11->connection(), unsigned(window.winId()));
    const std::vector<std::string> expected {
        "press 1 at 49,19", "release 1 at 49,19", "key a", "press 2 at 119,89", "release 2 at 119,89"};
    // Bounded only so that a lost event fails the test instead of hanging it.
    QElapsedTimer waited;
    waited.start();
    while (window.took.size() < expected.size() && waited.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_EQ(window.took, expected);
}

TEST_F(HomePictureStageTest, aChannelLeftByAProgramThatCrashedDoesNotStopThePicture)
{
    // A socket file nobody listens on.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, setting.channel.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    close(fd);
    ASSERT_TRUE(fs::exists(setting.channel));
    write(file());
    EXPECT_EQ(stage.show(setting), HomePictureStage::Outcome::Shown);
}

// Qt serves the channel under a temporary name it renames into place: the running program is found
// all the same, and the question asked does not count as a second start.
TEST_F(HomePictureStageTest, aProgramServingTheChannelAsQtDoesShowsNothing)
{
    write(file());
    int argc = 1;
    char name[] = "test_home_picture_stage";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(server.listen(QString::fromStdString(setting.channel)));
    const std::set<xcb_window_t> before = screen.children();

    EXPECT_EQ(stage.show(setting), HomePictureStage::Outcome::Running);
    EXPECT_FALSE(stage.shown());
    EXPECT_EQ(screen.children(), before);
    server.close();
    EXPECT_EQ(stage.show(setting), HomePictureStage::Outcome::Shown) << "a closed channel still counts";
}

TEST_F(HomePictureStageTest, aFileLargerThanAnyPictureIsNotRead)
{
    write(file());
    // Sparse: the file claims half a gigabyte without taking it.
    ASSERT_EQ(truncate(setting.file.c_str(), off_t(512) << 20), 0);
    const std::set<xcb_window_t> before = screen.children();
    EXPECT_EQ(stage.show(setting), HomePictureStage::Outcome::Unreadable);
    EXPECT_EQ(screen.children(), before);
}

// Every start that shows nothing: no window is made, and the program goes on.
struct RefusalCase
{
    const char *name;
    HomePictureStage::Outcome expected;
    // Changes the valid file's bytes; nullptr writes no file.
    void (*spoil)(std::vector<uint8_t> &bytes);
    bool listening = false; // a first instance serves the channel
    bool otherDisplay = false;
    // Puts something other than a plain file in the picture's place; the valid file's bytes are given.
    void (*occupy)(const std::string &path, const std::vector<uint8_t> &bytes) = nullptr;
    bool noRuntimeFolder = false; // the channel's place is unknown
    bool shallowScreen = false; // shown on the server's second screen, of the same size at 16 bits a pixel
};

// The display's second screen: DISPLAY with its screen number replaced by 1.
std::string secondScreen()
{
    const char *display = std::getenv("DISPLAY");
    std::string name = display ? display : "";
    const size_t colon = name.rfind(':');
    const size_t dot = name.find('.', colon == std::string::npos ? 0 : colon);
    if (dot != std::string::npos)
        name.resize(dot);
    return name + ".1";
}

// The depth of the screen the display names, 0 when there is none.
int screenDepth(const std::string &display)
{
    int number = 0;
    xcb_connection_t *connection = xcb_connect(display.c_str(), &number);
    int depth = 0;
    if (!xcb_connection_has_error(connection)) {
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < number && roots.rem; ++i)
            xcb_screen_next(&roots);
        if (roots.rem)
            depth = roots.data->root_depth;
    }
    xcb_disconnect(connection);
    return depth;
}

class StageRefusalTest
    : public HomePictureStageTest
    , public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(StageRefusalTest, NoWindowIsMade)
{
    const RefusalCase &refusal = GetParam();
    std::vector<uint8_t> bytes = file();
    if (refusal.spoil) {
        refusal.spoil(bytes);
        write(bytes);
    }
    int listener = -1;
    if (refusal.listening) {
        write(bytes);
        listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, setting.channel.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener, 4), 0);
    }
    if (refusal.occupy)
        refusal.occupy(setting.file, bytes);
    if (refusal.otherDisplay) {
        write(bytes);
        setting.display = ":" + std::to_string(900 + getpid() % 90);
    }
    if (refusal.noRuntimeFolder) {
        write(bytes);
        setting.channel.clear();
    }
    if (refusal.shallowScreen) {
        write(bytes);
        setting.display = secondScreen();
        ASSERT_EQ(screenDepth(setting.display), 16)
            << setting.display << ": the test's Xvfb has a second screen of 16 bits a pixel";
    }
    const std::set<xcb_window_t> before = screen.children();

    EXPECT_EQ(stage.show(setting), refusal.expected);
    EXPECT_EQ(stage.outcome(), refusal.expected) << "the program would log another reason";
    EXPECT_FALSE(stage.shown());
    EXPECT_EQ(screen.children(), before);
    if (listener >= 0)
        close(listener);
}

INSTANTIATE_TEST_SUITE_P(Starts, StageRefusalTest,
    ::testing::Values(RefusalCase {"missing file", HomePictureStage::Outcome::NoFile, nullptr},
        RefusalCase {"empty file", HomePictureStage::Outcome::Unreadable, [](auto &bytes) { bytes.clear(); }},
        RefusalCase {"header cut short", HomePictureStage::Outcome::Unreadable,
            [](auto &bytes) { bytes.resize(HomePictureFile::headerSize - 1); }},
        RefusalCase {"pixels cut short by one byte", HomePictureStage::Outcome::Unreadable,
            [](auto &bytes) { bytes.pop_back(); }},
        RefusalCase {"bytes past the pixels", HomePictureStage::Outcome::Unreadable,
            [](auto &bytes) { bytes.push_back(0); }},
        RefusalCase {"sizes larger than the file", HomePictureStage::Outcome::Unreadable,
            [](auto &bytes) {
                put32(bytes, kWidthAt, 4000);
                put32(bytes, kHeightAt, 4000);
            }},
        RefusalCase {"sizes whose product wraps to the file's", HomePictureStage::Outcome::Unreadable,
            [](auto &bytes) {
                // 0x40000000 * 200 * 4 wraps to a multiple of 2^32 on a 32-bit count.
                put32(bytes, kWidthAt, 0x40000000);
            }},
        RefusalCase {"zero width", HomePictureStage::Outcome::Unreadable,
            [](auto &bytes) {
                put32(bytes, kWidthAt, 0);
                bytes.resize(HomePictureFile::headerSize);
            }},
        RefusalCase {"other version", HomePictureStage::Outcome::Unreadable,
            [](auto &bytes) { put32(bytes, kVersionAt, HomePictureFile::version + 1); }},
        RefusalCase {"other kind of file", HomePictureStage::Outcome::Unreadable,
            [](auto &bytes) { bytes[0] ^= 0xff; }},
        RefusalCase {"other screen size", HomePictureStage::Outcome::OtherScreen,
            [](auto &bytes) { put32(bytes, kRootWidthAt, 1280); }},
        RefusalCase {"picture larger than the screen", HomePictureStage::Outcome::OtherScreen,
            [](auto &bytes) {
                // 1025 x 1 pixels on the 1024-pixel-wide screen, the file as long as they need.
                put32(bytes, kWidthAt, 1025);
                put32(bytes, kHeightAt, 1);
                bytes.resize(HomePictureFile::headerSize + 1025 * 4);
            }},
        RefusalCase {"a screen of 16 bits a pixel", HomePictureStage::Outcome::ScreenCannotTake, nullptr,
            false, false, nullptr, false, true},
        RefusalCase {"first instance running", HomePictureStage::Outcome::Running, nullptr, true},
        RefusalCase {"a FIFO nobody writes to", HomePictureStage::Outcome::NoFile, nullptr, false, false,
            [](const std::string &path, const std::vector<uint8_t> &) {
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            }},
        RefusalCase {"a link to a valid picture", HomePictureStage::Outcome::NoFile, nullptr, false, false,
            [](const std::string &path, const std::vector<uint8_t> &bytes) {
                std::ofstream(path + ".elsewhere", std::ios::binary)
                    .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
                fs::create_symlink(path + ".elsewhere", path);
            }},
        RefusalCase {
            "no X server at the display", HomePictureStage::Outcome::NoConnection, nullptr, false, true},
        // A running program could not be found: a second start would flash the picture.
        RefusalCase {"no runtime folder for the channel", HomePictureStage::Outcome::NoChannel, nullptr,
            false, false, nullptr, true}),
    [](const auto &info) { return caseName(info.param.name); });

// The header is read back as written, and a picture kept by an earlier version, whose unused field held
// the device pixel ratio, still reads.
TEST(HomePictureFileTest, aHeaderReadsBackAsWrittenWhateverTheUnusedFieldHolds)
{
    HomePictureFile::Header header;
    header.width = 3;
    header.height = 2;
    header.x = -20;
    header.y = 7;
    header.maximized = true;
    header.rootWidth = 2560;
    header.rootHeight = 1440;
    std::vector<uint8_t> bytes = pictureBytes(header, pattern(3, 2));
    // Readers of that version refuse a picture with 0 there.
    EXPECT_NE(std::vector<uint8_t>(bytes.begin() + kRatioAt, bytes.begin() + kRatioAt + 4),
        std::vector<uint8_t>(4, 0));
    for (const uint32_t ratio : {1000u, 1500u, 2000u}) {
        put32(bytes, kRatioAt, ratio);
        const auto parsed = HomePictureFile::parseHeader(bytes.data(), bytes.size());
        ASSERT_TRUE(parsed) << "ratio " << ratio;
        EXPECT_EQ(*parsed, header) << "ratio " << ratio;
    }
}

} // namespace
