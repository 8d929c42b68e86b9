#pragma once

#include <string>

struct xcb_connection_t;

// The home page's kept picture, shown in a window of its own before Qt starts, so that the program's
// first frame does not wait for the toolkit. The window stands where the main window will open, with
// the program's class and title; it goes when the main window has painted its first frame (close()),
// or with the process. Nothing is shown when the picture does not fit the screen or the start: the
// program then starts as it would without it. What the author clicks or types on the picture waits in
// its connection and goes to the main window, at the same place on screen, when the picture goes
// (closeAfter()).
class HomePictureStage
{
public:
    // Why nothing was shown, or that it was.
    enum class Outcome {
        NotAsked, // show() was not called: the start names where Qt draws (-display, -platform)
        Shown,
        NotX11, // no DISPLAY, or Qt will not draw through X
        NoChannel, // no runtime folder: where the single-instance channel is served is unknown
        Running, // another instance serves the single-instance channel: this start only hands over
        NoFile,
        Unreadable, // short, of another kind or version, or sizes that do not match the file
        NoConnection,
        OtherScreen, // another root size than the picture was taken on, or a picture larger than it
        ScreenCannotTake, // a depth or pixel layout other than the picture's, or too small a request
    };

    struct Setting
    {
        std::string file; // the picture
        std::string channel; // the single-instance channel's socket
        std::string display; // empty: $DISPLAY
        std::string instance; // WM_CLASS's instance and class names, and the title
        std::string windowClass;
        std::string title;
    };

    // Where the program keeps the picture and serves its channel, from the environment as Qt finds
    // them, for the program started as `argv0`.
    static Setting fromEnvironment(
        const char *argv0, std::string windowClass, std::string title, const std::string &channelName);

    HomePictureStage() = default;
    ~HomePictureStage();
    HomePictureStage(const HomePictureStage &) = delete;
    HomePictureStage &operator=(const HomePictureStage &) = delete;

    // Shows the picture unless one of the outcomes above refuses it; returns without waiting for the
    // X server.
    Outcome show(const Setting &setting);
    // What the last show() answered.
    Outcome outcome() const { return _outcome; }
    bool shown() const { return _connection != nullptr; }
    unsigned window() const { return _window; }
    // Removes the window and closes the connection; nothing when none is shown.
    void close();
    // Closes once the X server has taken every request sent so far on `drawn`, the connection the
    // main window's first frame went through: the picture goes only from under that frame. Closes at
    // once without one. The presses, releases and keys the picture took go to `live` (the main
    // window; none: they are dropped), in their order, where they were on screen.
    void closeAfter(xcb_connection_t *drawn, unsigned live = 0);

private:
    Outcome refuse(Outcome why);
    // Sends the input events queued for the picture's window, gone by now, to `live`.
    void passInput(unsigned live);

    Outcome _outcome = Outcome::NotAsked;
    xcb_connection_t *_connection = nullptr;
    unsigned _window = 0;
    unsigned _root = 0;
};
