// A Windows host of the caret plug-in, written only against the C interface. Arguments: the answer
// "getPlatformVersion" must give on this system, then the DLLs. It loads each DLL, registers it with a
// registrar of its own whose view is a child window of a top-level window, and drives the channel "caretmend"
// as the program does, checking what reaches the caret and the input-method context. Prints one line per
// failed check and a closing count; exits non-zero when a check failed.

#include "caretmend_plugin/include/corvane_plugin_host.h"

// clang-format off
#include <windows.h>
#include <imm.h>
// clang-format on

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Totals over all DLLs; main derives the exit code from them.
int passed = 0;
int failed = 0;

void check(bool ok, const std::string &what)
{
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

// CBOR as the program writes it.
void head(Bytes &out, unsigned major, std::uint64_t value)
{
    // The top three bits hold the major type. Values below 24 fit in the lower five bits;
    // otherwise 24 to 27 there announce 1, 2, 4 or 8 bytes that follow. Major 3 with value 300
    // becomes 0x79 0x01 0x2c.
    const auto type = std::uint8_t(major << 5);
    if (value < 24) {
        out.push_back(std::uint8_t(type | value));
        return;
    }
    // Takes the shortest width that fits: 255 needs one byte, 256 needs two.
    int width = value <= 0xff ? 1 : value <= 0xffff ? 2 : value <= 0xffffffffu ? 4 : 8;
    out.push_back(std::uint8_t(type | (width == 1 ? 24 : width == 2 ? 25 : width == 4 ? 26 : 27)));
    // Most significant byte first, as CBOR requires.
    for (int i = width - 1; i >= 0; --i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

Bytes text(const std::string &s)
{
    Bytes out;
    head(out, 3, s.size());
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

Bytes integer(std::int64_t v)
{
    // CBOR stores a negative number v as -1 - v: -10 is written with the argument 9. Adding 1
    // before negating keeps the smallest 64-bit integer from overflowing.
    Bytes out;
    if (v >= 0)
        head(out, 0, std::uint64_t(v));
    else
        head(out, 1, std::uint64_t(-(v + 1)));
    return out;
}

Bytes operator+(Bytes a, const Bytes &b)
{
    // The left operand is a copy, so chained sums leave the named values, such as null, unchanged.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes null {0xf6};

Bytes call(const std::string &method, const Bytes &argument)
{
    return Bytes {0x82} + text(method) + argument;
}

// {"left", "top", "right", "bottom"} in this order, each value given as CBOR; an empty value leaves
// its key out.
Bytes rectMap(const Bytes &left, const Bytes &top, const Bytes &right, const Bytes &bottom)
{
    const std::pair<const char *, const Bytes *> fields[]
        = {{"left", &left}, {"top", &top}, {"right", &right}, {"bottom", &bottom}};
    Bytes body;
    // The map's head needs the number of pairs and stands before them, so the body is built first
    // and counted. Without "bottom" the count is 3 and the head 0xa3.
    std::uint64_t count = 0;
    for (const auto &[key, value] : fields) {
        if (value->empty())
            continue;
        body = body + text(key) + *value;
        ++count;
    }
    Bytes out;
    head(out, 5, count);
    return out + body;
}

Bytes rect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
{
    // Edges are 64-bit so that values just outside 32 bits can be sent as well.
    return rectMap(integer(left), integer(top), integer(right), integer(bottom));
}

// The registrar, messenger and view the plug-in gets.
struct Host
{
    // The tables live inside the host, and the plug-in gets pointers to them, so the host has to
    // stay in place until its plug-ins are destroyed.
    CorvanePluginRegistrar registrar {};
    CorvanePluginMessenger messenger {};
    CorvanePluginView view {};
    HWND viewWindow = nullptr;
    std::map<std::string, std::pair<CorvanePluginMessageHandler, void *>> handlers;
    std::vector<std::pair<void *, void (*)(void *)>> plugins;
    std::vector<Bytes> answers;

    explicit Host(HWND window, std::uint32_t apiVersion = CORVANE_PLUGIN_API_VERSION)
        : viewWindow(window)
    {
        // The lambdas capture nothing, as C function pointers require, and find their host through
        // host_data. It must be set before the plug-in registers.
        messenger.host_data = this;
        messenger.set_message_handler = [](CorvanePluginMessenger *m, const char *channel,
                                            CorvanePluginMessageHandler handler, void *userData) {
            auto *self = static_cast<Host *>(m->host_data);
            if (handler == nullptr)
                self->handlers.erase(channel);
            else
                self->handlers[channel] = {handler, userData};
        };
        messenger.send_response
            = [](CorvanePluginMessenger *m, CorvanePluginResponseHandle *, const uint8_t *data, size_t size) {
                  // Copies the bytes, so that they can be read after the handler has returned. An
                  // answer of size zero is kept as an empty entry, which is not the same as no
                  // answer.
                  static_cast<Host *>(m->host_data)->answers.emplace_back(data, data + size);
              };
        view.host_data = this;
        view.native_window
            = [](CorvanePluginView *v) -> void * { return static_cast<Host *>(v->host_data)->viewWindow; };
        // No rectangle callback is offered here: the plug-in has only the native window to work
        // with, and the checks read the result back from Windows.
        view.set_input_method_rect = nullptr;
        registrar.api_version = apiVersion;
        registrar.host_data = this;
        registrar.messenger
            = [](CorvanePluginRegistrar *r) { return &static_cast<Host *>(r->host_data)->messenger; };
        registrar.view = [](CorvanePluginRegistrar *r) { return &static_cast<Host *>(r->host_data)->view; };
        registrar.add_plugin = [](CorvanePluginRegistrar *r, void *plugin, void (*destroy)(void *)) {
            static_cast<Host *>(r->host_data)->plugins.emplace_back(plugin, destroy);
        };
    }

    ~Host()
    {
        // Dropped before the plug-ins, since the user data of a handler may belong to one of them.
        handlers.clear();
        for (auto &[plugin, destroy] : plugins)
            destroy(plugin);
    }

    // The one answer to a call on "caretmend"; "<none>" when there was none or more than one.
    Bytes send(const Bytes &message)
    {
        // Cleared for each call, so the count below covers only this one.
        answers.clear();
        const auto it = handlers.find("caretmend");
        if (it == handlers.end())
            return {'<', 'n', 'o', 'n', 'e', '>'};
        // The handle is just a non-null mark that comes back in send_response, where it is
        // ignored. It is not an address to read from.
        it->second.first(&messenger, message.data(), message.size(),
            reinterpret_cast<CorvanePluginResponseHandle *>(std::uintptr_t(1)), it->second.second);
        return answers.size() == 1 ? answers.front() : Bytes {'<', 'n', 'o', 'n', 'e', '>'};
    }
};

bool isError(const Bytes &answer)
{
    // 0x83 opens an array of three items, the form of an error. A success has one item and starts
    // with 0x81.
    return !answer.empty() && answer[0] == 0x83;
}

struct Placement
{
    POINT caret {};
    COMPOSITIONFORM composition {};
    CANDIDATEFORM candidate {};
};

Placement placementOf(HWND top)
{
    Placement p;
    // A caret belongs to the message queue of the thread that created it, so this has to run on
    // the thread that called CreateCaret, as it does from main.
    GetCaretPos(&p.caret);
    HIMC context = ImmGetContext(top);
    // Without a context the two forms stay zeroed, and placedAt then fails on their styles.
    if (context != nullptr) {
        ImmGetCompositionWindow(context, &p.composition);
        // Index 0 is the candidate list that placedAt expects.
        ImmGetCandidateWindow(context, 0, &p.candidate);
        ImmReleaseContext(top, context);
    }
    return p;
}

std::string describe(const Placement &p)
{
    // snprintf is given the buffer's size, so a longer line would be cut and not written past the
    // end.
    char line[256];
    std::snprintf(line, sizeof line,
        "caret (%ld, %ld) composition %lu (%ld, %ld) candidate %lu (%ld, %ld) [%ld %ld %ld %ld]", p.caret.x,
        p.caret.y, p.composition.dwStyle, p.composition.ptCurrentPos.x, p.composition.ptCurrentPos.y,
        p.candidate.dwStyle, p.candidate.ptCurrentPos.x, p.candidate.ptCurrentPos.y, p.candidate.rcArea.left,
        p.candidate.rcArea.top, p.candidate.rcArea.right, p.candidate.rcArea.bottom);
    return line;
}

bool placedAt(const Placement &p, LONG left, LONG top, LONG right, LONG bottom)
{
    // Caret, composition window and candidate window share the bottom-left corner, while the
    // excluded area is the whole rectangle. For 12, 24, 36, 48 the corner is (12, 48).
    return p.caret.x == left && p.caret.y == bottom && p.composition.dwStyle == CFS_POINT
        && p.composition.ptCurrentPos.x == left && p.composition.ptCurrentPos.y == bottom
        && p.candidate.dwIndex == 0 && p.candidate.dwStyle == CFS_EXCLUDE
        && p.candidate.ptCurrentPos.x == left && p.candidate.ptCurrentPos.y == bottom
        && p.candidate.rcArea.left == left && p.candidate.rcArea.top == top
        && p.candidate.rcArea.right == right && p.candidate.rcArea.bottom == bottom;
}

void runChecks(const char *dllPath, const std::string &expected, HWND top, HWND view)
{
    const std::string dll = dllPath;
    HMODULE library = LoadLibraryA(dllPath);
    check(library != nullptr, dll + ": the DLL loads (error " + std::to_string(GetLastError()) + ")");
    // Nothing further can be checked without the library. The failure is counted, and main goes on
    // with the next DLL.
    if (library == nullptr)
        return;
    auto registerPlugin = reinterpret_cast<CorvanePluginRegisterFunction>(
        reinterpret_cast<void *>(GetProcAddress(library, "CaretmendPluginCApiRegisterWithRegistrar")));
    check(registerPlugin != nullptr, dll + ": exports its registration function");
    if (registerPlugin == nullptr)
        return;

    {
        // A host of its own in its own scope, gone before the real registration. A refusal has to
        // leave both lists empty, with neither a handler nor a plug-in handed over.
        Host other(view, CORVANE_PLUGIN_API_VERSION + 1);
        registerPlugin(&other.registrar);
        check(other.handlers.empty() && other.plugins.empty(),
            dll + ": refuses a registrar of another version");
    }

    // The library stays loaded when this host goes out of scope, as the destroy functions its
    // destructor calls are code inside the DLL.
    Host host(view);
    registerPlugin(&host.registrar);
    check(host.handlers.size() == 1 && host.handlers.count("caretmend") == 1,
        dll + ": registers \"caretmend\"");
    check(host.plugins.size() == 1, dll + ": hands one plug-in to the registrar");

    // The version text, whatever the argument.
    const Bytes version = Bytes {0x81} + text(expected);
    // The argument must not matter to this method: null, a text and a rectangle all have to give
    // the same bytes.
    for (const Bytes &argument : {null, text("x"), rect(1, 2, 3, 4)})
        check(host.send(call("getPlatformVersion", argument)) == version,
            dll + ": answers \"" + expected + "\"");

    // Rectangles reach the caret and the input-method context of the top-level window unchanged.
    const std::int64_t rects[][4] = {{100, 200, 140, 230}, {140, 230, 100, 200}, {-5, -10, -1, -2},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {12, 24, 36, 48}};
    // The order counts: 12, 24, 36, 48 comes last and is the position the refused calls below must
    // leave in place.
    for (const auto &r : rects) {
        const std::string name = dll + ": rectangle " + std::to_string(r[0]) + "," + std::to_string(r[1])
            + "," + std::to_string(r[2]) + "," + std::to_string(r[3]);
        // An array of one item holding true.
        check(host.send(call("setCompositionWindow", rect(r[0], r[1], r[2], r[3]))) == Bytes {0x81, 0xf5},
            name + " answers true");
        // Read back through the top-level window although the plug-in was given the child, so this
        // also proves that it went up to the root.
        const Placement p = placementOf(top);
        check(
            placedAt(p, LONG(r[0]), LONG(r[1]), LONG(r[2]), LONG(r[3])), name + " is placed: " + describe(p));
    }

    // Refused arguments answer an error and move nothing.
    Bytes deep;
    // Each byte opens an array of one item and the null closes the chain, so this is well-formed
    // CBOR that is merely far too deep. A decoder that recursed per level would need 100000 nested
    // calls.
    for (int i = 0; i < 100000; ++i)
        deep.push_back(0x81);
    deep.push_back(0xf6);
    // The first value above 32 bits is 2147483648, the first below is -2147483649. The nine-byte
    // left is -2^64 + 100; cut down to 64 bits it would look like a harmless 100. In the method
    // name 0xc3 calls for a continuation byte, which 0x28 is not.
    const std::pair<const char *, Bytes> refused[] = {
        {"no argument", call("setCompositionWindow", null)},
        {"bottom missing", call("setCompositionWindow", rectMap(integer(1), integer(2), integer(3), {}))},
        {"left a text",
            call("setCompositionWindow", rectMap(text("100"), integer(2), integer(3), integer(4)))},
        {"left above 32 bits", call("setCompositionWindow", rect(std::int64_t(INT32_MAX) + 1, 2, 3, 4))},
        {"bottom below 32 bits", call("setCompositionWindow", rect(1, 2, 3, std::int64_t(INT32_MIN) - 1))},
        {"left below 64 bits",
            call("setCompositionWindow",
                rectMap(Bytes {0x3b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x9b}, integer(2), integer(3),
                    integer(4)))},
        {"argument nested 100000 deep", call("setCompositionWindow", deep)},
        {"method name not UTF-8", Bytes {0x82, 0x62, 0xc3, 0x28} + rect(1, 2, 3, 4)},
        {"not a call", text("setCompositionWindow")},
    };
    for (const auto &[name, message] : refused) {
        check(isError(host.send(message)), dll + ": " + name + " answers an error");
        // Compares with the last accepted rectangle after each refusal, so the first message that
        // moves something is named.
        check(placedAt(placementOf(top), 12, 24, 36, 48), dll + ": " + name + " moves nothing");
    }
    // Names are compared exactly, including case and trailing space. An unknown method gives an
    // empty answer, not an error array, even though the rectangle is valid.
    for (const char *name : {"SetCompositionWindow", "setCompositionWindow ", "getplatformversion", ""})
        check(host.send(call(name, rect(1, 2, 3, 4))).empty(), dll + ": \"" + name + "\" is not implemented");

    // Still working after all that.
    check(
        host.send(call("setCompositionWindow", rect(7, 8, 9, 10))) == Bytes {0x81, 0xf5}, dll + ": works on");
    // These numbers differ from the earlier ones, so a placement left over from before can't pass.
    check(placedAt(placementOf(top), 7, 8, 9, 10), dll + ": places after refused calls");
}

} // namespace

int main(int argc, char **argv)
{
    // The class has to be registered before the windows are created, because both name it.
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"CaretmendHost";
    RegisterClassW(&windowClass);
    HWND top = CreateWindowExW(0, L"CaretmendHost", L"caretmend host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
        nullptr, nullptr, windowClass.hInstance, nullptr);
    // A child needs its parent, so it is created only when the top-level window exists. A null
    // view therefore covers both failures below.
    HWND view = top != nullptr ? CreateWindowExW(0, L"CaretmendHost", L"view", WS_CHILD | WS_VISIBLE, 0, 0,
                    640, 480, top, nullptr, windowClass.hInstance, nullptr)
                               : nullptr;
    check(top != nullptr && view != nullptr, "the host's windows exist");
    if (view == nullptr) {
        std::printf("%d passed, %d failed\n", passed, failed);
        return 1;
    }
    // The program's window owns a caret while the editor has focus.
    CreateCaret(top, nullptr, 2, 16);
    HIMC context = ImmGetContext(top);
    // Checked here because the plug-in needs this context too: if it is missing, the placement
    // checks that follow can't succeed either.
    check(context != nullptr, "the top-level window has an input-method context");
    if (context != nullptr)
        ImmReleaseContext(top, context);

    // First the version text the system must give, then the DLLs.
    const std::string expected = argc > 1 ? argv[1] : "";
    for (int i = 2; i < argc; ++i)
        runChecks(argv[i], expected, top, view);

    // The caret goes before the window that owns it. Destroying the top-level window also destroys
    // the child.
    DestroyCaret();
    DestroyWindow(top);
    std::printf("%d passed, %d failed\n", passed, failed);
    // Success takes at least one DLL: with only the version text argc is 2, and the exit code is 1
    // even though no check failed.
    return failed == 0 && argc > 2 ? 0 : 1;
}
