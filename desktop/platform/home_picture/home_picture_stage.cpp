#include "desktop/platform/home_picture/home_picture_stage.h"

#include "desktop/platform/home_picture/home_picture_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// The open picture file, closed when done. Read in pieces, not mapped (a file cut short by another
// program while mapped would end this one with SIGBUS), and not whole: a few rows at a time go
// through one small buffer, where 3 MB of fresh memory would cost more than the reading.
class PictureFile
{
public:
    // Not waiting on a FIFO and not following a link; anything but a plain file is no picture.
    explicit PictureFile(const std::string &path)
        : _fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW))
    {
        struct stat info
        {
        };
        if (_fd >= 0 && (fstat(_fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(_fd);
            _fd = -1;
        }
        if (_fd >= 0)
            _size = size_t(info.st_size);
    }
    ~PictureFile()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    PictureFile(const PictureFile &) = delete;
    PictureFile &operator=(const PictureFile &) = delete;

    bool opened() const { return _fd >= 0; }
    size_t size() const { return _size; }

    // Reads `length` bytes at `offset`; false when the file has fewer.
    bool read(size_t offset, uint8_t *into, size_t length) const
    {
        while (length > 0) {
            const ssize_t got = pread(_fd, into, length, off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            into += got;
            offset += size_t(got);
            length -= size_t(got);
        }
        return true;
    }

private:
    int _fd = -1;
    size_t _size = 0;
};

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Qt draws through X unless told otherwise or in a Wayland session.
bool drawsThroughX()
{
    if (environment("DISPLAY").empty())
        return false;
    const std::string platform = environment("QT_QPA_PLATFORM");
    if (!platform.empty())
        return platform.rfind("xcb", 0) == 0;
    return environment("XDG_SESSION_TYPE") != "wayland";
}

// Whether a process serves the Unix socket at `path`: the file alone may be left by one that crashed.
// A plain connection answers it; the instance ignores one that closes without a word. In doubt (a
// path too long for a socket address, or another error), it counts as served.
bool served(const std::string &path)
{
    if (path.empty())
        return false;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return true;
    std::memcpy(address.sun_path, path.data(), path.size());
    // Not blocking: a full backlog (EAGAIN) is a served channel too.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return true;
    const int error
        = connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 ? 0 : errno;
    ::close(fd);
    return !(error == ECONNREFUSED || error == ENOENT);
}

// The depth-24 TrueColor layout the picture is stored in: 32 bits a pixel, least significant byte first.
bool takesPicture(const xcb_setup_t *setup, const xcb_screen_t *screen)
{
    if (screen->root_depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool format = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == 24)
            format = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    if (!format)
        return false;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            const xcb_visualtype_t *visual = visuals.data;
            if (visual->visual_id == screen->root_visual)
                return visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual->red_mask == 0xff0000
                    && visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
        }
    }
    return false;
}

enum Atom {
    kUtf8,
    kNetWmName,
    kNetWmPid,
    kMotifHints,
    kNetWmState,
    kMaximizedVert,
    kMaximizedHorz,
    kStageMark,
    kAtomCount
};
constexpr std::array<const char *, kAtomCount> kAtomNames {"UTF8_STRING", "_NET_WM_NAME", "_NET_WM_PID",
    "_MOTIF_WM_HINTS", "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_CORVANE_FIRST_FRAME_STAGE"};

void setProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
    uint8_t format, const void *data, size_t count)
{
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, window, property, type, format, uint32_t(count), data);
}

} // namespace

HomePictureStage::Setting HomePictureStage::fromEnvironment(
    const char *argv0, std::string windowClass, std::string title, const std::string &channelName)
{
    Setting setting;
    setting.file = HomePictureFile::path();
    // Qt's runtime folder: $XDG_RUNTIME_DIR, else <temporary folder>/runtime-<user>.
    std::string runtime = environment("XDG_RUNTIME_DIR");
    if (runtime.empty()) {
        std::string temporary = environment("TMPDIR");
        while (temporary.size() > 1 && temporary.back() == '/')
            temporary.pop_back();
        if (temporary.empty())
            temporary = "/tmp";
        const passwd *user = getpwuid(geteuid());
        runtime = user ? temporary + "/runtime-" + user->pw_name : std::string();
    }
    // Without a runtime folder the channel's place is unknown, and the picture is not shown.
    setting.channel = runtime.empty() ? std::string() : runtime + "/" + channelName;
    // Qt's instance name: $RESOURCE_NAME, else the program's file name.
    setting.instance = environment("RESOURCE_NAME");
    if (setting.instance.empty() && argv0) {
        const char *name = std::strrchr(argv0, '/');
        setting.instance = name ? name + 1 : argv0;
    }
    setting.windowClass = std::move(windowClass);
    setting.title = std::move(title);
    return setting;
}

HomePictureStage::~HomePictureStage()
{
    close();
}

HomePictureStage::Outcome HomePictureStage::show(const Setting &setting)
{
    close();
    if (setting.display.empty() && !drawsThroughX())
        return refuse(Outcome::NotX11);
    if (setting.channel.empty())
        return refuse(Outcome::NoChannel);
    if (served(setting.channel))
        return refuse(Outcome::Running);
    const PictureFile file(setting.file);
    if (!file.opened())
        return refuse(Outcome::NoFile);
    uint8_t head[HomePictureFile::headerSize];
    const std::optional<HomePictureFile::Header> parsed
        = file.size() >= sizeof head && file.read(0, head, sizeof head)
        ? HomePictureFile::parseHeader(head, file.size())
        : std::nullopt;
    if (!parsed)
        return refuse(Outcome::Unreadable);
    const HomePictureFile::Header &header = *parsed;

    int screenNumber = 0;
    xcb_connection_t *connection
        = xcb_connect(setting.display.empty() ? nullptr : setting.display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return refuse(Outcome::NoConnection);
    }
    const xcb_setup_t *setup = xcb_get_setup(connection);
    auto roots = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && roots.rem; ++i)
        xcb_screen_next(&roots);
    const xcb_screen_t *screen = roots.rem ? roots.data : nullptr;
    // A picture larger than the screen is no window's: what is read and sent stays within the screen.
    if (!screen || screen->width_in_pixels != header.rootWidth
        || screen->height_in_pixels != header.rootHeight || header.width > header.rootWidth
        || header.height > header.rootHeight) {
        xcb_disconnect(connection);
        return refuse(Outcome::OtherScreen);
    }
    if (!takesPicture(setup, screen)) {
        xcb_disconnect(connection);
        return refuse(Outcome::ScreenCannotTake);
    }

    // The names are asked for first; their answers come while the pixels are sent.
    std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies {};
    for (size_t i = 0; i < kAtomNames.size(); ++i)
        cookies[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(kAtomNames[i])), kAtomNames[i]);
    xcb_prefetch_maximum_request_length(connection);

    // The picture goes into a pixmap that becomes the window's background: the server paints it on
    // mapping and on every exposure, with nothing to answer on this side.
    const auto width = uint16_t(header.width);
    const auto height = uint16_t(header.height);
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, 24, pixmap, screen->root, width, height);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);
    // A request's length counts 4-byte units; its header before the pixels is 24 bytes.
    const size_t rowBytes = size_t(width) * 4;
    const size_t limit = size_t(xcb_get_maximum_request_length(connection)) * 4;
    // Pieces of about 256 KiB, fewer bytes than the server takes in one request.
    const size_t wanted = std::max<size_t>(1, (size_t(256) << 10) / rowBytes);
    const size_t rowsPerPiece
        = limit > 24 + rowBytes ? std::min({(limit - 24) / rowBytes, wanted, size_t(height)}) : 0;
    if (rowsPerPiece == 0) {
        xcb_disconnect(connection);
        return refuse(Outcome::ScreenCannotTake);
    }
    std::vector<uint8_t> piece(rowsPerPiece * rowBytes);
    for (size_t row = 0; row < height; row += rowsPerPiece) {
        const size_t rows = std::min<size_t>(rowsPerPiece, height - row);
        // The file changed under the reading (another start wrote it): nothing is shown.
        if (!file.read(HomePictureFile::headerSize + row * rowBytes, piece.data(), rows * rowBytes)) {
            xcb_disconnect(connection);
            return refuse(Outcome::Unreadable);
        }
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, uint16_t(rows), 0,
            int16_t(row), 0, 24, uint32_t(rows * rowBytes), piece.data());
    }
    xcb_free_gc(connection, gc);

    const xcb_window_t window = xcb_generate_id(connection);
    // Clicks and keys on the picture are taken, to be passed to the main window when it is there: not
    // taken, a click would go to the root window and be lost.
    const uint32_t input = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
        | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    const uint32_t values[] = {pixmap, 0, input};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(header.x),
        int16_t(header.y), width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_free_pixmap(connection, pixmap);

    std::array<xcb_atom_t, kAtomCount> atoms {};
    for (size_t i = 0; i < cookies.size(); ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
    }
    // What the window manager reads to treat it as the program's main window.
    std::string wmClass = setting.instance;
    wmClass.push_back('\0');
    wmClass += setting.windowClass;
    wmClass.push_back('\0');
    setProperty(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, wmClass.data(), wmClass.size());
    setProperty(
        connection, window, XCB_ATOM_WM_NAME, atoms[kUtf8], 8, setting.title.data(), setting.title.size());
    setProperty(
        connection, window, atoms[kNetWmName], atoms[kUtf8], 8, setting.title.data(), setting.title.size());
    const uint32_t pid = uint32_t(getpid());
    setProperty(connection, window, atoms[kNetWmPid], XCB_ATOM_CARDINAL, 32, &pid, 1);
    // USPosition | USSize | PPosition | PSize, then x, y, width, height of the 18-field structure.
    uint32_t sizeHints[18] = {1 | 2 | 4 | 8, uint32_t(header.x), uint32_t(header.y), width, height};
    setProperty(connection, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, sizeHints, 18);
    // No decorations, as the main window has none.
    const uint32_t motif[5] = {2, 0, 0, 0, 0};
    setProperty(connection, window, atoms[kMotifHints], atoms[kMotifHints], 32, motif, 5);
    if (header.maximized) {
        const uint32_t state[2] = {atoms[kMaximizedVert], atoms[kMaximizedHorz]};
        setProperty(connection, window, atoms[kNetWmState], XCB_ATOM_ATOM, 32, state, 2);
    }
    const uint32_t mark = 1;
    setProperty(connection, window, atoms[kStageMark], XCB_ATOM_CARDINAL, 32, &mark, 1);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    _connection = connection;
    _window = window;
    _root = screen->root;
    _outcome = Outcome::Shown;
    return _outcome;
}

HomePictureStage::Outcome HomePictureStage::refuse(Outcome why)
{
    _outcome = why;
    return why;
}

void HomePictureStage::closeAfter(xcb_connection_t *drawn, unsigned live)
{
    if (_connection && drawn && !xcb_connection_has_error(drawn))
        free(xcb_get_input_focus_reply(drawn, xcb_get_input_focus(drawn), nullptr));
    if (_connection && live) {
        xcb_destroy_window(_connection, _window);
        // The answer comes after every event the server made for the window before it went: a release
        // of a press held over the picture included.
        free(xcb_get_input_focus_reply(_connection, xcb_get_input_focus(_connection), nullptr));
        passInput(live);
        // Taken by the server before the connection closes: a request still unread when it goes would be
        // dropped with it.
        free(xcb_get_input_focus_reply(_connection, xcb_get_input_focus(_connection), nullptr));
        _window = 0;
    }
    close();
}

void HomePictureStage::passInput(unsigned live)
{
    // Where the main window stands and how large it is: a pointer event goes to the same place on
    // screen, and one outside the main window goes nowhere.
    xcb_get_geometry_reply_t *size
        = xcb_get_geometry_reply(_connection, xcb_get_geometry(_connection, live), nullptr);
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        _connection, xcb_translate_coordinates(_connection, live, _root, 0, 0), nullptr);
    while (xcb_generic_event_t *event = xcb_poll_for_event(_connection)) {
        const uint8_t type = event->response_type & 0x7f;
        // Presses, releases and keys share one layout.
        auto *input = reinterpret_cast<xcb_button_press_event_t *>(event);
        const bool pointer = type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE;
        const bool key = type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE;
        if ((pointer || key) && input->event == _window && size && origin) {
            const int x = input->root_x - origin->dst_x;
            const int y = input->root_y - origin->dst_y;
            if (key || (x >= 0 && y >= 0 && x < size->width && y < size->height)) {
                input->event = live;
                input->child = XCB_WINDOW_NONE;
                input->event_x = int16_t(x);
                input->event_y = int16_t(y);
                input->same_screen = 1;
                xcb_send_event(
                    _connection, 0, live, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(input));
            }
        }
        free(event);
    }
    free(size);
    free(origin);
}

void HomePictureStage::close()
{
    if (!_connection)
        return;
    if (_window)
        xcb_destroy_window(_connection, _window);
    xcb_flush(_connection);
    xcb_disconnect(_connection);
    _connection = nullptr;
    _window = 0;
    _root = 0;
}
