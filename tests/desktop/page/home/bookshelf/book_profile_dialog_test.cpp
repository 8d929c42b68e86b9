#include "desktop/page/home/bookshelf/book_profile_dialog.h"
#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "module/book/bookshelf_manager.h"
#include "shelf_fixture.h"
#include "testkit/case_name.h"
#include "tool/storage/file_dialogs.h"
#include "widget/button/stable_btn.h"
#include "widget/input/app_input.h"

#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

class BookProfileDialogTest : public ShelfFixture
{
protected:
    // Opens the dialog and lets its first frame (and, in edit mode, the book's information) come.
    Completer<QVariant> open(BookProfileDialog *dialog)
    {
        // The completion is handed back so that tests can tell a dialog that closed from one still
        // open.
        auto completion = dialog->open();
        settle();
        return completion;
    }

    // Searches the list for 0, where the books made by these tests appear. An unknown id records a
    // failure and gives an empty value, so the test runs on and reports it.
    BookshelfBookVo shelfBook(qint64 id)
    {
        for (const auto &book : bookshelfManager().getBookshelfBookVos(0)) {
            if (book->id == id)
                return *book;
        }
        ADD_FAILURE() << "no book " << id;
        return {};
    }

    // Text committed by the input method, as Chinese is typed.
    static void commit(QWidget *field, const QString &text)
    {
        // The text arrives as an event, so it passes through the field's own input handling and
        // limit instead of a setter.
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(field, &event);
    }

    // An unreadable file yields a marker instead of empty bytes, so it cannot match a real
    // picture.
    static QByteArray coverBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QStringList names()
    {
        QStringList out;
        for (const auto &book : bookshelfManager().getBookshelfBookVos(0))
            out << book->name;
        return out;
    }
};

TEST_F(BookProfileDialogTest, EmptyNameKeepsTheDialogOpen)
{
    auto *dialog = new BookProfileDialog(std::nullopt);
    auto completion = open(dialog);
    dialog->introInput()->setPlainText(QStringLiteral("只有简介"));
    dialog->confirmButton()->press();
    settle();
    EXPECT_EQ(toasts, QStringList {QStringLiteral("名称不能为空")});
    // The refusal shows in three ways: the toast, the open completion and a shelf still without a
    // book.
    EXPECT_FALSE(completion.isCompleted());
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(dialog->introInput()->toPlainText(), QStringLiteral("只有简介")) << "the input stays";

    // A name of spaces is a name.
    ASSERT_TRUE(waitUntil([&] { return dialog->confirmButton()->isReady(); }));
    // An ideographic space and an ordinary one; both must be stored as typed, so the name may not
    // be trimmed before the empty check or the write.
    commit(dialog->nameInput()->field(), QStringLiteral("　 "));
    dialog->confirmButton()->press();
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); })) << toasts.join(u'|').toStdString();
    EXPECT_EQ(names(), QStringList {QStringLiteral("　 ")});
}

// One name to commit and the text expected both in the field afterwards and on the shelf.
struct NameCase
{
    const char *name;
    QString typed;
    QString stored;
};

class BookNameLimitTest
    : public BookProfileDialogTest
    , public ::testing::WithParamInterface<NameCase>
{
};

// The field is read before confirming, which shows that the cut happens on input: of 21 characters
// 20 remain, and those 20 are what is stored.
TEST_P(BookNameLimitTest, NamesHoldTwentyCharacters)
{
    const NameCase &c = GetParam();
    auto *dialog = new BookProfileDialog(std::nullopt);
    auto completion = open(dialog);
    commit(dialog->nameInput()->field(), c.typed);
    EXPECT_EQ(dialog->nameInput()->text(), c.stored);
    dialog->confirmButton()->press();
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
    EXPECT_EQ(names(), QStringList {c.stored});
}

// The cases sit on both sides of the limit: 20 characters pass whole, the 21st is dropped.
INSTANTIATE_TEST_SUITE_P(Names, BookNameLimitTest,
    ::testing::Values(NameCase {"Short", QStringLiteral("长夜"), QStringLiteral("长夜")},
        NameCase {"ExactlyTwenty", QString(20, QChar(u'书')), QString(20, QChar(u'书'))},
        NameCase {"TwentyFirstIsCut", QString(21, QChar(u'书')), QString(20, QChar(u'书'))}),
    testkit::CaseName());

TEST_F(BookProfileDialogTest, NewBookGetsTheFirstPresetCoverAndTheShelfScrollsToIt)
{
    // Stands for the shelf that receives the scroll request; it has to exist before the book is
    // created.
    auto *route = new BookshelfRouteView(window->window);
    route->start();
    // A hidden shelf holds its reload, so the scroll request waits here for the test to take it
    // (a shelf that reloaded first would take it itself).
    route->setTabVisible(false);
    settle();
    auto *dialog = new BookProfileDialog(std::nullopt);
    auto completion = open(dialog);
    EXPECT_TRUE(dialog->isChosen(0));
    EXPECT_FALSE(dialog->isChosen(-1));
    commit(dialog->nameInput()->field(), QStringLiteral("新书"));
    // One character over the limit: 501 go in, 500 stay in the input, and the same 500 are
    // expected in the stored book.
    dialog->introInput()->setPlainText(QString(501, QChar(u'介')));
    EXPECT_EQ(dialog->introInput()->toPlainText().size(), BookProfileDialog::introLimit);
    dialog->confirmButton()->press();
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));

    EXPECT_TRUE(QFileInfo::exists(storage().getCacheFile(QStringLiteral("book_cover1.jpg"))))
        << "the preset is copied into the cache";
    const auto books = bookshelfManager().getBookshelfBookVos(0);
    ASSERT_EQ(books.size(), 1);
    // The stored path differs from the resource path, so equality is checked on the contents.
    EXPECT_EQ(
        coverBytes(books[0]->cover.path), coverBytes(QStringLiteral(":/assets/images/book/book_cover1.jpg")))
        << "the book keeps its own copy of the first preset";
    EXPECT_EQ(bookManager().getBookInfo(books[0]->id)->intro, QString(500, QChar(u'介')));
    // Taking the request also clears it: the first call gives true, the second false.
    EXPECT_TRUE(route->vm()->takeScrollToEnd()) << "the shelf scrolls to the new book once";
    EXPECT_FALSE(route->vm()->takeScrollToEnd());
    // Deleted by hand while the fixture's window, its parent, still exists.
    delete route;
}

TEST_F(BookProfileDialogTest, ChoosingAPresetFramesItAndEditingStoresOnlyWhatChanged)
{
    const qint64 book = newBook(QStringLiteral("原名"));
    waitFor(bookManager().modifyInfo(book, std::nullopt, std::nullopt, QStringLiteral("原简介")));

    auto *unchanged = new BookProfileDialog(shelfBook(book));
    auto first = open(unchanged);
    EXPECT_EQ(unchanged->introInput()->toPlainText(), QStringLiteral("原简介"));
    EXPECT_EQ(unchanged->nameInput()->text(), QStringLiteral("原名"));
    // Taken after the dialog has loaded, so the comparison covers just what confirming does.
    const QString before = changedCounters();
    unchanged->confirmButton()->press();
    ASSERT_TRUE(waitUntil([&] { return first.isCompleted(); }));
    EXPECT_EQ(changedCounters(), before) << "nothing changed, nothing written";

    auto *edit = new BookProfileDialog(shelfBook(book));
    auto second = open(edit);
    // Buttons count from 0 and the cover files from 1, so index 2 selects book_cover3.jpg.
    edit->presetButtons()[2]->press();
    EXPECT_TRUE(edit->isChosen(2));
    EXPECT_FALSE(edit->isChosen(0));
    EXPECT_TRUE(edit->coverFile().endsWith(QStringLiteral("book_cover3.jpg")));
    edit->introInput()->setPlainText(QStringLiteral("新简介"));
    edit->confirmButton()->press();
    ASSERT_TRUE(waitUntil([&] { return second.isCompleted(); }));
    const auto info = bookManager().getBookInfo(book);
    ASSERT_TRUE(info.has_value());
    // The name was left alone in the dialog and must come through the edit of cover and
    // introduction unchanged.
    EXPECT_EQ(info->name, QStringLiteral("原名"));
    EXPECT_EQ(info->intro, QStringLiteral("新简介"));
    EXPECT_EQ(
        coverBytes(info->cover.path), coverBytes(QStringLiteral(":/assets/images/book/book_cover3.jpg")));
}

// The platform's picker, answering what the test sets.
class PickerStandIn : public FileDialogs
{
public:
    // Records the extensions of each request, joined by commas, and leaves out whether several
    // files were allowed.
    QCoro::Task<std::optional<QStringList>> openFiles(QStringList extensions, bool multiple) override
    {
        asked << extensions.join(u',');
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> saveFile(QString, QString) override { co_return std::nullopt; }
    std::optional<QStringList> answer;
    QStringList asked;
};

// The picker lives on this function's stack, so the former one must be installed again before
// returning. The checks are EXPECTs, which do not return early; an ASSERT in the loop could skip
// that last step.
TEST_F(BookProfileDialogTest, CustomCoverPickerAnswers)
{
    PickerStandIn picker;
    FileDialogs *previous = FileDialogs::installed();
    FileDialogs::install(&picker);
    struct Case
    {
        const char *name;
        std::optional<QStringList> answer;
        QStringList toasts;
    };
    // A missing answer and an empty one differ: std::nullopt is a cancelled dialog and stays
    // silent, while an empty list is an answer without a file and brings a toast.
    const Case cases[] = {
        {"cancelled changes nothing", std::nullopt, {}},
        {"no file", QStringList {}, {QStringLiteral("图片选择失败")}},
        {"a picture, no crop page yet", QStringList {QStringLiteral("/tmp/a.png")},
            {QStringLiteral("图片裁剪暂时无法使用")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        picker.answer = c.answer;
        auto *dialog = new BookProfileDialog(std::nullopt);
        auto completion = open(dialog);
        // Read before the press, as the cover the dialog must still have afterwards.
        const QString cover = dialog->coverFile();
        dialog->customCoverButton()->press();
        settle();
        EXPECT_EQ(toasts, c.toasts);
        EXPECT_EQ(dialog->coverFile(), cover) << "the cover stays";
        EXPECT_FALSE(completion.isCompleted());
        dialog->dismiss();
    }
    // One request per case; each case opens its own dialog and presses the button once.
    EXPECT_EQ(picker.asked.size(), 3);
    EXPECT_TRUE(picker.asked.value(0).contains(QStringLiteral("png")));
    FileDialogs::install(previous);
}

TEST_F(BookProfileDialogTest, EditingABookThatIsGoneTellsAndCloses)
{
    BookshelfBookVo ghost;
    // No book was created in this test, so this id finds nothing when the dialog loads its
    // information.
    ghost.id = 987654;
    ghost.name = QStringLiteral("不存在");
    auto *dialog = new BookProfileDialog(ghost);
    auto completion = open(dialog);
    // open() has already let the load run, so the dialog is expected to be closed without any
    // button pressed.
    EXPECT_TRUE(completion.isCompleted());
    EXPECT_EQ(toasts, QStringList {QStringLiteral("书籍信息获取失败")});
}

} // namespace
