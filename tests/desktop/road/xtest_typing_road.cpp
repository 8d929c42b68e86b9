// Chinese typed through the X server's test extension, as a typing tool or a remote desktop sends keys:
// each character's keysym on a spare keycode, mapped before the program starts, one key every 120 ms
// (xdotool). A plain text field in a window of its own is typed the same way first, so that a loss on
// the key path shows apart from one of the program's; every round counts the key presses that reached
// the program and the keyboard-mapping changes it saw, and a round that does not end with the text
// typed says which of the two lost it.
//   xtest_typing_road <shot folder> [rounds]
#include "desktop/page/home/bookshelf/book_profile_dialog.h"
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/bookshelf_item_delegate.h"
#include "desktop/page/home/write/contents/chapter_contents_view.h"
#include "desktop/page/home/write/write_page.h"
#include "road_driver.h"
#include "road_steps.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/input_area.h"
#include "widget/input/app_input.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace {

using road_steps::shelf;
using road_steps::tileRect;
using road_steps::writePage;

const QString kName = QStringLiteral("山河夜行录");
const QString kBody = QStringLiteral("夜色如墨");
const QString kLatin = QStringLiteral("shanhe2");
int rounds = 8;

// Maps every character of `text` that the keyboard has no key for to a spare keycode (its keysym on
// both levels), on a connection of its own, before the program connects. False when the server has
// no keycode left or refuses.
bool mapCharacters(const QString &text)
{
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screen);
    if (!connection || xcb_connection_has_error(connection))
        return false;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, xcb_keycode_t(first), uint8_t(count)), nullptr),
        &std::free);
    if (!mapping) {
        xcb_disconnect(connection);
        return false;
    }
    const int per = mapping->keysyms_per_keycode;
    std::vector<xcb_keysym_t> syms(xcb_get_keyboard_mapping_keysyms(mapping.get()),
        xcb_get_keyboard_mapping_keysyms(mapping.get())
            + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
    const auto has = [&](xcb_keysym_t sym) { return std::find(syms.begin(), syms.end(), sym) != syms.end(); };
    int next = count - 1;
    bool ok = true;
    for (const uint code : text.toUcs4()) {
        const xcb_keysym_t sym = code < 0x100 ? code : 0x1000000 + code;
        if (has(sym))
            continue;
        while (next >= 0
            && std::any_of(syms.begin() + next * per, syms.begin() + (next + 1) * per,
                [](xcb_keysym_t s) { return s != 0; }))
            --next;
        if (next < 0) {
            ok = false;
            break;
        }
        std::vector<xcb_keysym_t> row(size_t(per), 0);
        row[0] = sym;
        if (per > 1)
            row[1] = sym;
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(connection,
                xcb_change_keyboard_mapping_checked(
                    connection, 1, xcb_keycode_t(first + next), uint8_t(per), row.data())),
            &std::free);
        if (error) {
            ok = false;
            break;
        }
        std::copy(row.begin(), row.end(), syms.begin() + next * per);
    }
    xcb_disconnect(connection);
    return ok;
}

// What reached the program from the X server: key presses and changes of the keyboard's mapping.
class KeyWatch : public QAbstractNativeEventFilter
{
public:
    KeyWatch() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~KeyWatch() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto kind = static_cast<xcb_generic_event_t *>(message)->response_type & 0x7f;
        if (kind == XCB_KEY_PRESS)
            ++presses;
        else if (kind == XCB_MAPPING_NOTIFY)
            ++mappings;
        return false;
    }
    int presses = 0;
    int mappings = 0;
};

// xdotool typing `text` (or with `command` "key", pressing the keys it names) into the window that has
// the X server's keyboard, 120 ms a key.
QCoro::Task<> xtype(RoadDriver &road, const QString &text, QString command = QStringLiteral("type"))
{
    auto process = std::make_shared<QProcess>();
    process->start(qEnvironmentVariable("XDOTOOL", QStringLiteral("xdotool")),
        {command, QStringLiteral("--delay"), QStringLiteral("120"), text});
    auto finished = [process] { return process->state() == QProcess::NotRunning; };
    // The road's wait keeps its text by reference: it lives here until the wait is over.
    const QString what = QStringLiteral("xdotool types ") + text;
    auto typing = road.waitFor(finished, what, 30000);
    co_await std::move(typing);
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
        throw RoadFailure(("xdotool failed: " + process->readAllStandardError()).toStdString());
}

// Types `text` into `field` (cleared first) through the X server, `rounds` times; fails on a round
// whose text differs, naming the presses that reached the program.
QCoro::Task<> typeRounds(RoadDriver &road, QPointer<QLineEdit> field, QString where, QString text)
{
    for (int round = 1; round <= rounds; ++round) {
        if (!field)
            throw RoadFailure(("the field is gone: " + where).toStdString());
        field->clear();
        KeyWatch watch;
        auto typing = xtype(road, text);
        co_await std::move(typing);
        // The last key's events may still be on their way in the program's queue.
        auto arrived = [field, text] { return !field || field->text() == text; };
        const QString what = where + QStringLiteral(" shows what was typed");
        auto waiting = road.waitFor(arrived, what, 30000);
        try {
            co_await std::move(waiting);
        } catch (const RoadFailure &) {
            throw RoadFailure(
                QStringLiteral("%1, round %2: typed %3, shows %4; %5 key presses and %6 keyboard "
                               "mapping changes reached the program")
                    .arg(where)
                    .arg(round)
                    .arg(text, field ? field->text() : QStringLiteral("<gone>"))
                    .arg(watch.presses)
                    .arg(watch.mappings)
                    .toStdString());
        }
        std::printf("%s, round %d: %s (%d presses, %d mapping changes)\n", qPrintable(where), round,
            qPrintable(field->text()), watch.presses, watch.mappings);
        std::fflush(stdout);
    }
}

// The key path alone: a plain field in a window of its own, given the keyboard as the program's is.
QCoro::Task<> plainField(RoadDriver &road)
{
    auto window = std::make_unique<QLineEdit>();
    window->setWindowTitle(QStringLiteral("plain"));
    window->resize(400, 40);
    window->show();
    window->activateWindow();
    window->setFocus();
    QPointer<QLineEdit> field(window.get());
    auto focused = [field] { return field && field->hasFocus() && field->isActiveWindow(); };
    const QString what = QStringLiteral("the plain field has the keyboard");
    auto focusing = road.waitFor(focused, what);
    co_await std::move(focusing);
    auto typing = typeRounds(road, field, QStringLiteral("the plain field"), kName);
    co_await std::move(typing);
}

QCoro::Task<> walk(RoadDriver &road)
{
    // The program's window first: when it shows it takes the keyboard.
    co_await road.waitFor([] { return road_steps::row(BookshelfItemModel::Kind::create) >= 0; },
        QStringLiteral("the bookshelf shows its create tile"));
    co_await road.settle(400);
    auto plain = plainField(road);
    co_await std::move(plain);
    RoadDriver::programWindow()->activateWindow();
    co_await road.waitFor(
        [] { return RoadDriver::programWindow()->isActiveWindow(); }, QStringLiteral("the window is active"));
    const QRect tile = tileRect(road_steps::row(BookshelfItemModel::Kind::create));
    co_await road.click(shelf()->itemView()->viewport(),
        tile.topLeft() + shelf()->delegate()->createRect().center().toPoint());
    co_await road.waitFor(
        [] {
            auto *dialog = RoadDriver::find<BookProfileDialog>();
            return dialog && dialog->isReady() && dialog->nameInput()->field()->hasFocus();
        },
        QStringLiteral("the create-book dialog opens with the keyboard in the name"));
    QPointer<QLineEdit> name(RoadDriver::find<BookProfileDialog>()->nameInput()->field());
    auto latin = typeRounds(road, name, QStringLiteral("the new book's name"), kLatin);
    co_await std::move(latin);
    auto chinese = typeRounds(road, name, QStringLiteral("the new book's name"), kName);
    co_await std::move(chinese);
    road.shot(QStringLiteral("xtest_name"));
    co_await road.click(RoadDriver::findText(QStringLiteral("确定")));
    co_await road.waitFor([] { return RoadDriver::find<BookProfileDialog>() == nullptr; },
        QStringLiteral("the create-book dialog closes"));

    // The first keys into a new chapter's text, sent as soon as its title has the keyboard.
    co_await road_steps::openTheBook(road);
    co_await road.click(writePage()->contentsView()->newChapterButton());
    co_await road.waitFor(
        [] {
            auto *area = RoadDriver::find<InputArea>();
            return area && area->titleField()->hasFocus();
        },
        QStringLiteral("a new chapter opens with the keyboard at its title"));
    KeyWatch watch;
    auto enter = xtype(road, QStringLiteral("Return"), QStringLiteral("key"));
    co_await std::move(enter);
    auto toText = xtype(road, kBody);
    co_await std::move(toText);
    // The editor sets the paragraph in by two ideographic spaces.
    auto written
        = [] { return writePage() && writePage()->editController()->getSourceContent().trimmed() == kBody; };
    const QString what = QStringLiteral("the chapter's text");
    auto writing = road.waitFor(written, what, 30000);
    try {
        co_await std::move(writing);
    } catch (const RoadFailure &) {
        QWidget *focus = QApplication::focusWidget();
        throw RoadFailure(QStringLiteral(
            "the new chapter's text: typed %1, shows %2 under the title %3; %4 key presses reached "
            "the program, the keyboard is with %5")
                              .arg(kBody, writePage()->editController()->getSourceContent(),
                                  writePage()->editController()->getTitle())
                              .arg(watch.presses)
                              .arg(focus ? QString::fromLatin1(focus->metaObject()->className())
                                         : QStringLiteral("nothing"))
                              .toStdString());
    }
    road.shot(QStringLiteral("xtest_body"));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: xtest_typing_road <shot folder> [rounds]\n");
        return 2;
    }
    if (argc > 2)
        rounds = std::max(1, QString::fromLocal8Bit(argv[2]).toInt());
    // Before the program connects: it reads the keyboard as it finds it, as with a layout set up
    // before it starts.
    // XTEST_REMAP=1 leaves the keyboard as it is: xdotool then maps each character to a scratch
    // keycode for its press and its release and maps it back (a probe of that path, not the road's).
    if (!qEnvironmentVariableIsSet("XTEST_REMAP") && !mapCharacters(kName + kBody + kLatin)) {
        std::fprintf(stderr, "xtest_typing_road: no spare keycodes for the characters\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString shots = QString::fromLocal8Bit(argv[1]);
    return RoadDriver::runProgram("xtest_typing_road", shots, walk);
}
