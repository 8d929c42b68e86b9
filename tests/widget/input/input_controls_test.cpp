/*
 * Puts the input widgets into a real, active window and works them as a user would: by clicks,
 * keys, input method commits and pastes. The fixture owns the window and offers one helper for
 * each way of entering text; a test adds its widgets, shows the window and then checks text, focus
 * and callbacks. The window must be active before focus is checked, because a widget in an
 * inactive window does not report focus. The contrast test builds its own bars under each theme
 * and needs no window.
 */
#include "testkit/contrast.h"
#include "testkit/wait.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/button/select_menu_panel.h"
#include "widget/input/app_input.h"
#include "widget/input/app_input_bar.h"
#include "widget/input/country_code_select_view.h"
#include "widget/input/input_box.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class InputControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _window.resize(500, 400);
        // Built on the window, the layout is installed there and deleted with it.
        _column = new QVBoxLayout(&_window);
    }

    // The layout hands the widget to the window as its child, so tests keep plain pointers and
    // delete nothing. The pointer comes back with its own type, ready for that widget's methods.
    template<typename W> W *add(W *widget)
    {
        _column->addWidget(widget);
        return widget;
    }

    void showWindow()
    {
        _window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&_window));
        _window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&_window));
    }

    static void type(QLineEdit *field, const QString &text)
    {
        // Each character is sent as its own key event, so filters and length limits act on every
        // one in turn.
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    // Text committed by the input method, as Chinese is typed.
    static void commit(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(field, &event);
    }

    static void paste(QLineEdit *field, const QString &text)
    {
        // This replaces the content of the application's clipboard, which later pastes would see.
        QGuiApplication::clipboard()->setText(text);
        field->setFocus();
        // Goes through the paste key, so the field's own handling of pasted text takes part.
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }

    QWidget _window;
    QVBoxLayout *_column = nullptr;
};

TEST_F(InputControlsTest, AClickOnTheBorderPutsTheCaretIntoTheField)
{
    auto *input = add(new AppInput({.hint = QStringLiteral("请输入")}));
    auto *box = add(new InputBox({.input = {.hint = QStringLiteral("发消息")}}));
    auto *bar = add(new AppInputBar([] {}));
    showWindow();
    // The element type is spelled out because the three pointers differ in type and no common one
    // can be deduced from the bare list.
    for (InputFrame *frame : std::initializer_list<InputFrame *> {input, box, bar}) {
        // Takes the focus away from the previous field, so each frame has to win it by its own
        // click.
        _window.setFocus();
        // Two pixels from the left edge, at half the height, the click meets the frame and not the
        // field inside.
        QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(2, frame->height() / 2));
        EXPECT_TRUE(frame->field()->hasFocus()) << frame->metaObject()->className();
        EXPECT_TRUE(frame->focusNode()->hasFocus());
    }
    EXPECT_EQ(box->height(), 40);
    EXPECT_GE(input->height(), 40);
}

TEST_F(InputControlsTest, DisabledBoxesTakeNoInput)
{
    auto *input = add(new AppInput({.hint = QStringLiteral("只读"), .enabled = false}));
    auto *box = add(new InputBox({.input = {.hint = QStringLiteral("只读"), .enabled = false}}));
    showWindow();
    // The box is 40 high, so this is the same border spot that gives an enabled box the focus.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, 20));
    EXPECT_FALSE(box->field()->hasFocus());
    // The two kinds differ when disabled: the box drops the text cursor, while the input keeps it.
    EXPECT_NE(box->cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(input->cursor().shape(), Qt::IBeamCursor);
    EXPECT_FALSE(input->field()->isEnabled());
    // Sent straight to the field without a click, so it is the disabled state itself that has to
    // refuse the keys.
    QTest::keyClicks(input->field(), QStringLiteral("abc"));
    EXPECT_TRUE(input->text().isEmpty());
}

TEST_F(InputControlsTest, TheVolumeBarEnablesCreateWhileItHoldsText)
{
    int created = 0;
    auto *bar = add(new AppInputBar([&created] { ++created; }));
    showWindow();
    // With an empty field the click must not reach the callback.
    QTest::mouseClick(bar->createButton(), Qt::LeftButton);
    EXPECT_EQ(created, 0);
    // A commit arrives without key presses, so the button has to follow the text and not the keys.
    commit(bar->field(), QStringLiteral("卷"));
    EXPECT_TRUE(bar->createEnabled());
    QTest::keyClick(bar->field(), Qt::Key_Backspace);
    EXPECT_FALSE(bar->createEnabled());
    // 31 characters are typed and the last is refused: a volume name holds 30.
    type(bar->field(), QString(31, QLatin1Char('x')));
    EXPECT_EQ(bar->text().size(), 30);
    QTest::mouseClick(bar->createButton(), Qt::LeftButton);
    EXPECT_EQ(created, 1);
}

// "创建" is faint while it cannot create, in either theme; at night it stands out from the page about as
// much as by day (it was drawn in a button's fill colour, which at night is the page's own).
TEST_F(InputControlsTest, TheVolumeBarsIdleCreateReadsAtNightAsByDay)
{
    // The theme is changed before the bar is built, and the page colour is read while it still
    // applies, so both colours of the ratio belong to one theme.
    auto contrastIn = [](const QString &theme) {
        ThemeProvider::instance()->changeTheme(theme);
        AppInputBar bar([] {});
        EXPECT_FALSE(bar.createEnabled());
        return testkit::contrastRatio(
            bar.createButton()->palette().color(QPalette::WindowText), themes::colorBackground());
    };
    const double day = contrastIn(QStringLiteral("day"));
    const double night = contrastIn(QStringLiteral("night"));
    // The theme is shared by the whole process; day is put back before the checks so that later
    // tests start from it.
    ThemeProvider::instance()->changeTheme(QStringLiteral("day"));
    EXPECT_GT(day, 1.2) << "faint, yet seen";
    // Night may fall a tenth short: a day ratio of 1.5 would ask for at least 1.35.
    EXPECT_GE(night, 0.9 * day);
}

TEST_F(InputControlsTest, FormattersControlCharactersAndHugePastes)
{
    QStringList changes;
    auto *digits = add(new AppInput({.hint = QStringLiteral("验证码"),
        .maxLength = 6,
        .numbers = true,
        .inputFormatters = {InputFormatters::digitsOnly()},
        .onChanged = [&changes](const QString &text) { changes << text; }}));
    auto *plain = add(new AppInput({.hint = QStringLiteral("名称")}));
    showWindow();
    type(digits->field(), QStringLiteral("1a2"));
    EXPECT_EQ(digits->text(), QStringLiteral("12"));
    // The callback gets the text after filtering, so the refused "a" is not in it.
    EXPECT_EQ(changes.last(), QStringLiteral("12"));

    // The line break, tab, bell and line separator all vanish without leaving a space.
    paste(plain->field(), QStringLiteral("第一行\n第二行\t\u0007\u2028完"));
    EXPECT_EQ(plain->text(), QStringLiteral("第一行第二行完"));
    // Otherwise the next paste would be added to the seven characters already there.
    plain->field()->clear();
    paste(plain->field(), QString(1000000, QChar(0x5B57)));
    // The million characters are cut to 32767, the default maximum length of a QLineEdit.
    EXPECT_EQ(plain->text().size(), 32767);
}

TEST_F(InputControlsTest, KeepUnFocusWaitsOnlyWhenItHadTheFocus)
{
    auto *input = add(new AppInput({.hint = QStringLiteral("名称")}));
    showWindow();
    AppFocusNode *node = input->focusNode();
    // Without the focus there is nothing to settle, and the task must still come to an end.
    waitFor(node->keepUnFocus());
    node->requestFocus();
    ASSERT_TRUE(node->hasFocus());
    // The focus is given up during the call itself; what remains pending is the wait after it.
    auto settling = node->keepUnFocus();
    EXPECT_FALSE(node->hasFocus());
    EXPECT_FALSE(settling.isReady());
    // The task can be moved but not copied, and waiting for it leaves nothing running when the
    // window goes.
    waitFor(std::move(settling));
}

TEST_F(InputControlsTest, TheCountryPickerShowsAndPassesTheChosenCode)
{
    QList<CountryVo> chosen;
    auto *picker = add(new CountryCodeSelectView([&chosen](const CountryVo &country) { chosen << country; }));
    // The code shows before the country list has arrived.
    EXPECT_EQ(picker->anchorText(), QStringLiteral("+86"));
    showWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->countries().isEmpty(); }, 5000));
    // Stays -1 when the name is not in the list, which the assertion below turns into a clear
    // failure before it is used as an index.
    int hongKong = -1;
    for (int i = 0; i < picker->countries().size(); ++i) {
        if (picker->countries().at(i).name == QStringLiteral("中国香港"))
            hongKong = i;
    }
    ASSERT_GE(hongKong, 0);
    QTest::mouseClick(picker->menu(), Qt::LeftButton, {}, QPoint(5, 5));
    // The entries are read after the menu's view exists; the click alone does not promise that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->menu()->menuView() != nullptr; }, 5000));
    const auto entries = picker->menu()->entryViews();
    ASSERT_GT(entries.size(), hongKong);
    // Entries stand in the order of countries(), so the index found above picks the matching row.
    QTest::mouseClick(entries.at(hongKong), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chosen.isEmpty(); }, 5000));
    EXPECT_EQ(chosen.first().code, 852);
    EXPECT_EQ(picker->anchorText(), QStringLiteral("+852"));
    EXPECT_EQ(picker->selectedIndex(), hongKong);
}

} // namespace
