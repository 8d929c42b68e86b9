// A key typed into the writing page of the program's own window, beside a plain Qt editor (and FocusWriter,
// when it is installed) typed into the same way in the same run, all measured from the X server's side.
//
// The benchmark starts its own Xvfb (3960x900x24) and the programs on it, side by side in windows of
// 1280x800: ours, this benchmark started again as a child process ("--page"), which starts the program as
// an author starts it (its window with the side panel, footer, plug-in panel, sync indicator, the caret
// plug-in and its services) in a fresh home, writes a book with a chapter at the content limit less the
// keys typed into its stores and opens it as the shelf opens a book; the baseline ("--plain"), a
// QPlainTextEdit beside a QTreeView in a window of the same size with the same text; and FocusWriter
// (/usr/bin/focuswriter, when it is installed; otherwise ours alone), in a fresh home so that its settings
// are its defaults, opened on a plain UTF-8 text file with the same text and taken as showing it once it has
// drawn its desk over its loading screen. Both are asked for the caret at the text's end by Ctrl+End.
//
// A key is sent by XTest to the focused window of one program and timed from just before the send to the
// first damage the X server reports on that program's window after it (a damage object on each window,
// made before the first key). Before each key both windows have drawn nothing for a quiet interval, so a
// paint that came without a key (the caret's blink, a late repaint) is never taken for the key's; the
// blink is restarted by each key and comes half a blink period after it, far behind a key's repaint. The
// first damage may lie anywhere in the window (a status line, a count), so each key is also timed to the
// first damage on the caret's line: the rows of the rectangle the caret's blink damages twice before
// each block of keys (found the same way in both programs), widened by their height each way. The
// key is a Chinese character through a spare keycode remapped to its keysym (the letter 'a' where the
// remap is refused), with Enter after every hundred keys as bench_editor types, in alternating blocks of
// fifty between the programs so that both meet the same load. Afterwards the programs' texts are checked
// for every key typed: ours reports its chapter, FocusWriter saves its file (Ctrl+S).
//
//   bench_editor_window [keys=N] [shot=FILE.ppm] [peer=PROGRAM] [paints=FILE]
//     N keys into each (default 1,000); the screen saved as FILE.ppm just before the first timed key;
//     another FocusWriter than /usr/bin/focuswriter (one that is not there: ours alone); the widgets
//     our window painted with the keys tallied into FILE and printed (the frame a key is seen in, and
//     the frames after it), at the cost of an event filter on every event
#include "bench/bench_wait.h"
#include "bench/bench_writing_page.h"
#include "bench/bench_xserver.h"
#include "desktop/assembly/app_assembly.h"
#include "desktop/launcher/program_start.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_display_view_vm.h"
#include "desktop/page/home/write/vm/write_page_vm.h"
#include "desktop/page/home/write/write_page.h"
#include "desktop/platform/single_instance.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/editor/input_area_core.h"
#include "module/write/session/writer_model.h"
#include "module/write/write_setting.h"
#include "tool/app/first_frame_gate.h"
#include "tool/route/routes.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"
#include "util/allocator_settings.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/editor_editable_text.h"

#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QStandardItemModel>
#include <QString>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <source_location>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

namespace fs = std::filesystem;

constexpr int kBlock = 50;
constexpr int kParagraph = 100;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kGap = 40;
const char *const kScreen = "3960x900x24";
// The width of the baseline's chapter list.
constexpr int kPlainTree = 240;
constexpr long long kQuietNs = 50'000'000;
// A key that has not repainted its window by then stops the run: a lost repaint is a fault, not a slow
// key.
constexpr long long kRepaintBoundNs = 5'000'000'000LL;
// A caret that has not blinked by then (every half period, 1 s by default) stops the run: without its
// line, the keys could not be timed to it.
constexpr long long kBlinkBoundNs = 10'000'000'000LL;
constexpr uint32_t kZiKeysym = 0x1000000 | 0x5b57; // 字
constexpr char32_t kZi = 0x5b57;
constexpr uint32_t kReturnKeysym = 0xff0d;
constexpr uint32_t kControlKeysym = 0xffe3;
constexpr uint32_t kEndKeysym = 0xff57;
constexpr uint32_t kLetterAKeysym = 0x61;
constexpr uint32_t kLetterSKeysym = 0x73;

// The chapter both programs open: at the content limit less the keys typed (and a block to warm up), so
// that every key applies.
QString chapterFor(int keys)
{
    return benchEditorChapter(InputAreaCore::kContentLimit)
        .left(InputAreaCore::kContentLimit - keys - kBlock - 100);
}

// ---- ours, in the child process ----

// The writing page of the program as it runs, in its window.
WritePage *shownWritePage()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *page = qobject_cast<WritePage *>(widget); page && page->isVisible())
            return page;
    }
    return nullptr;
}

QWidget *programWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->inherits("WindowContainer"))
            return top;
    }
    return nullptr;
}

// Polls `ready` on the event loop; ends the benchmark naming `what` after two minutes.
QCoro::Task<> pollFor(std::function<bool()> ready, const char *what)
{
    QElapsedTimer spent;
    spent.start();
    while (!ready()) {
        if (spent.elapsed() > 120'000)
            benchGiveUp(what, "not seen within 120 s", std::source_location::current());
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
}

// The program started as an author starts it, in this process (its window, its side panel, footer,
// plug-ins and services); a book with the chapter written into its stores, opened from the shelf's
// route as a click on the book opens it, the caret at the text's end. Says "ready window=" with the
// program's window.
QCoro::Task<> openInTheProgram(QString text)
{
    co_await pollFor(
        [] { return programWindow() != nullptr && !FirstFrameGate::held(); }, "the program's window");
    // The guide and the long chapter's warning, answered once by an author, stay away.
    co_await kv().setBool(WritePageVm::guideKey, true);
    co_await WriteSetting::warnContentTooMany(false);
    auto creating = bookManager().create(QStringLiteral("长夜"), FileValue {}, QStringLiteral("简介"));
    const DocumentSpecialClient book = co_await std::move(creating);
    ChapterManager chapters;
    auto writing = chapters.createNewChapter(book.id, 0, QStringLiteral("第一章"), text, false, text.size());
    const DocumentSpecialClient chapter = co_await std::move(writing);
    WriteChapterParam param;
    param.bookId = book.id;
    param.chapterId = chapter.id;
    param.displayMode = DisplayMode::tab;
    param.volumeId = 0;
    detachLogged(Routes::routeTo(BookshelfDisplayViewVm::writePageRoute, QVariant::fromValue(param)),
        QStringLiteral("bench.writePage"));
    co_await pollFor(
        [&text, id = chapter.id] {
            WritePage *page = shownWritePage();
            return page && page->editController()->getSessionById(int(id)) != nullptr
                && page->editController()->getSourceContent() == text;
        },
        "the writing page showing the chapter");
    WritePage *page = shownWritePage();
    EditController *controller = page->editController();
    EditorEditableText *field = nullptr;
    for (EditorEditableText *candidate : page->findChildren<EditorEditableText *>()) {
        if (candidate->state() == controller->magicController())
            field = candidate;
    }
    if (!field)
        benchGiveUp("the chapter's editor", "not found", std::source_location::current());
    controller->setSelection(int(text.size()), int(text.size()));
    field->setFocus();
    controller->visibleCaretOnScreen();
    co_await QCoro::sleepFor(std::chrono::milliseconds(200));
    std::printf("ready window=%llu\n", static_cast<unsigned long long>(programWindow()->winId()));
    std::fflush(stdout);
}

// What each key's frame paints in the program's window: the widgets painted between a key and the end
// of the first frame after it (the frame the key is seen in), and those painted in the frames after that,
// before the next key. Frames are the window's update requests; a key is counted once however far it is
// passed up the widgets.
class PaintTally : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
            if (const ulong stamp = static_cast<QKeyEvent *>(event)->timestamp();
                stamp != _keyStamp || !_keys) {
                _keyStamp = stamp;
                ++_keys;
                _frame = 0;
                _painted.clear();
            }
            break;
        case QEvent::UpdateRequest:
            if (widget->isWindow() && _keys)
                ++_frame;
            break;
        case QEvent::Paint:
            if (_keys && _painted.insert({_frame <= 1, nameOf(widget)}).second)
                ++(_frame <= 1 ? _inKeyFrame : _later)[nameOf(widget)];
            break;
        default:
            break;
        }
        return false;
    }

    // The tally, a widget a line: "key <keys> <name>" for the key's frame, "later <keys> <name>" after it.
    void write(const std::string &path) const
    {
        std::ofstream out(path);
        out << "keys " << _keys << '\n';
        for (const auto &[name, keys] : _inKeyFrame)
            out << "key " << keys << ' ' << name << '\n';
        for (const auto &[name, keys] : _later)
            out << "later " << keys << ' ' << name << '\n';
    }

private:
    static std::string nameOf(const QWidget *widget)
    {
        std::string name = widget->metaObject()->className();
        if (!widget->objectName().isEmpty())
            name += "#" + widget->objectName().toStdString();
        return name;
    }

    ulong _keyStamp = 0;
    long long _keys = 0;
    int _frame = 0;
    std::set<std::pair<bool, std::string>> _painted;
    std::map<std::string, long long> _inKeyFrame;
    std::map<std::string, long long> _later;
};

// What a child's text holds, for the benchmark to check every key against.
void sayCounts(const QString &typed)
{
    std::printf("text length=%lld zi=%lld lines=%lld\n", static_cast<long long>(typed.size()),
        static_cast<long long>(typed.count(QChar(char16_t(kZi)))),
        static_cast<long long>(typed.count(QLatin1Char('\n'))));
    std::fflush(stdout);
}

// Saves what was typed and says how much of it there is.
QCoro::Task<> finishInTheProgram(const PaintTally *tally, std::string paints)
{
    WritePage *page = shownWritePage();
    if (!page)
        benchGiveUp("the writing page", "gone before the keys were counted", std::source_location::current());
    co_await page->vm()->writerModel()->saveAll();
    sayCounts(page->editController()->getSourceContent());
    if (tally)
        tally->write(paints);
    // Not quit(): the window would be asked to close, and it asks the author first.
    QCoreApplication::exit(0);
}

// Quits the application once the benchmark writes a line (or closes the pipe).
void onFinishLine(QObject *context, std::function<void()> finish)
{
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, context);
    QObject::connect(input, &QSocketNotifier::activated, context, [input, finish] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) >= 0) {
            input->setEnabled(false);
            finish();
        }
    });
}

int runPage(int argc, char **argv, int keys, const std::string &paints)
{
    // As the program sets it at its start.
    AllocatorSettings::apply();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("墨岚创作"));
    SingleInstance single;
    if (!single.listen())
        benchGiveUp(
            "the program's single-instance channel", "not listened to", std::source_location::current());
    const QString text = chapterFor(keys);
    QTimer::singleShot(0, &app, [&] {
        detachLogged(ProgramStart::run({}, &single), QStringLiteral("bench.programStart"));
        detachLogged(openInTheProgram(text), QStringLiteral("bench.open"));
    });
    std::optional<PaintTally> tally;
    if (!paints.empty()) {
        tally.emplace();
        app.installEventFilter(&*tally);
    }
    onFinishLine(&app, [&tally, &paints] {
        detachLogged(finishInTheProgram(tally ? &*tally : nullptr, paints), QStringLiteral("bench.finish"));
    });
    const int code = QApplication::exec();
    if (tally)
        app.removeEventFilter(&*tally);
    AppAssembly::shutdown();
    return code;
}

// The baseline: a plain Qt editor, a QPlainTextEdit as large as the program's writing area beside a
// QTreeView of the book's chapters, in a window the size of ours, holding the same text with the caret
// at its end. Says "ready window=" and, once told, the text's counts.
int runPlain(int argc, char **argv, int keys)
{
    QApplication app(argc, argv);
    const QString text = chapterFor(keys);
    QWidget window;
    window.setWindowTitle(QStringLiteral("QPlainTextEdit"));
    window.resize(kWidth, kHeight);
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *tree = new QTreeView(&window);
    auto *chapters = new QStandardItemModel(tree);
    chapters->appendRow(new QStandardItem(QStringLiteral("第一章")));
    tree->setModel(chapters);
    tree->setHeaderHidden(true);
    tree->setFixedWidth(kPlainTree);
    auto *edit = new QPlainTextEdit(&window);
    QFont font = edit->font();
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    font.setPixelSize(18);
    edit->setFont(font);
    layout->addWidget(tree);
    layout->addWidget(edit, 1);
    edit->setPlainText(text);
    edit->moveCursor(QTextCursor::End);
    window.show();
    edit->setFocus();
    QTimer::singleShot(200, &window, [&window] {
        std::printf("ready window=%llu\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
    });
    onFinishLine(&app, [edit] {
        sayCounts(edit->toPlainText());
        QCoreApplication::quit();
    });
    return QApplication::exec();
}

// ---- the benchmark's side ----

struct Counts
{
    long long zi = 0;
    long long lines = 0;
};

Counts countsOf(const std::u32string &text)
{
    return {std::count(text.begin(), text.end(), kZi), std::count(text.begin(), text.end(), U'\n')};
}

Counts countsOf(const QString &text)
{
    return {text.count(QChar(char16_t(kZi))), text.count(QLatin1Char('\n'))};
}

// A started program (GroupProcess) with its stdin and stdout on pipes and its stderr in a file of its
// home; asked to end by SIGTERM when it is dropped.
class Program : public GroupProcess
{
public:
    Program(const std::string &name, std::vector<std::string> args, const BenchHome &home,
        const std::string &display)
        : GroupProcess(std::move(args), home.environment(display, {"QT_QPA_PLATFORM=xcb"}),
            {.piped = 1, .other = (home.root() / "stderr.log").string(), .input = true})
        , _name(name)
        , _log(home.root() / "stderr.log")
    { }
    ~Program()
    {
        if (running()) {
            kill(-pid(), SIGTERM);
            int status = 0;
            wait(10'000'000'000LL, status);
        }
    }

    const std::string &name() const { return _name; }

    // The first whole line of its output that starts with `prefix`, if any.
    std::optional<std::string> line(const std::string &prefix) const
    {
        const size_t at = said().find(prefix);
        if (at == std::string::npos)
            return std::nullopt;
        const size_t end = said().find('\n', at);
        if (end == std::string::npos)
            return std::nullopt;
        return said().substr(at, end - at);
    }
    void tell(const std::string &text)
    {
        if (::write(input(), text.data(), text.size()) < 0)
            fail(_name + " does not listen");
    }
    // Waits for the program to end by itself; false after `limitNs` or when it failed.
    bool waitForEnd(long long limitNs)
    {
        int status = 0;
        if (!wait(limitNs, status))
            return false;
        while (readOutput()) { }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // The end of its stderr.
    std::string tail() const
    {
        std::ifstream in(_log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
    }

private:
    std::string _name;
    fs::path _log;
};

// The benchmark's connection to the X server: the keyboard's keycodes, XTest's fake keys, the programs'
// windows (found by the root's map events and _NET_WM_PID) and a damage object on each of them.
class Desk
{
public:
    explicit Desk(const std::string &display)
    {
        _connection = connectWith(display, {{&xcb_damage_id, "DAMAGE"}, {&xcb_test_id, "XTEST"}});
        _damageEvent = damageNotifyEvent(_connection);
        _screen = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(_connection, _screen->root, XCB_CW_EVENT_MASK, &mask);
        // The pointer stays off both windows.
        xcb_warp_pointer(_connection, XCB_WINDOW_NONE, _screen->root, 0, 0, 0, 0,
            int16_t(_screen->width_in_pixels - 1), int16_t(_screen->height_in_pixels - 1));
        _pidAtom = atom("_NET_WM_PID");
        _nameAtom = atom("_NET_WM_NAME");
        readKeyboard();
        xcb_flush(_connection);
    }
    ~Desk() { xcb_disconnect(_connection); }
    Desk(const Desk &) = delete;
    Desk &operator=(const Desk &) = delete;

    int fd() const { return xcb_get_file_descriptor(_connection); }

    // Maps a keycode the keyboard does not use to the keysym of 字; false when the server refuses it or
    // no keycode is spare.
    bool remapChinese()
    {
        std::optional<xcb_keycode_t> spare;
        for (int code = _minKeycode; code <= _maxKeycode && !spare; ++code) {
            const auto first = _keysyms.begin() + (code - _minKeycode) * _perKeycode;
            if (std::all_of(first, first + _perKeycode, [](xcb_keysym_t sym) { return sym == 0; }))
                spare = xcb_keycode_t(code);
        }
        if (!spare)
            return false;
        std::vector<xcb_keysym_t> syms(size_t(_perKeycode), 0);
        syms[0] = kZiKeysym;
        if (_perKeycode > 1)
            syms[1] = kZiKeysym;
        xcb_generic_error_t *error = xcb_request_check(_connection,
            xcb_change_keyboard_mapping_checked(_connection, 1, *spare, _perKeycode, syms.data()));
        free(error);
        readKeyboard();
        return !error && keycodeOf(kZiKeysym) == *spare;
    }

    xcb_keycode_t keycodeOf(uint32_t keysym) const
    {
        for (size_t i = 0; i < _keysyms.size(); ++i) {
            if (_keysyms[i] == keysym)
                return xcb_keycode_t(_minKeycode + int(i) / _perKeycode);
        }
        fail("no keycode for keysym " + std::to_string(keysym));
    }

    // Reads the events that have arrived, as seen at `now`: windows mapped and where they are, and the
    // damage reported.
    void read(long long now)
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(_connection)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                _mapped.push_back(map->window);
            } else if (type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY) {
                const xcb_window_t window = type == XCB_UNMAP_NOTIFY
                    ? reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window
                    : reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window;
                _mapped.erase(std::remove(_mapped.begin(), _mapped.end(), window), _mapped.end());
            } else if (type == _damageEvent) {
                const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                _damagedAt[damage->drawable] = now;
                ++_damages[damage->drawable];
                _log[damage->drawable].push_back({now, damage->area});
            }
            free(event);
        }
        if (xcb_connection_has_error(_connection))
            fail("the X connection broke");
        xcb_flush(_connection);
    }

    // Waits for events up to `ms` (or for the program's output, when given) and reads them; true when
    // the program's output is readable.
    bool wait(int ms, int output = -1)
    {
        pollfd fds[2] {{fd(), POLLIN, 0}, {output, POLLIN, 0}};
        if (poll(fds, 2, std::max(ms, 0)) < 0 && errno != EINTR)
            fail("poll");
        read(monotonicNanos());
        return output >= 0 && (fds[1].revents & (POLLIN | POLLHUP));
    }

    // The largest mapped window of the process, if it has one.
    std::optional<xcb_window_t> windowOf(pid_t pid)
    {
        std::optional<xcb_window_t> found;
        int area = 0;
        for (const xcb_window_t window : std::vector<xcb_window_t>(_mapped)) {
            if (pidOf(window) != pid)
                continue;
            const auto [width, height] = sizeOf(window);
            if (width * height > area) {
                area = width * height;
                found = window;
            }
        }
        return found;
    }

    // The window's title (_NET_WM_NAME), as UTF-8.
    std::string titleOf(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(_connection,
            xcb_get_property(_connection, 0, window, _nameAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        std::string title;
        if (reply && reply->format == 8)
            title.assign(static_cast<const char *>(xcb_get_property_value(reply)),
                size_t(xcb_get_property_value_length(reply)));
        free(reply);
        return title;
    }

    // The colour of one pixel of the window.
    uint32_t pixelOf(xcb_window_t window, int x, int y)
    {
        xcb_get_image_reply_t *image = xcb_get_image_reply(_connection,
            xcb_get_image(_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x), int16_t(y), 1, 1, ~0u),
            nullptr);
        uint32_t pixel = 0;
        if (image && xcb_get_image_data_length(image) >= 4)
            std::memcpy(&pixel, xcb_get_image_data(image), 4);
        free(image);
        return pixel & 0xffffff;
    }

    std::pair<int, int> sizeOf(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *geometry
            = xcb_get_geometry_reply(_connection, xcb_get_geometry(_connection, window), nullptr);
        const std::pair<int, int> size
            = geometry ? std::pair {int(geometry->width), int(geometry->height)} : std::pair {0, 0};
        free(geometry);
        return size;
    }

    // Moves and sizes a top-level window, as a window manager would.
    void place(xcb_window_t window, int x, int y)
    {
        const uint32_t values[] {uint32_t(x), uint32_t(y), uint32_t(kWidth), uint32_t(kHeight)};
        xcb_configure_window(_connection, window,
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
            values);
        xcb_flush(_connection);
    }

    // A damage object on the window: its notifies count as that window's paints from now on.
    void watch(xcb_window_t window)
    {
        xcb_damage_create(
            _connection, xcb_generate_id(_connection), window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(_connection);
    }

    xcb_window_t focused()
    {
        xcb_get_input_focus_reply_t *reply
            = xcb_get_input_focus_reply(_connection, xcb_get_input_focus(_connection), nullptr);
        const xcb_window_t window = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
        free(reply);
        return window;
    }

    void focus(xcb_window_t window)
    {
        xcb_set_input_focus(_connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        xcb_flush(_connection);
    }

    void press(xcb_keycode_t code) { fake(XCB_KEY_PRESS, code); }
    void release(xcb_keycode_t code) { fake(XCB_KEY_RELEASE, code); }

    // The last time the window was damaged, and how often it was.
    long long damagedAt(xcb_window_t window) const
    {
        const auto found = _damagedAt.find(window);
        return found == _damagedAt.end() ? 0 : found->second;
    }
    long long damages(xcb_window_t window) const
    {
        const auto found = _damages.find(window);
        return found == _damages.end() ? 0 : found->second;
    }
    // Every damage reported on the window, in order: when it was read and its rectangle in the window.
    struct Damage
    {
        long long at = 0;
        xcb_rectangle_t area {};
    };
    const std::vector<Damage> &damageLog(xcb_window_t window) { return _log[window]; }
    // Waits until none of the windows has been damaged for `quietNs`; fails after `limitNs`.
    void settle(const std::vector<xcb_window_t> &windows, long long quietNs, long long limitNs,
        const std::string &what)
    {
        const long long from = monotonicNanos();
        for (;;) {
            const long long now = monotonicNanos();
            long long last = 0;
            for (const xcb_window_t window : windows)
                last = std::max(last, damagedAt(window));
            const long long left = last + quietNs - now;
            if (left <= 0)
                return;
            if (now - from > limitNs)
                fail(what + " did not stop drawing within " + std::to_string(limitNs / 1'000'000'000) + " s");
            wait(int(left / 1'000'000) + 1);
        }
    }

    // The screen as a binary PPM.
    void saveScreen(const std::string &path)
    {
        const int width = _screen->width_in_pixels, height = _screen->height_in_pixels;
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << width << ' ' << height << "\n255\n";
        for (int y = 0; y < height; ++y) {
            xcb_get_image_reply_t *image = xcb_get_image_reply(_connection,
                xcb_get_image(_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, _screen->root, 0, int16_t(y),
                    uint16_t(width), 1, ~0u),
                nullptr);
            if (!image)
                fail("the screen could not be read");
            const auto *pixels = reinterpret_cast<const uint32_t *>(xcb_get_image_data(image));
            for (int x = 0; x < width; ++x) {
                const char rgb[] {char(pixels[x] >> 16), char(pixels[x] >> 8), char(pixels[x])};
                out.write(rgb, 3);
            }
            free(image);
        }
        read(monotonicNanos());
    }

private:
    void readKeyboard()
    {
        const xcb_setup_t *setup = xcb_get_setup(_connection);
        _minKeycode = setup->min_keycode;
        _maxKeycode = setup->max_keycode;
        xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(_connection,
            xcb_get_keyboard_mapping(
                _connection, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr);
        if (!mapping)
            fail("the keyboard mapping could not be read");
        _perKeycode = mapping->keysyms_per_keycode;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping);
        _keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping));
        free(mapping);
    }

    void fake(uint8_t type, xcb_keycode_t code)
    {
        xcb_test_fake_input(_connection, type, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_flush(_connection);
    }

    xcb_atom_t atom(const char *name) { return internAtom(_connection, name); }

    pid_t pidOf(xcb_window_t window) { return pidOfWindow(_connection, window, _pidAtom); }

    xcb_connection_t *_connection;
    xcb_screen_t *_screen = nullptr;
    uint8_t _damageEvent = 0;
    xcb_atom_t _pidAtom = XCB_ATOM_NONE;
    xcb_atom_t _nameAtom = XCB_ATOM_NONE;
    int _minKeycode = 0;
    int _maxKeycode = 0;
    int _perKeycode = 1;
    std::vector<xcb_keysym_t> _keysyms;
    std::vector<xcb_window_t> _mapped;
    std::map<xcb_window_t, long long> _damagedAt;
    std::map<xcb_window_t, long long> _damages;
    std::map<xcb_window_t, std::vector<Damage>> _log;
};

// One program typed into: its window, the keys it took and their times.
struct Typist
{
    std::string name;
    xcb_window_t window = XCB_WINDOW_NONE;
    long long typed = 0;
    long long returns = 0;
    std::vector<long long> toRepaint; // key sent → the first damage on its window
    std::vector<long long> toLastPaint; // key sent → the last damage before the quiet interval
    // The rows [top, bottom) the caret's blink damaged before the current block: the caret's line.
    std::pair<int, int> caretRows;
    int blinksSeen = 0; // blocks whose caret's rows were found by its blink
    std::vector<long long> toCaretLine; // key sent → the first damage on the caret's rows (widened)
    int firstOutside = 0; // timed keys whose first damage missed the caret's rows (widened)
    int caretLineMissed = 0; // timed keys with no damage on the caret's rows before the quiet
    int refocused = 0; // times the focus was found elsewhere before a key and given back
};

struct Keys
{
    xcb_keycode_t character = 0;
    xcb_keycode_t enter = 0;
};

// The rows of the caret's line in the focused window while no key comes, found by the caret's blink: a
// rectangle no wider than tall damaged a second time at the same place (the caret hidden, then shown
// half a period later). Counts, a status or a clock repaint wider than tall; the page's scroll bar, as
// tall, repaints with a key, never twice while the caret waits for one. Waited for as it comes.
std::pair<int, int> blinkRows(Desk &desk, const Typist &typist)
{
    const size_t from = desk.damageLog(typist.window).size();
    size_t read = from;
    const long long until = monotonicNanos() + kBlinkBoundNs;
    for (;;) {
        const std::vector<Desk::Damage> &log = desk.damageLog(typist.window);
        for (; read < log.size(); ++read) {
            const xcb_rectangle_t area = log[read].area;
            const auto same = [&area](const Desk::Damage &earlier) {
                return earlier.area.x == area.x && earlier.area.y == area.y
                    && earlier.area.width == area.width && earlier.area.height == area.height;
            };
            if (area.width <= area.height
                && std::any_of(log.begin() + std::ptrdiff_t(from), log.begin() + std::ptrdiff_t(read), same))
                return {int(area.y), int(area.y) + int(area.height)};
        }
        const long long left = until - monotonicNanos();
        if (left <= 0)
            fail(typist.name + "'s caret did not blink within "
                + std::to_string(kBlinkBoundNs / 1'000'000'000) + " s of taking the focus");
        desk.wait(int(left / 1'000'000) + 1);
    }
}

// Types `count` keys into the program, each once both windows have been quiet, timed to its window's
// first damage.
void typeBlock(Desk &desk, Typist &typist, const std::vector<xcb_window_t> &windows, const Keys &keys,
    int count, bool timed)
{
    desk.focus(typist.window);
    desk.settle(windows, kQuietNs, 30'000'000'000LL, typist.name + " after taking the focus");
    if (timed) {
        // The caret where this block starts typing, by its blink.
        typist.caretRows = blinkRows(desk, typist);
        ++typist.blinksSeen;
    }
    for (int i = 0; i < count; ++i) {
        desk.settle(windows, kQuietNs, 30'000'000'000LL, typist.name + " before a key");
        // A program that takes the focus itself would be sent the other's keys.
        if (desk.focused() != typist.window) {
            ++typist.refocused;
            desk.focus(typist.window);
            --i;
            continue;
        }
        const bool enter = typist.typed % kParagraph == kParagraph - 1;
        const xcb_keycode_t code = enter ? keys.enter : keys.character;
        const long long before = desk.damages(typist.window);
        const size_t logged = desk.damageLog(typist.window).size();
        const long long sent = monotonicNanos();
        desk.press(code);
        while (desk.damagedAt(typist.window) <= sent || desk.damages(typist.window) == before) {
            if (monotonicNanos() - sent > kRepaintBoundNs)
                fail(typist.name + " did not repaint within 5 s of key " + std::to_string(typist.typed + 1));
            desk.wait(int(kRepaintBoundNs / 1'000'000));
        }
        const long long painted = desk.damagedAt(typist.window);
        desk.release(code);
        ++typist.typed;
        typist.returns += enter;
        desk.settle(windows, kQuietNs, 30'000'000'000LL, typist.name + " after a key");
        const std::vector<Desk::Damage> &log = desk.damageLog(typist.window);
        const std::vector<Desk::Damage> damaged(log.begin() + std::ptrdiff_t(logged), log.end());
        if (timed) {
            typist.toRepaint.push_back(painted - sent);
            typist.toLastPaint.push_back(desk.damagedAt(typist.window) - sent);
            // The caret's rows widened by their own height each way: a wrap or an Enter moves the line by
            // one.
            const auto onCaretLine = [&typist](const Desk::Damage &damage) {
                const int height = typist.caretRows.second - typist.caretRows.first;
                const int top = typist.caretRows.first - height, bottom = typist.caretRows.second + height;
                return int(damage.area.y)<bottom &&int(damage.area.y) + int(damage.area.height)> top;
            };
            if (!damaged.empty() && !onCaretLine(damaged.front()))
                ++typist.firstOutside;
            const auto onLine = std::find_if(damaged.begin(), damaged.end(), onCaretLine);
            if (onLine == damaged.end())
                ++typist.caretLineMissed;
            else
                typist.toCaretLine.push_back(onLine->at - sent);
        }
    }
}

// Ctrl+End: the caret to the text's end.
void caretToEnd(Desk &desk, xcb_window_t window)
{
    desk.focus(window);
    const xcb_keycode_t control = desk.keycodeOf(kControlKeysym), end = desk.keycodeOf(kEndKeysym);
    desk.press(control);
    desk.press(end);
    desk.release(end);
    desk.release(control);
}

struct Figures
{
    double p50 = 0, p90 = 0, p99 = 0, max = 0;
};

Figures figuresOf(std::vector<long long> nanos)
{
    if (nanos.empty())
        return {};
    std::sort(nanos.begin(), nanos.end());
    const auto at = [&nanos](double q) { return double(nanos[size_t(q * double(nanos.size() - 1))]) / 1e6; };
    return {at(0.50), at(0.90), at(0.99), double(nanos.back()) / 1e6};
}

// Two windows' figures side by side: ours, theirs and the ratios.
void printPair(const char *what, const Figures &ours, const Figures &theirs)
{
    std::printf("  %s: p50 %.2f / %.2f ms = %.2f, p99 %.2f / %.2f ms = %.2f\n", what, ours.p50, theirs.p50,
        ours.p50 / theirs.p50, ours.p99, theirs.p99, ours.p99 / theirs.p99);
}

void report(const char *what, const Typist &typist, const std::vector<long long> Typist::*times)
{
    const Figures f = figuresOf(typist.*times);
    std::printf("  %-13s %-26s p50 %7.2f  p90 %7.2f  p99 %7.2f  max %7.2f ms  (%zu keys)\n",
        typist.name.c_str(), what, f.p50, f.p90, f.p99, f.max, (typist.*times).size());
}

// Reads the file FocusWriter saved, once it has changed since `before` (its modification time); fails
// after 30 s.
std::u32string savedText(Desk &desk, const fs::path &file, const fs::file_time_type before)
{
    const long long from = monotonicNanos();
    std::error_code error;
    uintmax_t size = 0;
    while (fs::last_write_time(file, error) == before || error || fs::file_size(file, error) != size
        || size == 0) {
        size = fs::file_size(file, error);
        if (monotonicNanos() - from > 30'000'000'000LL)
            fail("FocusWriter did not save its file within 30 s of Ctrl+S");
        desk.wait(200);
    }
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toStdU32String();
}

// The widgets the program painted with its keys, as the child tallied them.
void printPaints(const std::string &path)
{
    std::ifstream in(path);
    std::string kind, name;
    long long keys = 0, count = 0;
    if (!(in >> kind >> keys) || kind != "keys")
        fail("the program wrote no tally of its paints to " + path);
    std::printf("  corvane's paints over %lld keys (%s): the widgets painted in the frame a key is seen in, "
                "then in the frames after it\n",
        keys, path.c_str());
    while (in >> kind >> count >> name)
        std::printf("    %-5s %6lld  %s\n", kind == "key" ? "key" : "later", count, name.c_str());
}

int runBenchmark(
    const char *self, int keys, const std::string &shot, const std::string &peer, const std::string &paints)
{
    const bool withPeer = access(peer.c_str(), X_OK) == 0;
    std::signal(SIGPIPE, SIG_IGN);
    const double loadBefore = loadAverage();
    const QString text = chapterFor(keys);
    const Counts start = countsOf(text);

    Xvfb x(kScreen);
    Desk desk(x.display());
    // Before the programs start, so that both load the keyboard with it.
    const bool chinese = desk.remapChinese();
    const Keys keyCodes {desk.keycodeOf(chinese ? kZiKeysym : kLetterAKeysym), desk.keycodeOf(kReturnKeysym)};

    // Declared before the programs, so that each is removed after the program in it has ended.
    const BenchHome oursHome("corvane-editor-window"), peerHome("corvane-editor-peer"),
        plainHome("corvane-editor-plain");
    const fs::path file = peerHome.root() / "chapter.txt";
    {
        const QByteArray bytes = text.toUtf8();
        std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
    }

    std::vector<std::string> oursArguments {self, "--page", "keys=" + std::to_string(keys)};
    if (!paints.empty())
        oursArguments.push_back("paints=" + fs::absolute(paints).string());
    Program ours("corvane", oursArguments, oursHome, x.display());
    Program plainProgram(
        "QPlainTextEdit", {self, "--plain", "keys=" + std::to_string(keys)}, plainHome, x.display());
    std::optional<Program> theirs;
    if (withPeer)
        theirs.emplace("FocusWriter", std::vector<std::string> {peer, file.string()}, peerHome, x.display());

    // Ours says when its page shows the chapter.
    Typist page;
    page.name = "corvane";
    Typist plain;
    plain.name = "QPlainTextEdit";
    Typist focusWriter;
    focusWriter.name = "FocusWriter";
    const long long setUpFrom = monotonicNanos();
    for (Program *program : {&ours, &plainProgram}) {
        while (!program->line("ready window=")) {
            if (monotonicNanos() - setUpFrom > 120'000'000'000LL)
                fail(program->name() + " did not show the chapter within 120 s:\n" + program->tail());
            if (desk.wait(500, program->output()) && !program->readOutput())
                fail(program->name() + " ended before it showed the chapter:\n" + program->tail());
        }
    }
    page.window = xcb_window_t(std::stoull(ours.line("ready window=")->substr(13)));
    plain.window = xcb_window_t(std::stoull(plainProgram.line("ready window=")->substr(13)));
    if (theirs) {
        while (!(focusWriter.window = desk.windowOf(theirs->pid()).value_or(XCB_WINDOW_NONE))) {
            if (monotonicNanos() - setUpFrom > 120'000'000'000LL)
                fail("FocusWriter showed no window within 120 s:\n" + theirs->tail());
            desk.wait(200);
        }
        // It shows a plain loading screen, names the file in its title while it reads it, then draws its
        // desk over the whole window: its largest window, once its corner has changed colour since the
        // title named the file and it has drawn nothing for a second.
        const auto waitFor = [&](const std::string &what, const auto &done) {
            while (!done()) {
                if (monotonicNanos() - setUpFrom > 120'000'000'000LL)
                    fail("FocusWriter did not " + what + " within 120 s:\n" + theirs->tail());
                desk.wait(100);
                focusWriter.window = desk.windowOf(theirs->pid()).value_or(focusWriter.window);
            }
        };
        waitFor("name " + file.filename().string() + " in its title", [&] {
            return desk.titleOf(focusWriter.window).find(file.filename().string()) != std::string::npos;
        });
        const uint32_t loading = desk.pixelOf(focusWriter.window, 8, 8);
        waitFor("draw its desk", [&] { return desk.pixelOf(focusWriter.window, 8, 8) != loading; });
        desk.watch(focusWriter.window);
        // Without the focus, so that a blinking caret does not keep it drawing.
        desk.focus(XCB_NONE);
        desk.settle({focusWriter.window}, 1'000'000'000LL, 120'000'000'000LL, "FocusWriter");
    }
    desk.place(page.window, 0, 0);
    desk.watch(page.window);
    desk.place(plain.window, kWidth + kGap, 0);
    desk.watch(plain.window);
    std::vector<Typist *> typists {&page, &plain};
    std::vector<xcb_window_t> windows {page.window, plain.window};
    if (theirs) {
        desk.place(focusWriter.window, 2 * (kWidth + kGap), 0);
        typists.push_back(&focusWriter);
        windows.push_back(focusWriter.window);
    }
    for (Typist *typist : typists) {
        caretToEnd(desk, typist->window);
        desk.settle(windows, 500'000'000, 30'000'000'000LL, typist->name + " after Ctrl+End");
    }
    if (!shot.empty())
        desk.saveScreen(shot);

    // The caret's blink, seen with the focus and no key: damages on the window in two seconds.
    std::map<std::string, long long> blink;
    for (Typist *typist : typists) {
        desk.focus(typist->window);
        desk.settle(windows, kQuietNs, 30'000'000'000LL, typist->name + " after taking the focus");
        const long long before = desk.damages(typist->window);
        const long long from = monotonicNanos();
        while (monotonicNanos() - from < 2'000'000'000LL)
            desk.wait(int((from + 2'000'000'000LL - monotonicNanos()) / 1'000'000) + 1);
        blink[typist->name] = desk.damages(typist->window) - before;
    }

    for (Typist *typist : typists)
        typeBlock(desk, *typist, windows, keyCodes, kBlock, false);
    for (int done = 0; done < keys; done += kBlock) {
        for (Typist *typist : typists)
            typeBlock(desk, *typist, windows, keyCodes, kBlock, true);
    }

    // Every key must have reached the text: the character keys as characters, Enter as a line.
    const auto check = [&](const Typist &typist, const Counts &now) {
        const long long characters = typist.typed - typist.returns;
        if (!chinese) // 'a' is not counted; the lines are.
            return now.lines - start.lines >= typist.returns;
        return now.zi - start.zi == characters && now.lines - start.lines >= typist.returns;
    };
    // Ours and the baseline say what their texts hold once told to finish.
    const auto finished = [&](Program &program, const Typist &typist) {
        program.tell("finish\n");
        if (!program.waitForEnd(120'000'000'000LL))
            fail(program.name() + " did not save and end within 120 s:\n" + program.tail());
        const std::optional<std::string> result = program.line("text length=");
        long long length = 0, zi = 0, lines = 0;
        if (!result
            || std::sscanf(result->c_str(), "text length=%lld zi=%lld lines=%lld", &length, &zi, &lines) != 3)
            fail(program.name() + " reported no text");
        if (!check(typist, {zi, lines}))
            fail(program.name() + "'s text lacks keys: " + std::to_string(zi - start.zi) + " of "
                + std::to_string(typist.typed - typist.returns) + " characters, "
                + std::to_string(lines - start.lines) + " of " + std::to_string(typist.returns) + " lines");
        return length;
    };
    const long long length = finished(ours, page);
    const long long plainLength = finished(plainProgram, plain);
    std::u32string saved;
    if (theirs) {
        const fs::file_time_type before = fs::last_write_time(file);
        desk.focus(focusWriter.window);
        const xcb_keycode_t control = desk.keycodeOf(kControlKeysym), s = desk.keycodeOf(kLetterSKeysym);
        desk.press(control);
        desk.press(s);
        desk.release(s);
        desk.release(control);
        saved = savedText(desk, file, before);
        const Counts counts = countsOf(saved);
        if (!check(focusWriter, counts))
            fail("FocusWriter's text lacks keys: " + std::to_string(counts.zi - start.zi) + " of "
                + std::to_string(focusWriter.typed - focusWriter.returns) + " characters, "
                + std::to_string(counts.lines - start.lines) + " of " + std::to_string(focusWriter.returns)
                + " lines");
    }

    std::printf("editor key in a real window: key sent by XTest -> the first damage on the program's window, "
                "on Xvfb %s (%s); load average %.1f before, %.1f after\n",
        x.display().c_str(), kScreen, loadBefore, loadAverage());
    std::printf("  text: %lld characters (the content limit %d less the keys), the caret at its end; windows "
                "%dx%d side by side\n",
        static_cast<long long>(text.size()), InputAreaCore::kContentLimit, kWidth, kHeight);
    std::printf("  key: %s; Enter every %d keys; %d keys into each (and %d to warm up), in alternating "
                "blocks of %d\n",
        chinese ? "字 (a spare keycode remapped to its keysym)" : "'a' (the keycode could not be remapped)",
        kParagraph, keys, kBlock, kBlock);
    std::printf("  corvane: the program started in a child process (%s --page) in a fresh home, its "
                "window as it runs (side panel, footer, plug-ins, services), the chapter opened from the "
                "shelf's route; its text %lld -> %lld characters\n",
        self, static_cast<long long>(text.size()), length);
    std::printf("  QPlainTextEdit (baseline): a plain Qt program (%s --plain), a QPlainTextEdit beside a "
                "QTreeView in a window of the same size; its text %lld -> %lld characters\n",
        self, static_cast<long long>(text.size()), plainLength);
    if (theirs)
        std::printf("  FocusWriter: %s on a UTF-8 text file in a fresh home, its saved text %lld -> %zu "
                    "characters\n",
            peer.c_str(), static_cast<long long>(text.toStdU32String().size()), saved.size());
    else
        std::printf("  FocusWriter: not installed (%s); corvane beside the baseline\n", peer.c_str());
    std::printf("  caret blink excluded: each key waits for %lld ms without damage on the windows; with the "
                "focus and no key,",
        kQuietNs / 1'000'000);
    for (Typist *typist : typists)
        std::printf(" %s drew %lld times in 2 s", typist->name.c_str(), blink[typist->name]);
    std::printf("\n");
    for (Typist *typist : typists) {
        if (typist->refocused)
            std::printf("  %s: the focus was elsewhere before %d keys and was given back\n",
                typist->name.c_str(), typist->refocused);
    }
    for (Typist *typist : typists)
        report("key -> first damage", *typist, &Typist::toRepaint);
    std::printf("  and to the last damage before %lld ms of quiet (the program's later repaints after a key: "
                "counts, status; a clock's tick or the blink may fall in)\n",
        kQuietNs / 1'000'000);
    for (Typist *typist : typists)
        report("key -> last damage", *typist, &Typist::toLastPaint);
    std::printf(
        "  and to the first damage on the caret's line (the rows the caret's blink damaged before "
        "each block, widened by their height each way; damage rectangles as the X server reports them "
        "raw):\n");
    for (Typist *typist : typists) {
        std::printf(
            "  %-13s the caret blinked before %d of %d blocks (last rows %d-%d of %d); the first damage "
            "of %d of %zu keys fell outside its line, %d keys never damaged it\n",
            typist->name.c_str(), typist->blinksSeen, typist->blinksSeen, typist->caretRows.first,
            typist->caretRows.second, kHeight, typist->firstOutside, typist->toRepaint.size(),
            typist->caretLineMissed);
        report("key -> caret's line", *typist, &Typist::toCaretLine);
    }
    const Figures ourFigures = figuresOf(page.toRepaint);
    const Figures plainFigures = figuresOf(plain.toRepaint);
    const Figures ourLine = figuresOf(page.toCaretLine);
    const Figures plainLine = figuresOf(plain.toCaretLine);
    printPair("corvane / QPlainTextEdit, key -> first damage", ourFigures, plainFigures);
    printPair("corvane / QPlainTextEdit, key -> caret's line", ourLine, plainLine);
    if (!paints.empty())
        printPaints(paints);
    if (theirs) {
        const Figures theirLine = figuresOf(focusWriter.toCaretLine);
        printPair("corvane / FocusWriter, key -> caret's line", ourLine, theirLine);
        const Figures theirFigures = figuresOf(focusWriter.toRepaint);
        std::printf("  corvane / FocusWriter: p50 %.2f, p90 %.2f, p99 %.2f\n",
            ourFigures.p50 / theirFigures.p50, ourFigures.p90 / theirFigures.p90,
            ourFigures.p99 / theirFigures.p99);
        std::printf("  goal: p50 <= FocusWriter's (%.2f <= %.2f ms): %s; p99 < 16 ms (%.2f ms): %s\n",
            ourFigures.p50, theirFigures.p50, ourFigures.p50 <= theirFigures.p50 ? "met" : "NOT met",
            ourFigures.p99, ourFigures.p99 < 16 ? "met" : "NOT met");
    } else {
        std::printf("  goal: p50 <= FocusWriter's (not measured: FocusWriter is not installed); p99 < 16 ms "
                    "(%.2f ms): %s\n",
            ourFigures.p99, ourFigures.p99 < 16 ? "met" : "NOT met");
    }
    return 0;
}

int keysArgument(int argc, char **argv)
{
    int keys = 1000;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "keys=", 5) == 0)
            keys = std::max(kBlock, std::atoi(argv[i] + 5) / kBlock * kBlock);
    }
    return keys;
}

} // namespace

int main(int argc, char **argv)
try {
    const int keys = keysArgument(argc, argv);
    std::string shot;
    std::string peer = "/usr/bin/focuswriter";
    std::string paints;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "shot=", 5) == 0)
            shot = argv[i] + 5;
        else if (std::strncmp(argv[i], "peer=", 5) == 0)
            peer = argv[i] + 5;
        else if (std::strncmp(argv[i], "paints=", 7) == 0)
            paints = argv[i] + 7;
    }
    if (argc > 1 && std::strcmp(argv[1], "--page") == 0)
        return runPage(argc, argv, keys, paints);
    if (argc > 1 && std::strcmp(argv[1], "--plain") == 0)
        return runPlain(argc, argv, keys);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    return runBenchmark(self.c_str(), keys, shot, peer, paints);
} catch (const std::exception &error) {
    std::fprintf(stderr, "bench_editor_window: %s\n", error.what());
    return 1;
}
