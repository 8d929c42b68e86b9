// Start-up: exec → the complete home page on screen, in a real window, beside a minimal Qt program (a
// QTreeView beside a QPlainTextEdit, startup_baseline) and, when it is installed, the peer
// FocusWriter, all started and measured the same way in the same run. The complete page is the first frame
// that shows what the window shows once it rests (no paint for a moment): a first frame still filling
// (a list not read yet) does not count, the frame that completes it does.
//
// The benchmark starts its own Xvfb (1280x1024x24) and measures from the X server's side, the same for a
// program we do not build: the root window's map events give the time a window of the started process
// is mapped, and a damage object on the root window reports every rectangle drawn on the screen. The
// first one drawn into a window the process mapped is its first paint; the first paint after which the
// window, read back from the server (spread rows and columns of it), is not of one colour is its first frame
// (a first paint may be a plain fill: FocusWriter's is black). Each event counts from when the benchmark read
// it: the events a read-back's round trip queued are taken as soon as it returns, not at the program's next
// paint. Figures per start: exec → first paint, exec → first frame, mapped → first frame (the window on
// screen without content), the process's CPU time (/proc, in clock ticks) and the shared libraries it has
// mapped, both read just before the read-back that found the frame (after the paint, before the program
// is asked anything), and where the program reports it (ours and the minimal program, started with
// CORVANE_FIRST_FRAME=1: "corvane-first-frame monotonic_ns=… cpu_ns=…" on stderr) its own report beside.
//
// Ours shows, before Qt starts, the picture of its home page that its last start kept, in a window of
// its own marked with the property _CORVANE_FIRST_FRAME_STAGE; its main window then maps over it. The two
// are told apart by that mark: exec -> picture is the marked window's first frame, exec -> first frame
// that of the program's own (unmarked) window, the live home page. A paint is taken as the topmost
// mapped window's of those it meets (the main window stands exactly over the picture). A first start in
// a fresh home has no picture kept, so no picture window.
//
// Each program runs in a process group of its own, without a session bus, and its group is ended by
// SIGTERM, as the system ends it, and awaited; what is left of the group is killed, so nothing of one
// start lives into the next. A failure ends the run, killing the program's group and removing the homes.
//
// Kinds of start, interleaved so that all meet the same load: each program's later start (in its own
// everyday home: ours set up by one full start waited for to its end, the minimal program and FocusWriter
// by one start to the first frame closed by the window's close request, as a user closes it) and ours and
// FocusWriter's first start, each in a fresh home of its own. Medians, with the spread.
//
//   bench_startup [runs] [program]   (default 7 runs; the programs are found from the benchmark's own
//                                     folder in the build; `program` measures another build of ours)
#include "bench/bench_xserver.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

namespace fs = std::filesystem;

// The shared libraries the process has mapped.
size_t librariesOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> files;
    std::string line;
    while (std::getline(in, line)) {
        const size_t path = line.find('/');
        if (path != std::string::npos && line.find(".so", path) != std::string::npos)
            files.insert(line.substr(path));
    }
    return files.size();
}

// User and system time of all the process's threads, dead ones included.
double cpuMsOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t name = text.rfind(')');
    if (name == std::string::npos)
        return std::nan("");
    std::istringstream fields(text.substr(name + 2));
    std::string field;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    unsigned long long utime = 0, stime = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            utime = std::stoull(field);
        else if (index == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// What the X server shows: the root window's map events with the process each mapped window belongs
// to, and every rectangle drawn on the screen (a damage object on the root window, made before any
// program starts, so no paint can come before it): the same measure for a program that reports nothing
// itself.
class ScreenWatch
{
public:
    explicit ScreenWatch(const std::string &display)
    {
        _connection = connectWith(display, {{&xcb_damage_id, "DAMAGE"}});
        _damageEvent = damageNotifyEvent(_connection);
        _screen = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data;
        _root = _screen->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(_connection, _root, XCB_CW_EVENT_MASK, &mask);
        xcb_damage_create(
            _connection, xcb_generate_id(_connection), _root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        _pidAtom = atom("_NET_WM_PID");
        _pictureAtom = atom("_CORVANE_FIRST_FRAME_STAGE");
        _protocolsAtom = atom("WM_PROTOCOLS");
        _deleteAtom = atom("WM_DELETE_WINDOW");
        xcb_flush(_connection);
    }
    ~ScreenWatch() { xcb_disconnect(_connection); }
    ScreenWatch(const ScreenWatch &) = delete;
    ScreenWatch &operator=(const ScreenWatch &) = delete;

    int fd() const { return xcb_get_file_descriptor(_connection); }

    struct Seen
    {
        std::optional<long long> pictureShownAt; // the picture window's first frame, when there is one
        std::optional<long long> mappedAt; // the process's first window mapped, the picture's aside
        std::optional<long long> paintedAt; // the first rectangle drawn into a window it mapped
        std::optional<long long> shownAt; // the first paint after which such a window is not of one colour
        double cpuMs = 0; // the process's CPU time and libraries, read just before that window was read back
        size_t libraries = 0;
        int width = 0; // the size of that window
        int height = 0;
        xcb_window_t window = XCB_WINDOW_NONE;
        int readBacks = 0; // windows read back to find the frame, and the time their round trips took
        long long readBackNs = 0;
        // The window's read-backs from its first frame on, each with the time of its paints, until it rests;
        // its last paint, when it rested, and the first frame that showed what it shows at rest.
        std::vector<std::pair<long long, std::vector<uint32_t>>> frames;
        std::optional<long long> lastPaintAt;
        std::optional<long long> restedAt;
        std::optional<long long> completeAt;
    };

    // A new start, called before the process is spawned: the windows made from now on are its
    // candidates, so that none made before its pid is known goes unseen. What an ended program's
    // windows still do (their closing may come late) counts for none.
    void begin()
    {
        _following = false;
        _pid = 0;
        read(0);
        _following = true;
        _seen = {};
        _created.clear();
        _mapped.clear();
        _pictures.clear();
    }
    // The started process: its windows' maps and paints count from the next read.
    void setPid(pid_t pid) { _pid = pid; }
    const Seen &seen() const { return _seen; }

    // Reads what has arrived, as seen at `now`.
    void read(long long now)
    {
        // A reply's round trip (the read-back below) makes libxcb read the events that came before it into
        // its own queue, where the socket's poll does not see them: they are read before returning.
        for (bool roundTrip = true; roundTrip;) {
            roundTrip = false;
            const std::vector<xcb_window_t> painted = readEvents(now);
            for (const xcb_window_t window : painted) {
                const bool picture = _pictures.count(window) > 0;
                if (!_pid || !_windows.count(window))
                    continue;
                // After its first frame, the window is read back after each batch of its paints until it
                // rests: the first read-back that equals the resting one is the complete page.
                if (!picture && _seen.shownAt) {
                    if (window != _seen.window || _seen.restedAt)
                        continue;
                    const long long readFrom = monotonicNanos();
                    _seen.frames.push_back({now, sample(_windows.at(window))});
                    ++_seen.readBacks;
                    _seen.readBackNs += monotonicNanos() - readFrom;
                    _seen.lastPaintAt = now;
                    roundTrip = true;
                    continue;
                }
                if (picture && _seen.pictureShownAt.has_value())
                    continue;
                // A first paint may be a fill of one colour (a window's background before its content):
                // what the window shows is read back once per batch of paints until it shows more.
                const Rect where = _windows.at(window);
                const double cpuMs = cpuMsOf(_pid);
                const size_t libraries = librariesOf(_pid);
                const long long readFrom = monotonicNanos();
                std::vector<uint32_t> pixels = sample(where);
                const bool plain = ofOneColour(pixels);
                ++_seen.readBacks;
                _seen.readBackNs += monotonicNanos() - readFrom;
                roundTrip = true;
                if (!plain && picture) {
                    _seen.pictureShownAt = now;
                } else if (!plain) {
                    _seen.shownAt = now;
                    _seen.lastPaintAt = now;
                    _seen.cpuMs = cpuMs;
                    _seen.libraries = libraries;
                    _seen.width = where.width;
                    _seen.height = where.height;
                    _seen.window = window;
                    _seen.frames.push_back({now, std::move(pixels)});
                }
            }
            // The events the round trip queued were read by the benchmark when it ended.
            now = monotonicNanos();
        }
        if (xcb_connection_has_error(_connection))
            fail("the X connection broke");
    }

    // The window has painted nothing for `quietNs` since its last paint (or `limitNs` have passed since
    // its first frame): what it shows then is its resting page, and the first of its frames that
    // showed the same is the complete page. Answers when the window rests, nothing before.
    std::optional<long long> rest(long long now, long long quietNs, long long limitNs)
    {
        if (!_seen.shownAt || _seen.restedAt)
            return _seen.restedAt;
        if (now - *_seen.lastPaintAt < quietNs && now - *_seen.shownAt < limitNs)
            return std::nullopt;
        _seen.restedAt = now;
        const std::vector<uint32_t> &resting = _seen.frames.back().second;
        for (const auto &[at, pixels] : _seen.frames) {
            if (pixels == resting) {
                _seen.completeAt = at;
                break;
            }
        }
        return _seen.restedAt;
    }

    // Asks the window to close as a window manager does when the user closes it; false when the
    // window does not take the request.
    bool askToClose(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(_connection,
            xcb_get_property(_connection, 0, window, _protocolsAtom, XCB_ATOM_ATOM, 0, 32), nullptr);
        bool takes = false;
        if (reply && reply->format == 32) {
            const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            takes = std::find(atoms, atoms + count, _deleteAtom) != atoms + count;
        }
        free(reply);
        if (!takes)
            return false;
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = _protocolsAtom;
        message.data.data32[0] = _deleteAtom;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(
            _connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        xcb_flush(_connection);
        return true;
    }

private:
    struct Rect
    {
        int x = 0, y = 0, width = 0, height = 0;
        bool meets(const xcb_rectangle_t &area) const
        {
            return area.x < x + width && x < area.x + area.width && area.y < y + height
                && y < area.y + area.height;
        }
    };

    // Takes every event queued or waiting on the socket; answers the windows of the followed process that
    // were painted, in the order of their first paint.
    std::vector<xcb_window_t> readEvents(long long now)
    {
        std::vector<xcb_window_t> painted;
        while (xcb_generic_event_t *event = xcb_poll_for_event(_connection)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *create = reinterpret_cast<xcb_create_notify_event_t *>(event);
                _windows[create->window] = {create->x, create->y, create->width + 2 * create->border_width,
                    create->height + 2 * create->border_width};
                if (_following)
                    _created.insert(create->window);
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event);
                _windows[configure->window]
                    = {configure->x, configure->y, configure->width + 2 * configure->border_width,
                        configure->height + 2 * configure->border_width};
            } else if (type == XCB_DESTROY_NOTIFY) {
                const auto *destroy = reinterpret_cast<xcb_destroy_notify_event_t *>(event);
                _windows.erase(destroy->window);
                _mapped.erase(std::remove(_mapped.begin(), _mapped.end(), destroy->window), _mapped.end());
            } else if (type == XCB_UNMAP_NOTIFY) {
                const auto *unmap = reinterpret_cast<xcb_unmap_notify_event_t *>(event);
                _mapped.erase(std::remove(_mapped.begin(), _mapped.end(), unmap->window), _mapped.end());
            } else if (type == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                // A window made since the start without the property (a program that does not set
                // it) is taken as the started one's: it is the only program on this server. The
                // property's round trip queues what came before it, taken by this same loop.
                const pid_t owner = _created.count(map->window) ? pidOf(map->window) : -1;
                if (_pid && (owner == _pid || owner == 0)) {
                    _mapped.push_back(map->window);
                    if (marked(map->window))
                        _pictures.insert(map->window);
                    else if (!_seen.mappedAt)
                        _seen.mappedAt = now;
                }
            } else if (type == _damageEvent && !_seen.restedAt) {
                const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                // The topmost mapped window the paint meets (no window manager restacks them: the
                // last mapped is on top).
                for (auto window = _mapped.rbegin(); window != _mapped.rend(); ++window) {
                    const auto found = _windows.find(*window);
                    if (found != _windows.end() && found->second.meets(damage->area)) {
                        if (!_seen.paintedAt && !_pictures.count(*window))
                            _seen.paintedAt = now;
                        if (std::find(painted.begin(), painted.end(), *window) == painted.end())
                            painted.push_back(*window);
                        break;
                    }
                }
            }
            free(event);
        }
        return painted;
    }

    // What the window shows, read back sparsely: rows and columns of single pixels spread evenly across
    // it, all asked for before the first reply is awaited. The whole window (a 1280x720 one is 3.7 MB)
    // would keep the X server, which does one thing at a time, from the program for as long as it takes
    // to send.
    std::vector<uint32_t> sample(const Rect &where)
    {
        std::vector<uint32_t> pixels;
        const int x = std::max(where.x, 0), y = std::max(where.y, 0);
        const int width = std::min(where.x + where.width, int(_screen->width_in_pixels)) - x;
        const int height = std::min(where.y + where.height, int(_screen->height_in_pixels)) - y;
        if (width <= 0 || height <= 0)
            return pixels;
        constexpr int lines = 24;
        std::vector<xcb_get_image_cookie_t> cookies;
        for (int line = 0; line < std::min(lines, height); ++line) {
            const int row = y + (2 * line + 1) * height / (2 * std::min(lines, height));
            cookies.push_back(xcb_get_image(_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, _root, int16_t(x),
                int16_t(row), uint16_t(width), 1, ~0u));
        }
        for (int line = 0; line < std::min(lines, width); ++line) {
            const int column = x + (2 * line + 1) * width / (2 * std::min(lines, width));
            cookies.push_back(xcb_get_image(_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, _root, int16_t(column),
                int16_t(y), 1, uint16_t(height), ~0u));
        }
        // Every reply is taken, so that none is left queued in the connection.
        for (const xcb_get_image_cookie_t cookie : cookies) {
            xcb_get_image_reply_t *image = xcb_get_image_reply(_connection, cookie, nullptr);
            if (!image)
                continue;
            // The screen is 24 bits deep in 32-bit pixels.
            const auto *data = reinterpret_cast<const uint32_t *>(xcb_get_image_data(image));
            const size_t count = size_t(xcb_get_image_data_length(image)) / 4;
            for (size_t i = 0; i < count; ++i)
                pixels.push_back(data[i] & 0xffffff);
            free(image);
        }
        return pixels;
    }

    static bool ofOneColour(const std::vector<uint32_t> &pixels)
    {
        return std::all_of(
            pixels.begin(), pixels.end(), [&](uint32_t pixel) { return pixel == pixels.front(); });
    }

    xcb_atom_t atom(const char *name) { return internAtom(_connection, name); }

    // Whether the window carries the mark of ours' picture window.
    bool marked(xcb_window_t window)
    {
        if (_pictureAtom == XCB_ATOM_NONE)
            return false;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(_connection,
            xcb_get_property(_connection, 0, window, _pictureAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool mark = reply && xcb_get_property_value_length(reply) == 4;
        free(reply);
        return mark;
    }

    pid_t pidOf(xcb_window_t window) { return pidOfWindow(_connection, window, _pidAtom); }

    xcb_connection_t *_connection;
    xcb_screen_t *_screen = nullptr;
    xcb_window_t _root = XCB_WINDOW_NONE;
    uint8_t _damageEvent = 0;
    xcb_atom_t _pidAtom = XCB_ATOM_NONE;
    xcb_atom_t _protocolsAtom = XCB_ATOM_NONE;
    xcb_atom_t _deleteAtom = XCB_ATOM_NONE;
    xcb_atom_t _pictureAtom = XCB_ATOM_NONE;
    std::set<xcb_window_t> _pictures; // the followed process's picture windows
    std::map<xcb_window_t, Rect> _windows; // the root's children, where they are
    std::set<xcb_window_t> _created; // the windows made since the start followed
    std::vector<xcb_window_t> _mapped; // the followed process's mapped windows
    bool _following = false; // a start is followed
    pid_t _pid = 0;
    Seen _seen;
};

// A home of its own for one kind of start, removed with it.
class Home : public BenchHome
{
public:
    Home()
        : BenchHome("corvane-startup")
    { }

    fs::path data() const { return root() / ".local/share/corvane"; }
    // The picture of the home page ours keeps for its next start.
    fs::path picture() const { return root() / ".cache/Zerapond/first_frame.bin"; }

    // The caller's environment with this home, the benchmark's display and no session bus, and ours and
    // the minimal program asked for their first-frame report.
    std::vector<std::string> environment(const std::string &display) const
    {
        return BenchHome::environment(display, {"CORVANE_FIRST_FRAME=1"});
    }
};

struct Start
{
    double pictureMs = std::nan(""); // exec → the picture window's first frame, when one was shown
    double paintMs = 0; // exec → the first rectangle drawn into a window it mapped (the X server's view)
    double frameMs = 0; // exec → the first frame that is not of one colour
    double completeMs = 0; // exec → the first frame that shows what the window shows once it rests
    double laterFrames = 0; // frames after the first that changed what the window shows, until it rests
    double blankMs = 0; // mapped → that frame: the window on screen without content
    double cpuMs = 0; // the process's CPU time by then (/proc, in clock ticks)
    double reportMs = std::nan(""); // exec → the program's own first-frame report, where it makes one
    double libraries = 0; // shared libraries mapped by the first frame
    int width = 0; // the size of the window first painted
    int height = 0;
    double readBacks = 0; // windows read back to find the first frame, and their round trips' time
    double readBackMs = 0;
};

// A started program (GroupProcess) with its stderr on the pipe, the end of it kept, and its stdout
// dropped.
class Child : public GroupProcess
{
public:
    Child(const std::string &program, const Home &home, const std::string &display)
        : GroupProcess({program}, home.environment(display), {.piped = 2, .keep = 8192})
        , _program(program)
    { }

    const std::string &program() const { return _program; }

    // Milliseconds left of a minute from the start, for a poll; a start that takes longer (its failure
    // screen stays open) ends the run, naming what it waited for, instead of hanging it.
    int remainingMs(const std::string &awaited)
    {
        constexpr long long limitNs = 60'000'000'000LL;
        const long long left = limitNs - (monotonicNanos() - startedAt());
        if (left <= 0)
            fail(_program + ": no " + awaited + " within 60 s:\n" + tail());
        return int(left / 1'000'000) + 1;
    }

    // Ends the process group as the system does and waits for the program; one that hangs on the way
    // out is killed after a minute. True when it ended cleanly.
    bool end()
    {
        kill(-pid(), SIGTERM);
        int status = 0;
        if (!wait(60'000'000'000LL, status)) {
            std::fprintf(stderr, "bench_startup: %s did not end on SIGTERM; killed\n", _program.c_str());
            killGroup(status);
        }
        // A program without a handler of its own (the baseline) ends by the signal itself.
        const bool clean = WIFEXITED(status) ? WEXITSTATUS(status) == 0 : WTERMSIG(status) == SIGTERM;
        if (!clean)
            std::fprintf(stderr, "bench_startup: %s ended %s %d on SIGTERM\n", _program.c_str(),
                WIFSIGNALED(status) ? "by signal" : "with status",
                WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        return clean;
    }

    // Closes the program as a user does, by its window's close request, and waits for it to end; false,
    // after ending it by SIGTERM, when it did not end so.
    bool closeAsUser(ScreenWatch &watch, xcb_window_t window)
    {
        int status = 0;
        const bool asked = watch.askToClose(window);
        if (asked && wait(30'000'000'000LL, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return true;
        std::fprintf(stderr, "bench_startup: %s was not closed normally by its window's close request (%s)\n",
            _program.c_str(),
            !asked          ? "the window takes none"
                : running() ? "it did not end within 30 s"
                            : "it did not end with status 0");
        if (running())
            end();
        return false;
    }

private:
    std::string _program;
};

class Runner
{
public:
    explicit Runner(const Xvfb &x)
        : _display(x.display())
        , _watch(x.display())
    { }

    // Starts `program` in `home`, waits for its first frame (and for its own report when it makes
    // one), then ends it.
    Start measure(const std::string &program, const Home &home, bool reports)
    {
        _watch.begin();
        Child child(program, home, _display);
        _watch.setPid(child.pid());
        const Start start = firstFrame(child, reports);
        if (!child.end())
            ++_uncleanEnds;
        return start;
    }

    // Starts the program in `home` and ends it once its start-up has finished: the worker is ready
    // and the first start's random names are in. The files are read again only when the program has
    // changed something in its data folders.
    void setUp(const std::string &program, const Home &home)
    {
        struct Descriptor
        {
            int fd;
            ~Descriptor() { close(fd); }
        } const changes {inotify_init1(IN_CLOEXEC | IN_NONBLOCK)};
        if (changes.fd < 0)
            fail("inotify");
        _watch.begin();
        Child child(program, home, _display);
        _watch.setPid(child.pid());
        const auto finished = [&] {
            // Watched before they are read, so that no change after the read goes unseen.
            for (const fs::path &dir : {home.data().parent_path(), home.data(), home.data() / "log"})
                inotify_add_watch(
                    changes.fd, dir.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
            std::string settings, logs;
            slurp(home.data() / "settings.json", settings);
            std::error_code error;
            for (const auto &file : fs::directory_iterator(home.data() / "log", error))
                slurp(file.path(), logs);
            return settings.find("\"init_random_name\"") != std::string::npos
                && logs.find("异步任务已就绪") != std::string::npos;
        };
        while (!finished()) {
            pollfd fds[2] {{changes.fd, POLLIN, 0}, {child.output(), POLLIN, 0}};
            const int left
                = child.remainingMs("end of its first start (settings holding \"init_random_name\" and "
                                    "the log line \"异步任务已就绪\")");
            if (poll(fds, 2, left) < 0 && errno != EINTR)
                fail("poll");
            char buffer[4096];
            while (::read(changes.fd, buffer, sizeof buffer) > 0) { }
            if ((fds[1].revents & (POLLIN | POLLHUP)) && !child.readOutput())
                fail(program + " ended during its first start:\n" + child.tail());
        }
        // The picture is kept once the home page has stayed on screen a moment; a build that keeps none
        // (main before it) is given 5 s.
        const long long from = monotonicNanos();
        while (!fs::exists(home.picture()) && monotonicNanos() - from < 5'000'000'000LL) {
            pollfd fd {child.output(), POLLIN, 0};
            if (poll(&fd, 1, 50) > 0 && !child.readOutput())
                fail(program + " ended during its first start:\n" + child.tail());
        }
        child.end();
        std::error_code error;
        _pictureSize = fs::exists(home.picture()) ? fs::file_size(home.picture(), error) : 0;
    }

    // The size of the picture the set-up start kept (0: none).
    uintmax_t pictureSize() const { return _pictureSize; }

    // Starts a program in `home` once, to its first frame, so that what it keeps from a start is
    // there, and closes it as a user would, so that it keeps what it keeps on closing.
    void startOnce(const std::string &program, const Home &home)
    {
        _watch.begin();
        Child child(program, home, _display);
        _watch.setPid(child.pid());
        firstFrame(child, false);
        child.closeAsUser(_watch, _watch.seen().window);
    }

    int uncleanEnds() const { return _uncleanEnds; }

    // The window rests once it has painted nothing for this long after its first frame; one that keeps
    // painting is taken as it shows this long after its first frame.
    static constexpr long long quietNs = 300'000'000;
    static constexpr long long restLimitNs = 5'000'000'000;

private:
    Start firstFrame(Child &child, bool reports)
    {
        Start start;
        bool reported = false;
        bool painted = false;
        bool rested = false;
        while (!painted || (reports && !reported) || !rested) {
            pollfd fds[2] {{_watch.fd(), POLLIN, 0}, {child.output(), POLLIN, 0}};
            int left = child.remainingMs(!painted ? "first frame"
                    : !rested                     ? "rest"
                                                  : "report of its first frame");
            if (painted && !rested)
                left = std::min(left, 20);
            if (poll(fds, 2, left) < 0 && errno != EINTR)
                fail("poll");
            _watch.read(monotonicNanos());
            const ScreenWatch::Seen &seen = _watch.seen();
            if (painted && !rested && _watch.rest(monotonicNanos(), quietNs, restLimitNs)) {
                rested = true;
                start.completeMs = double(*seen.completeAt - child.startedAt()) / 1e6;
                for (size_t frame = 1; frame < seen.frames.size(); ++frame)
                    start.laterFrames += seen.frames[frame].second != seen.frames[frame - 1].second ? 1 : 0;
            }
            if (!painted && seen.shownAt) {
                painted = true;
                if (seen.pictureShownAt)
                    start.pictureMs = double(*seen.pictureShownAt - child.startedAt()) / 1e6;
                start.cpuMs = seen.cpuMs;
                start.libraries = double(seen.libraries);
                start.paintMs = double(*seen.paintedAt - child.startedAt()) / 1e6;
                start.frameMs = double(*seen.shownAt - child.startedAt()) / 1e6;
                start.blankMs = double(*seen.shownAt - *seen.mappedAt) / 1e6;
                start.width = seen.width;
                start.height = seen.height;
                start.readBacks = seen.readBacks;
                start.readBackMs = double(seen.readBackNs) / 1e6;
            }
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                if (!child.readOutput())
                    fail(child.program() + " ended before its first frame:\n" + child.tail());
                const std::string &output = child.said();
                long long frameAt = 0, cpu = 0;
                const size_t at = output.find("corvane-first-frame ");
                if (!reported && at != std::string::npos && output.find('\n', at) != std::string::npos
                    && std::sscanf(output.c_str() + at, "corvane-first-frame monotonic_ns=%lld cpu_ns=%lld",
                           &frameAt, &cpu)
                        == 2) {
                    start.reportMs = double(frameAt - child.startedAt()) / 1e6;
                    reported = true;
                }
            }
        }
        return start;
    }

    static void slurp(const fs::path &path, std::string &into)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        into += text.str();
    }

    std::string _display;
    int _uncleanEnds = 0;
    uintmax_t _pictureSize = 0;
    ScreenWatch _watch;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The field's values, those that were not measured (NaN) left out.
std::vector<double> column(const std::vector<Start> &starts, double Start::*field)
{
    std::vector<double> values;
    for (const Start &start : starts)
        if (!std::isnan(start.*field))
            values.push_back(start.*field);
    return values;
}

void print(const char *name, const std::vector<Start> &starts)
{
    if (starts.empty())
        return;
    std::printf("%-34s", name);
    for (double Start::*field : {&Start::pictureMs, &Start::paintMs, &Start::frameMs, &Start::completeMs,
             &Start::blankMs, &Start::cpuMs, &Start::reportMs}) {
        const std::vector<double> values = column(starts, field);
        if (values.empty()) {
            std::printf(" %23s", "-");
            continue;
        }
        std::printf(" %7.1f (%6.1f-%6.1f)", median(values), *std::min_element(values.begin(), values.end()),
            *std::max_element(values.begin(), values.end()));
        if (values.size() != starts.size())
            std::printf("[%zu of %zu]", values.size(), starts.size());
    }
    std::printf(" %5.0f", median(column(starts, &Start::libraries)));
    std::map<std::pair<int, int>, int> sizes;
    for (const Start &start : starts)
        ++sizes[{start.width, start.height}];
    for (const auto &[size, count] : sizes)
        std::printf("  %dx%d%s", size.first, size.second,
            sizes.size() > 1 ? ("×" + std::to_string(count)).c_str() : "");
    std::printf("\n");
}

// How often each start read its window back to find the frame, and the time that took.
void printReadBacks(const char *name, const std::vector<Start> &starts)
{
    if (starts.empty())
        return;
    double count = 0, ms = 0;
    for (const Start &start : starts) {
        count += start.readBacks;
        ms += start.readBackMs;
    }
    const std::vector<double> counts = column(starts, &Start::readBacks);
    std::printf(
        "%-34s %4.0f in %zu starts (%.0f-%.0f per start), %7.2f ms in all (median %.2f ms per start)\n", name,
        count, starts.size(), *std::min_element(counts.begin(), counts.end()),
        *std::max_element(counts.begin(), counts.end()), ms, median(column(starts, &Start::readBackMs)));
}

double ratio(const std::vector<Start> &ours, const std::vector<Start> &theirs, double Start::*field)
{
    return median(column(ours, field)) / median(column(theirs, field));
}

// The median of the ratios within each pair of starts, ours and theirs of the same run side by side:
// less swayed by a load that changes during the run than the ratio of the medians.
double pairedRatio(const std::vector<Start> &ours, const std::vector<Start> &theirs, double Start::*field)
{
    std::vector<double> ratios;
    for (size_t run = 0; run < std::min(ours.size(), theirs.size()); ++run)
        ratios.push_back(ours[run].*field / theirs[run].*field);
    return median(ratios);
}

} // namespace

int main(int argc, char **argv)
try {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    const std::string app
        = argc > 2 ? fs::absolute(argv[2]).string() : (here / CORVANE_APP_PATH).lexically_normal().string();
    const std::string baseline = (here / STARTUP_BASELINE_PATH).lexically_normal().string();
    // The peer, a distraction-free writer, when installed.
    const std::string peer = "/usr/bin/focuswriter";
    const bool withPeer = access(peer.c_str(), X_OK) == 0;
    std::signal(SIGPIPE, SIG_IGN);

    const double loadBefore = loadAverage();
    Xvfb x;
    // Declared before the runner, so that each is removed after the programs in it have ended.
    const Home daily, minimalDaily, peerDaily;
    Runner runner(x);
    runner.setUp(app, daily);
    runner.startOnce(baseline, minimalDaily);
    if (withPeer)
        runner.startOnce(peer, peerDaily);

    std::vector<Start> later, first, minimal, peerLater, peerFirst;
    for (int run = 0; run < runs; ++run) {
        later.push_back(runner.measure(app, daily, true));
        minimal.push_back(runner.measure(baseline, minimalDaily, true));
        if (withPeer)
            peerLater.push_back(runner.measure(peer, peerDaily, false));
        {
            const Home fresh;
            first.push_back(runner.measure(app, fresh, true));
        }
        if (withPeer) {
            const Home fresh;
            peerFirst.push_back(runner.measure(peer, fresh, false));
        }
    }

    std::printf(
        "start-up: %d starts of each kind on Xvfb %s (1280x1024x24), interleaved; load average %.1f before, "
        "%.1f after\n",
        runs, x.display().c_str(), loadBefore, loadAverage());
    std::printf("  program  %s (%s)\n  baseline %s\n  peer     %s\n", app.c_str(),
        argc > 2 ? "another build, given on the command line; this tree is " CORVANE_BUILD_KIND
                 : "this tree's build: " CORVANE_BUILD_KIND,
        baseline.c_str(), withPeer ? peer.c_str() : "FocusWriter not installed");
    std::printf(
        "first paint: the first rectangle the X server draws into a window the process mapped; first frame: "
        "the first paint after which that window is not of one colour\n");
    std::printf(
        "picture: ours' window showing the home page as its last start kept it, before Qt starts (none on a "
        "first start: nothing kept); first paint and first frame: the program's own window\n");
    std::printf(
        "complete page: the first frame that shows what the window shows once it rests (%lld ms without a "
        "paint, or %lld ms after the first frame); each batch of paints until then is read back\n",
        Runner::quietNs / 1'000'000, Runner::restLimitNs / 1'000'000);
    std::printf(
        "medians in ms (min-max)              exec -> picture     exec -> first paint     exec -> first "
        "frame   exec -> complete page   mapped -> first frame  "
        "   CPU by first frame  own report (in process)  libraries  window\n");
    print("corvane, later start", later);
    print("corvane, first start (new home)", first);
    print("minimal Qt (tree + plain text)", minimal);
    print("FocusWriter, later start", peerLater);
    print("FocusWriter, first start (new home)", peerFirst);
    std::printf("read-backs of the window until its first frame (rows and columns of single pixels)\n");
    printReadBacks("corvane, later start", later);
    printReadBacks("corvane, first start (new home)", first);
    printReadBacks("minimal Qt (tree + plain text)", minimal);
    printReadBacks("FocusWriter, later start", peerLater);
    printReadBacks("FocusWriter, first start (new home)", peerFirst);
    std::printf(
        "frames after the first that changed the window before it rested (a first frame that was not the "
        "complete page), in all\n");
    for (const auto &[name, starts] :
        std::initializer_list<std::pair<const char *, const std::vector<Start> *>> {
            {"corvane, later start", &later}, {"corvane, first start (new home)", &first},
            {"minimal Qt (tree + plain text)", &minimal}, {"FocusWriter, later start", &peerLater},
            {"FocusWriter, first start (new home)", &peerFirst}}) {
        if (starts->empty())
            continue;
        const std::vector<double> changes = column(*starts, &Start::laterFrames);
        size_t incomplete = 0;
        for (const Start &start : *starts)
            incomplete += start.completeMs > start.frameMs ? 1 : 0;
        std::printf("%-34s %4.0f changes; first frame not the complete page in %zu of %zu starts\n", name,
            std::accumulate(changes.begin(), changes.end(), 0.0), incomplete, starts->size());
    }
    std::printf("starts that did not end cleanly on SIGTERM: %d\n", runner.uncleanEnds());
    std::printf("picture kept by ours' set-up start for its later starts: %s\n",
        runner.pictureSize() ? (std::to_string(runner.pictureSize()) + " bytes").c_str() : "none");
    const bool pictured = !column(later, &Start::pictureMs).empty();
    std::printf(
        "later start / minimal Qt: exec -> complete page %.1f / %.1f ms = %.2f; first frame %.2f, CPU %.2f\n",
        median(column(later, &Start::completeMs)), median(column(minimal, &Start::completeMs)),
        ratio(later, minimal, &Start::completeMs), ratio(later, minimal, &Start::frameMs),
        ratio(later, minimal, &Start::cpuMs));
    std::printf("first start / minimal Qt: exec -> complete page %.1f / %.1f ms = %.2f\n",
        median(column(first, &Start::completeMs)), median(column(minimal, &Start::completeMs)),
        ratio(first, minimal, &Start::completeMs));
    if (pictured)
        std::printf("later start's picture / minimal Qt's first frame: %.2f\n",
            median(column(later, &Start::pictureMs)) / median(column(minimal, &Start::frameMs)));
    else
        std::printf("later start: no picture was shown (none kept, or a build without it)\n");
    if (withPeer) {
        std::printf("later start / FocusWriter's later start: exec -> complete page %.1f / %.1f ms = %.2f\n",
            median(column(later, &Start::completeMs)), median(column(peerLater, &Start::completeMs)),
            ratio(later, peerLater, &Start::completeMs));
        std::printf("later start / FocusWriter's later start: exec -> first frame %.2f, CPU %.2f (goal 0.50: "
                    "%.1f ms)\n",
            ratio(later, peerLater, &Start::frameMs), ratio(later, peerLater, &Start::cpuMs),
            median(column(peerLater, &Start::frameMs)) / 2);
        if (pictured)
            std::printf("later start's picture / FocusWriter's later start's first frame: %.2f\n",
                median(column(later, &Start::pictureMs)) / median(column(peerLater, &Start::frameMs)));
        std::printf(
            "first start / FocusWriter's first start: exec -> first frame %.2f (goal 0.50: %.1f ms)\n",
            ratio(first, peerFirst, &Start::frameMs), median(column(peerFirst, &Start::frameMs)) / 2);
        std::printf(
            "paired (median of the ratios within each run's pair): later start %.2f, first start %.2f "
            "(exec -> first frame)\n",
            pairedRatio(later, peerLater, &Start::frameMs), pairedRatio(first, peerFirst, &Start::frameMs));
        std::printf("minimal Qt / FocusWriter's later start: exec -> first frame %.2f\n",
            ratio(minimal, peerLater, &Start::frameMs));
    }
    return 0;
} catch (const std::exception &error) {
    std::fprintf(stderr, "bench_startup: %s\n", error.what());
    return 1;
}
