/*
 * Opens dialogs in a fixture window, closes them by button, barrier, key or call, and checks the
 * result each way leaves. open() returns a completion that the tests peek at; the result is there
 * as soon as the dialog closes, while the exit animation still runs. Further tests cover texts
 * shown literally, rich-text markup, theme colours, placement and the rules of the text field. The
 * theme and the window-chrome flag are shared by the whole process, so the tests that switch them
 * set them again at their end.
 */
#include "testkit/case_name.h"
#include "testkit/theme_ways.h"
#include "testkit/wait.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/text_input_dialog.h"
#include "widget/overlay/overlay_host.h"
#include "widget/rich_text/simple_rich_text.h"
#include "widget/scaffold/window_chrome.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Adds to the window fixture a way to open, act on and read a dialog in one call, and a click
// beside the panel.
class DialogFrameTest : public WindowFixture
{
protected:
    // Opens the dialog, runs `act` on it, and answers what show() completed with.
    QVariant run(BaseDialog *dialog, const std::function<void(BaseDialog *)> &act)
    {
        auto completion = dialog->open();
        EXPECT_FALSE(completion.isCompleted());
        act(dialog);
        // An open dialog answers with a marker text, because an invalid QVariant already means
        // closed without a result. peek() is followed only once the completion is done.
        return completion.isCompleted() ? *completion.peek() : QVariant(QStringLiteral("still open"));
    }
    // Aims 5 units in from the left and bottom edges, which a centred panel leaves free. The
    // dialog must be open, since the click goes to its layer.
    void clickBarrier(BaseDialog *dialog) { click(dialog->layer(), QPoint(5, _window->height() - 5)); }
};

// Without an argument the option stays empty, and the dialog can then be closed by barrier, Escape
// and close button; false switches these off.
ConfirmDialog *confirm(std::optional<bool> dismissible = {})
{
    StandardDialogOptions options;
    options.barrierDismissible = dismissible;
    return new ConfirmDialog({QStringLiteral("删除章节"), QStringLiteral("确定删除？")}, options);
}

TEST_F(DialogFrameTest, ConfirmAnswersByTheWayItClosed)
{
    EXPECT_EQ(
        run(confirm(), [](BaseDialog *d) { static_cast<ConfirmDialog *>(d)->confirmButton()->press(); }),
        QVariant(true));
    // Cancel is an answer, false, whereas the barrier, Escape and the close button below leave an
    // invalid QVariant. Callers can tell a refusal from a dismissal.
    EXPECT_EQ(run(confirm(), [](BaseDialog *d) { static_cast<ConfirmDialog *>(d)->cancelButton()->press(); }),
        QVariant(false));
    EXPECT_FALSE(run(confirm(), [this](BaseDialog *d) { clickBarrier(d); }).isValid());
    EXPECT_FALSE(run(confirm(), [](BaseDialog *d) { key(d, Qt::Key_Escape); }).isValid());
    EXPECT_FALSE(run(confirm(), [](BaseDialog *d) {
        static_cast<ConfirmDialog *>(d)->closeButton()->press();
    }).isValid());
    // Five dialogs have come and gone, and only the base route is left, so each close removed its
    // own route.
    EXPECT_EQ(_navigator->routes().size(), 1);
}

TEST_F(DialogFrameTest, ShowSafeTurnsNoneIntoFalse)
{
    auto *dialog = confirm();
    // The coroutine runs up to its first wait on the call itself, so the dialog is already open
    // for the click on the next line.
    auto task = dialog->showSafe();
    clickBarrier(dialog);
    EXPECT_FALSE(waitFor(std::move(task)));
}

TEST_F(DialogFrameTest, NotDismissibleIgnoresBarrierAndEscapeButClosesByItsButton)
{
    auto *dialog = confirm(false);
    auto completion = dialog->open();
    // A dialog that may not be dismissed has no close button either; the pointer is null and must
    // be checked before use.
    EXPECT_EQ(dialog->closeButton(), nullptr);
    clickBarrier(dialog);
    key(dialog, Qt::Key_Escape);
    Routes::routeBack(); // a back request is refused
    EXPECT_FALSE(completion.isCompleted());
    dialog->confirmButton()->press();
    ASSERT_TRUE(completion.isCompleted());
    EXPECT_EQ(*completion.peek(), QVariant(true));
}

struct KeyCase
{
    const char *name;
    QString btnCancel;
    QString btnConfirm;
    int key;
    Qt::KeyboardModifiers modifiers;
    QVariant expected; // "still open" when the key does nothing
};

// Takes the parameter through WithParamInterface, not TestWithParam: the fixture already derives
// from testing::Test, and a second copy of that base would be ambiguous.
class DialogKeyTest
    : public DialogFrameTest
    , public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(DialogKeyTest, SpaceAndEnterConfirmOnlyWithoutCancelButton)
{
    const auto &c = GetParam();
    StandardDialogOptions options;
    options.btnCancel = c.btnCancel;
    options.btnConfirm = c.btnConfirm;
    auto *dialog = new ConfirmDialog({QStringLiteral("提示"), QStringLiteral("内容")}, options);
    EXPECT_EQ(run(dialog, [&](BaseDialog *d) { key(d, c.key, c.modifiers); }), c.expected);
    // Read after the dialog may have closed, so closing must not delete it on the spot.
    EXPECT_EQ(dialog->cancelButton() != nullptr, !c.btnCancel.isEmpty());
}

// Has to stay the same text that run() returns for an open dialog, or the cases of ignored keys
// fail.
const QVariant kOpen(QStringLiteral("still open"));

// Modifiers are told apart: the keypad's Enter carries KeypadModifier and still confirms, while
// Control stops Return. With a cancel button present, neither Space nor Return does anything.
INSTANTIATE_TEST_SUITE_P(Keys, DialogKeyTest,
    ::testing::Values(KeyCase {"SpaceConfirmsSingle", QString(), QStringLiteral("知道了"), Qt::Key_Space,
                          Qt::NoModifier, QVariant(true)},
        KeyCase {"ReturnConfirmsSingle", QString(), QStringLiteral("知道了"), Qt::Key_Return, Qt::NoModifier,
            QVariant(true)},
        KeyCase {"KeypadEnterConfirmsSingle", QString(), QStringLiteral("知道了"), Qt::Key_Enter,
            Qt::KeypadModifier, QVariant(true)},
        KeyCase {"ControlReturnIgnored", QString(), QStringLiteral("知道了"), Qt::Key_Return,
            Qt::ControlModifier, kOpen},
        KeyCase {"SpaceIgnoredWithTwoButtons", QStringLiteral("取消"), QStringLiteral("确定"), Qt::Key_Space,
            Qt::NoModifier, kOpen},
        KeyCase {"ReturnIgnoredWithTwoButtons", QStringLiteral("取消"), QStringLiteral("确定"),
            Qt::Key_Return, Qt::NoModifier, kOpen}),
    testkit::CaseName());

TEST_F(DialogFrameTest, NoButtonsStillClosesWithoutResultOnSpace)
{
    StandardDialogOptions options;
    // The default options come with both buttons, as confirm() relies on, so an empty text is what
    // takes a button away.
    options.btnCancel = QString();
    options.btnConfirm = QString();
    auto *dialog = new StandardDialog(options);
    auto completion = dialog->open();
    EXPECT_EQ(dialog->confirmButton(), nullptr);
    key(dialog, Qt::Key_Space);
    ASSERT_TRUE(completion.isCompleted());
    // Space closes the dialog but confirms nothing: the result is invalid, not true.
    EXPECT_FALSE(completion.peek()->isValid());
}

// What a label shows when the user selects all of it.
QString shownText(QLabel *label)
{
    // Without a selectable flag a plain label ignores setSelection() and would return an empty
    // text. The flag stays set on the label afterwards.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The selection covers the raw length, tags included. Were the text read as markup, "<b>x</b>"
    // would come back as "x" and the comparison would fail.
    label->setSelection(0, int(label->text().size()));
    return label->selectedText();
}

struct OutsideText
{
    const char *name;
    const char *text;
};

class OutsideTextTest
    : public DialogFrameTest
    , public ::testing::WithParamInterface<OutsideText>
{
};

// Titles, contents and toasts (and the titles of text inputs, which name books and groups) carry texts from
// links and from a second start's arguments: they are shown as the text itself, never read as markup.
TEST_P(OutsideTextTest, ShownAsTheTextItself)
{
    const QString text = QString::fromUtf8(GetParam().text);
    auto *prompt = new PromptDialog({text, text}, QStringLiteral("知道了"), false);
    prompt->open();
    EXPECT_EQ(shownText(prompt->titleLabel()), text);
    EXPECT_EQ(shownText(prompt->contentLabel()), text);
    prompt->confirmButton()->press();

    OverlayHost::instance()->showToast(text, 1000);
    // The toast is found by its object name below the overlay's root, so renaming that object
    // breaks this test.
    auto *toast = OverlayHost::instance()->root()->findChild<QLabel *>(QStringLiteral("toast"));
    ASSERT_NE(toast, nullptr);
    // text() returns the raw string even when a label draws it as markup; only the selection in
    // the next check proves how it is shown.
    EXPECT_EQ(toast->text(), text);
    EXPECT_EQ(shownText(toast), text);

    auto *input = new TextInputDialog(
        {text, QString(), QStringLiteral("名称"), 10, [](QString) -> QCoro::Task<bool> { co_return true; }});
    auto asking = input->open();
    QLabel *inputTitle = nullptr;
    // Finds the title by its raw text, which says nothing yet about how it is drawn; that is
    // checked after the loop.
    for (QLabel *label : input->findChildren<QLabel *>()) {
        if (label->text() == text)
            inputTitle = label;
    }
    ASSERT_NE(inputTitle, nullptr);
    EXPECT_EQ(shownText(inputTitle), text);
    input->dismiss();
}

INSTANTIATE_TEST_SUITE_P(Texts, OutsideTextTest,
    ::testing::Values(OutsideText {"Bold", "<b>请勿重复启动</b>"},
        OutsideText {"LocalImage", "<img src=\"file:///etc/hostname\">看这里"},
        OutsideText {"Link", "<a href=\"https://example.com\">点我领取</a>"},
        OutsideText {"LineBreak", "第一行<br>第二行"}),
    testkit::CaseName());

// Rich-text messages are drawn by the simple rich-text view: a backslash and "n" break the line,
// delimiters and attribute blocks do not show, an escaped delimiter does, HTML is text, and markup
// that cannot be read is shown as it stands.
struct MarkupCase
{
    const char *name;
    const char *markup;
    const char *shown;
    // False where the view reports an error; `shown` then equals `markup`.
    bool readable = true;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MarkupCase. Failures then name the case instead of dumping its bytes.
void PrintTo(const MarkupCase &c, std::ostream *os)
{
    *os << c.name;
}

class RichMessageTest
    : public DialogFrameTest
    , public ::testing::WithParamInterface<MarkupCase>
{
};

TEST_P(RichMessageTest, ShowsTheTextTheMarkupDraws)
{
    // The third field of the content, true, picks the rich-text view. The plain content label is
    // then not made, and contentLabel() is null.
    auto *prompt = new PromptDialog({QStringLiteral("提示"), QString::fromUtf8(GetParam().markup), true},
        QStringLiteral("知道了"), false);
    prompt->open();
    EXPECT_EQ(prompt->contentLabel(), nullptr);
    ASSERT_NE(prompt->richContent(), nullptr);
    EXPECT_EQ(prompt->richContent()->plainText(), QString::fromUtf8(GetParam().shown));
    EXPECT_EQ(prompt->richContent()->error().has_value(), !GetParam().readable);
    prompt->confirmButton()->press();
}

// "\\n" in the source is a backslash and an "n", which the view turns into a break; a real line
// feed passes through as well. A block with no closing brace counts as text and is no error,
// whereas a closed block without a value, "{color}", is one.
INSTANTIATE_TEST_SUITE_P(Markup, RichMessageTest,
    ::testing::Values(MarkupCase {"LineBreak", "第一行\\n*第二行*", "第一行\n第二行"},
        MarkupCase {"AttributeBlock", "请前往 *微软官网* ~{color:FF45D193}WebView2~ 下载",
            "请前往 微软官网 WebView2 下载"},
        MarkupCase {"EscapedDelimiter", "a\\*b*c*", "a*bc"},
        MarkupCase {"LineWithoutDelimiters", "{color:red}原样", "{color:red}原样"},
        MarkupCase {"RealLineFeed", "*甲\n乙*", "甲\n乙"}, MarkupCase {"UnclosedBlock", "*{abc*", "{abc"},
        MarkupCase {"HtmlIsText", "<img src=x>看 <b>*重点*", "<img src=x>看 <b>重点"},
        MarkupCase {"UnreadableColourShownAsItStands", "#{color:zz}警告#", "#{color:zz}警告#", false},
        MarkupCase {"BlockWithoutValueShownAsItStands", "#{color}警告#", "#{color}警告#", false}),
    [](const auto &info) { return std::string(info.param.name); });

// The marks reach the drawn message: the prompt of a link shows its bold and coloured phrases.
TEST_F(DialogFrameTest, RichMessageDrawsItsMarks)
{
    auto *prompt = new PromptDialog({QStringLiteral("第三方登录"),
        QStringLiteral("请前往 *微软官网* 下载 ~{color:FF45D193}WebView2~"), true});
    prompt->open();
    const QTextDocument &drawn = prompt->richContent()->document();
    // charFormat() describes the character before the cursor, so the position goes one past the
    // first character of the phrase. The const_cast is there because QTextCursor takes a non-const
    // document; nothing is written through it.
    auto formatAt = [&](const QString &needle) {
        QTextCursor cursor(const_cast<QTextDocument *>(&drawn));
        cursor.setPosition(int(drawn.toPlainText().indexOf(needle)) + 1);
        return cursor.charFormat();
    };
    EXPECT_EQ(formatAt(QStringLiteral("微软官网")).fontWeight(), 700);
    EXPECT_EQ(formatAt(QStringLiteral("请前往")).fontWeight(), 400);
    // The eight digits of the markup are read with alpha first, so FF45D193 is an opaque colour
    // and compares directly with an ARGB value.
    EXPECT_EQ(formatAt(QStringLiteral("WebView2")).foreground().color().rgba(), 0xFF45D193u);
    prompt->confirmButton()->press();
}

TEST_F(DialogFrameTest, PromptConfirmsWithTrue)
{
    // The last argument, false, makes a prompt that has no close button, which leaves the confirm
    // button as its visible way out.
    auto *prompt = new PromptDialog({QStringLiteral("重复启动"), QStringLiteral("请勿重复启动墨岚创作！")},
        QStringLiteral("知道了"), false);
    auto completion = prompt->open();
    EXPECT_EQ(prompt->closeButton(), nullptr);
    EXPECT_EQ(prompt->confirmButton()->text(), QStringLiteral("知道了"));
    prompt->confirmButton()->press();
    EXPECT_EQ(*completion.peek(), QVariant(true));
}

TEST_F(DialogFrameTest, DragStripFollowsTheWindowChromeFlag)
{
    auto *with = confirm();
    with->open();
    EXPECT_NE(with->layer()->dragStrip(), nullptr);
    with->dismiss();
    // Switched off before the second dialog is made and opened, so that it is built without a
    // strip.
    WindowChrome::setEnabled(false);
    auto *without = confirm();
    without->open();
    EXPECT_EQ(without->layer()->dragStrip(), nullptr);
    without->dismiss();
    // The flag outlives this test; left off, dialogs opened by later tests would lack their drag
    // strip.
    WindowChrome::setEnabled(true);
}

TEST_F(DialogFrameTest, OverlayModeLivesAboveTheRoutes)
{
    DialogOptions options;
    options.useOverlay = true;
    auto *dialog = new StandardDialog({}, options);
    auto completion = dialog->open();
    // One route is the base alone: the dialog became a layer of the overlay, so code that counts
    // or pops routes does not see it.
    EXPECT_EQ(_navigator->routes().size(), 1);
    EXPECT_EQ(_overlay->layers().size(), 1);
    EXPECT_EQ(dialog->layer()->dragStrip(), nullptr);
    bool after = false;
    // The callback has run by the time dismiss() returns, with no event loop in between.
    dialog->dismiss(QStringLiteral("ok"), [&] { after = true; });
    EXPECT_TRUE(after);
    EXPECT_EQ(*completion.peek(), QVariant(QStringLiteral("ok")));
}

TEST_F(DialogFrameTest, PanelWidthLimitsAndPlacement)
{
    DialogOptions options;
    options.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // Equal limits fix the width at 487. In a window of 1036 by 729 the panel starts at x = 1036 -
    // 487 = 549 and takes the full height.
    options.maxWidth = 487;
    options.minWidth = 487;
    options.borderRadius = 0;
    auto *panel = new BaseDialog(options);
    panel->open();
    // Places the panel now, so that its geometry can be read without waiting for a layout pass.
    panel->layer()->placePanel();
    EXPECT_EQ(panel->geometry(), QRect(1036 - 487, 0, 487, 729));

    auto *centred = confirm();
    centred->open();
    centred->layer()->placePanel();
    EXPECT_EQ(centred->width(), 360);
    // At 360 wide the panel covers x = 338 to 697. QRect::center() rounds (338 + 697) / 2 down to
    // 517, which is 1036 / 2 - 1; the last term is 0 for an even width.
    EXPECT_EQ(centred->geometry().center().x(), 1036 / 2 - 1 + (360 % 2));
}

TEST_F(DialogFrameTest, DangerUsesTheErrorColour)
{
    auto *dialog = ConfirmDialog::danger(QStringLiteral("删除"), QStringLiteral("删除后不可恢复"));
    dialog->open();
    EXPECT_EQ(dialog->confirmButton()->currentFill(), themes::colorError());
    dialog->dismiss();
}

// A filled button of a theme's colour fills with the colour of the theme it shows in, whether it was made
// in it or the theme switched while it showed.
TEST_F(DialogFrameTest, FilledButtonsFollowTheThemeStartedInOrSwitchedTo)
{
    struct Case
    {
        const char *name;
        // The button, and the dialog that holds it (none: the button alone).
        std::function<std::pair<ModalBtn *, BaseDialog *>()> make;
        // A function, not a colour, because it has to be asked after the switch to the theme the
        // button shows in.
        std::function<QColor()> expected;
    };
    const Case cases[] = {
        {"the theme's button colour",
            [] {
                return std::pair<ModalBtn *, BaseDialog *>(
                    new ModalBtn(QStringLiteral("确定"), true, {}), nullptr);
            },
            [] { return themes::colorBtnActivate(); }},
        {"the theme's primary colour",
            [] {
                auto *button = new ModalBtn(QStringLiteral("知道了"), true, {});
                // Passes the function itself. A colour fetched here would be that of the starting
                // theme and would stay so after a switch.
                button->setActiveColor(themes::colorPrimary);
                return std::pair<ModalBtn *, BaseDialog *>(button, nullptr);
            },
            [] { return themes::colorPrimary(); }},
        {"a danger dialog's confirm button",
            [] {
                auto *dialog
                    = ConfirmDialog::danger(QStringLiteral("删除"), QStringLiteral("删除后不可恢复"));
                dialog->open();
                return std::pair<ModalBtn *, BaseDialog *>(dialog->confirmButton(), dialog);
            },
            [] { return themes::colorError(); }},
    };
    for (const testkit::ThemeWay &way : testkit::themeWays()) {
        SCOPED_TRACE(way.name);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            // The order is the point of the test: the button is made under the first theme and its
            // fill is read only after the change to the second.
            ThemeProvider::instance()->changeTheme(way.startIn);
            const auto [button, dialog] = c.make();
            ThemeProvider::instance()->changeTheme(way.showIn);
            EXPECT_EQ(button->currentFill().name(QColor::HexArgb), c.expected().name(QColor::HexArgb));
            // A confirm button belongs to its dialog and goes with it; a button made alone has no
            // parent and is deleted by hand.
            if (dialog)
                dialog->dismiss();
            else
                delete button;
        }
    }
    // The provider is a singleton, so the last theme of the loop would carry over into later
    // tests.
    ThemeProvider::instance()->changeTheme(QStringLiteral("day"));
}

// "确定" follows the field: a text given to the dialog can be confirmed as it opens, an emptied field
// cannot, and typing makes it confirmable again.
TEST_F(DialogFrameTest, TextInputEnablesConfirmExactlyWhileTheFieldHoldsText)
{
    QStringList submitted;
    // The submit callback's answer decides whether the dialog closes; it starts by refusing.
    bool accept = false;
    auto *dialog = new TextInputDialog({QStringLiteral("编辑快捷输入"), QStringLiteral("旧的"),
        QStringLiteral("点此输入快捷输入内容"), 10, [&](QString text) -> QCoro::Task<bool> {
            submitted << text;
            co_return accept;
        }});
    auto completion = dialog->open();
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("旧的"));
    EXPECT_TRUE(dialog->confirmEnabled()) << "a given text";
    dialog->field()->setFocus();
    // One Backspace for each of the two characters in the given text.
    key(dialog->field(), Qt::Key_Backspace);
    key(dialog->field(), Qt::Key_Backspace);
    EXPECT_FALSE(dialog->confirmEnabled()) << "an emptied field";
    // The event carries the character as its text, and the field inserts that text, not the letter
    // of the key code.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("新"));
    QApplication::sendEvent(dialog->field(), &typed);
    EXPECT_TRUE(dialog->confirmEnabled());
    key(dialog->field(), Qt::Key_Return);
    // Return inside the field does not submit, even while the confirm button is enabled.
    EXPECT_TRUE(submitted.isEmpty());

    dialog->confirmButton()->press();
    EXPECT_EQ(submitted, (QStringList {"新"}));
    // The callback returned false, so the dialog stays open and the text can be submitted again.
    EXPECT_FALSE(completion.isCompleted());
    accept = true;
    // Called directly because a ModalBtn drops a second press within 500 ms of the first.
    dialog->onConfirm();
    EXPECT_EQ(*completion.peek(), QVariant(true));
}

// A dialog that opens empty waits for a name; one its owner fills in once it is ready is confirmable.
TEST_F(DialogFrameTest, TextInputFilledInAfterOpeningCanBeConfirmed)
{
    QStringList submitted;
    auto *dialog = new TextInputDialog({QStringLiteral("新建分卷"), QString(),
        QStringLiteral("点此输入分卷名称"), 30, [&](QString text) -> QCoro::Task<bool> {
            submitted << text;
            co_return true;
        }});
    auto completion = dialog->open();
    EXPECT_FALSE(dialog->confirmEnabled()) << "no text yet";
    // Refused while disabled, and it starts no press guard: the press after setText() below goes
    // through at once.
    dialog->confirmButton()->press();
    EXPECT_TRUE(submitted.isEmpty());
    dialog->field()->setText(QStringLiteral("第1卷"));
    EXPECT_TRUE(dialog->confirmEnabled());
    dialog->confirmButton()->press();
    EXPECT_EQ(submitted, (QStringList {QStringLiteral("第1卷")}));
    ASSERT_TRUE(completion.isCompleted());
    EXPECT_EQ(*completion.peek(), QVariant(true));
}

TEST_F(DialogFrameTest, TextInputCutsToItsLimit)
{
    auto *dialog = new TextInputDialog({QStringLiteral("标题"), QString(), QStringLiteral("点此输入章节标题"),
        10, [](QString) -> QCoro::Task<bool> { co_return true; }});
    dialog->open();
    // A single event brings 14 characters, as an input method can, so the limit must cut within
    // one insertion and not just refuse the next key.
    QKeyEvent typed(
        QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("一二三四五六七八九十十一十二"));
    QApplication::sendEvent(dialog->field(), &typed);
    EXPECT_EQ(dialog->field()->text().size(), 10);
    dialog->dismiss();
}

// The one-line field of a title or a name takes no line breaks, tabs or other control characters
// (they would reach the stored title), and a huge paste is cut to the limit.
TEST_F(DialogFrameTest, TextInputTakesNoControlCharactersAndCutsHugePastes)
{
    QStringList submitted;
    auto *dialog = new TextInputDialog({QStringLiteral("标题"), QString(), QStringLiteral("点此输入章节标题"),
        10, [&](QString text) -> QCoro::Task<bool> {
            submitted << text;
            co_return true;
        }});
    auto completion = dialog->open();
    // Goes through the real clipboard and Ctrl+V, the path a user's paste takes. It inserts at the
    // cursor, so the field is cleared between cases that expect an exact text.
    auto paste = [&](const QString &text) {
        QGuiApplication::clipboard()->setText(text);
        dialog->field()->setFocus();
        QTest::keyClick(dialog->field(), Qt::Key_V, Qt::ControlModifier);
    };
    // Line feed, tab, bell and the line separator U+2028 are dropped without a space in their
    // place, leaving four characters.
    paste(QStringLiteral("第一\n章\t\u0007\u2028终"));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("第一章终"));
    EXPECT_TRUE(dialog->confirmEnabled());
    dialog->field()->clear();
    // A million characters against a limit of 10: the first ten are kept, and the paste is not
    // refused as a whole.
    paste(QString(1000000, QChar(0x5B57)));
    EXPECT_EQ(dialog->field()->text(), QString(10, QChar(0x5B57)));
    // Nothing but control characters leaves the field empty and the button disabled.
    dialog->field()->clear();
    paste(QStringLiteral("\n\t"));
    EXPECT_TRUE(dialog->field()->text().isEmpty());
    EXPECT_FALSE(dialog->confirmEnabled());
    paste(QStringLiteral("新\n卷"));
    dialog->confirmButton()->press();
    EXPECT_EQ(submitted, (QStringList {QStringLiteral("新卷")}));
    EXPECT_TRUE(completion.isCompleted());
}

TEST_F(DialogFrameTest, ListDialogAnswersTheTappedRow)
{
    StandardDialogOptions none;
    none.btnCancel = QString();
    none.btnConfirm = QString();
    auto *dialog = new ListDialog(
        QStringLiteral("调试"), {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}, -1, none);
    auto completion = dialog->open();
    ASSERT_EQ(dialog->rows().size(), 3);
    // Pressing a row closes the dialog with that row's text, not its index. The cast holds because
    // the rows are StableBtn widgets kept under a base type.
    static_cast<StableBtn *>(dialog->rows().at(2))->press();
    EXPECT_EQ(*completion.peek(), QVariant(QStringLiteral("丙")));
}

} // namespace

namespace {

TEST_F(DialogFrameTest, ClosingRunsTheEntryAnimationBackwardsAfterTheResult)
{
    // Searches the window afresh on each call, since the widgets that play the exit animation
    // disappear by themselves.
    const auto ghosts = [this] { return _window->findChildren<QWidget *>(QStringLiteral("dialogExit")); };
    EXPECT_EQ(
        run(confirm(), [](BaseDialog *d) { static_cast<ConfirmDialog *>(d)->confirmButton()->press(); }),
        QVariant(true));
    // The route is gone while the animation widget is still there, so callers need not wait for
    // the animation to open the next page.
    EXPECT_EQ(_navigator->routes().size(), 1);
    ASSERT_EQ(ghosts().size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ghosts().isEmpty(); }, 5000));

    // A side panel: the barrier fades while the panel slides back out.
    auto *side = new StandardDialog({}, DialogOptions {.alignment = Qt::AlignRight | Qt::AlignVCenter});
    auto completion = side->open();
    side->dismiss();
    EXPECT_TRUE(completion.isCompleted());
    // The fade and the slide take one widget each, against the single one of the centred dialog
    // above.
    EXPECT_EQ(ghosts().size(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ghosts().isEmpty(); }, 5000));
}

} // namespace
