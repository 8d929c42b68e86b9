/*
 * Drives the random name dialog through its own buttons and fields over a small seeded table, so
 * that the names a draw can give are known beforehand. SetUp fills the table, open() shows a
 * dialog, and the tests click options, commit text and look at the texts of the grid's cells. A
 * draw is random and its result comes some time after the click, so most checks poll the grid and
 * compare it with a set of possible names. The last test takes the whole way through the writing
 * page, from the feature to the clipboard and into the chapter.
 */
#include "data/database/random_name/random_name_dao.h"
#include "data/database/random_name/random_name_database.h"
#include "desktop/page/home/write/random_name/write_random_name_dialog.h"
#include "desktop/page/home/write/write_page.h"
#include "module/book/chapter_manager.h"
#include "module/write/session/article_session.h"
#include "module/write/session/writer_model.h"
#include "module/write/write_feature_registry.h"
#include "testkit/book/book_window_fixture.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/input_area.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

// The dialog over a name table of the test's own, in the program's window.
class RandomNameDialogTest : public BookWindowFixture
{
protected:
    void SetUp() override
    {
        BookWindowFixture::SetUp();
        RandomNameDatabase::init(dataDir);
        QList<RandomNamePo> rows;
        // Adds one row for each text. In the rows below, location 1 is the front part of a name, 2
        // the back part and 0 a name that stands alone. Condition 1 and 2 part male from female
        // given names, and -1 is used where no such choice exists.
        const auto add
            = [&rows](int type, int location, int category, int condition, const QStringList &texts) {
                  for (const QString &text : texts)
                      rows << RandomNamePo::of(type, location, category, condition, text);
              };
        // Single and double surnames share the same type, location and category, so only the
        // length of the text can tell 单姓 from 复姓.
        add(1, 1, 1, -1,
            {QStringLiteral("李"), QStringLiteral("王"), QStringLiteral("张"), QStringLiteral("赵"),
                QStringLiteral("欧阳"), QStringLiteral("司马")});
        // Two given names for each gender keep the grid small enough to count: one gender gives
        // two names, both together give four.
        add(1, 2, 1, 1, {QStringLiteral("长风"), QStringLiteral("云起")});
        add(1, 2, 1, 2, {QStringLiteral("婉清"), QStringLiteral("如雪")});
        add(1, 1, 2, -1, {QStringLiteral("佐藤")});
        add(1, 2, 2, 1, {QStringLiteral("健太")});
        add(1, 1, 3, -1, {QStringLiteral("Smith")});
        add(1, 2, 3, 1, {QStringLiteral("John")});
        add(2, 1, 1, -1, {QStringLiteral("青"), QStringLiteral("云")});
        add(2, 2, 1, -1, {QStringLiteral("州")});
        add(2, 1, 2, -1, {QStringLiteral("阿尔")});
        add(2, 2, 2, -1, {QStringLiteral("堡")});
        add(2, 0, 3, -1, {QStringLiteral("龙渊之境"), QStringLiteral("星落之海")});
        // Each technique category has one row with its own digit, so a cell shows which category
        // it was drawn from.
        add(3, 0, 1, -1, {QStringLiteral("玄1")});
        add(3, 0, 2, -1, {QStringLiteral("魔2")});
        add(3, 0, 3, -1, {QStringLiteral("武3")});
        add(4, 1, 1, -1, {QStringLiteral("天剑"), QStringLiteral("青云")});
        add(4, 2, 1, -1, {QStringLiteral("门")});
        // A whole rank system is one row with its ranks parted by semicolons. Each rank gets the
        // suffix of the next row, which makes 练气期, 筑基期 and 金丹期 out of this one text.
        add(5, 1, 1, -1, {QStringLiteral("练气;筑基;金丹")});
        add(5, 2, 1, -1, {QStringLiteral("期")});
        // One row for each type from 6 to 11, so every option of the last tab has exactly one
        // possible name, such as 物6 for the beasts and 物11 for the weapons.
        for (int type = 6; type <= 11; ++type)
            add(type, 0, -1, -1, {QStringLiteral("物%1").arg(type)});
        RandomNameDatabase::instance().randomNameDao().createOrUpdateList(rows);
    }

    void TearDown() override
    {
        // The base fixture is torn down first, so the database is still open while it cleans up.
        BookWindowFixture::TearDown();
        RandomNameDatabase::closeDb();
    }

    WriteRandomNameDialog *open()
    {
        auto *dialog = new WriteRandomNameDialog;
        completions.append(dialog->open());
        WriteRandomNameDialog *shown = openDialog<WriteRandomNameDialog>();
        // The dialog found in the window must be the one just made, not one left over from an
        // earlier case. ASSERT_EQ can't be used here, because it needs a function that returns
        // void.
        EXPECT_EQ(shown, dialog);
        return shown;
    }

    // Keeps the order of the grid, which the rank system test and the failed draw test depend on.
    static QStringList cellTexts(WriteRandomNameDialog *dialog)
    {
        QStringList texts;
        for (QPushButton *cell : dialog->cells())
            texts << cell->text();
        return texts;
    }

    // Clicks the option and waits for the grid to change to names that all pass.
    static bool drawsAfter(WriteRandomNameDialog *dialog, const std::function<bool(const QString &)> &kind)
    {
        // Only polls; the caller has made its clicks before. The check for an empty grid is needed
        // because std::all_of is true for an empty list. A grid that still shows the names of the
        // draw before is simply looked at again until they fit or the wait gives up.
        return waitUntil([&] {
            const QStringList names = cellTexts(dialog);
            return !names.isEmpty() && std::all_of(names.begin(), names.end(), kind);
        });
    }

    static void click(WriteRandomNameDialog *dialog, const QString &option)
    {
        // An option can exist while it is hidden, as 单姓 is under 日本, so both are checked before
        // the click. A failed ASSERT leaves only this helper, and the calling test goes on.
        QPushButton *button = dialog->option(option);
        ASSERT_NE(button, nullptr) << option.toStdString();
        ASSERT_TRUE(button->isVisible()) << option.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Text committed by an input method, as Chinese is typed.
    static void commit(QLineEdit *field, const QString &text)
    {
        // sendEvent returns after the field has handled the event, so callers can read the text on
        // the next line. The commit string goes in at the cursor and adds to what the field holds,
        // where setText would replace it.
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(field, &event);
    }

    // Drops order and duplicates, for draws whose order is random.
    static QSet<QString> set(const QStringList &list) { return {list.cbegin(), list.cend()}; }

    // One completer for each open() call, kept for as long as the fixture lives, since open()
    // returns while its dialog is still showing.
    QList<Completer<QVariant>> completions;
};

TEST_F(RandomNameDialogTest, OpensOnChinesePersonsWithSingleSurnamesAndMaleNames)
{
    WriteRandomNameDialog *dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->tabButtons().size(), 6);
    EXPECT_TRUE(dialog->tabButtons().at(0)->isChecked());
    EXPECT_EQ(dialog->tabButtons().at(0)->text(), QStringLiteral("人名"));
    for (const QString &selected : {QStringLiteral("中国"), QStringLiteral("单姓"), QStringLiteral("男")})
        EXPECT_TRUE(dialog->option(selected)->isChecked()) << selected.toStdString();
    for (const QString &other : {QStringLiteral("日本"), QStringLiteral("复姓"), QStringLiteral("女")})
        EXPECT_FALSE(dialog->option(other)->isChecked()) << other.toStdString();
    // 单姓: surnames of one character; male given names.
    QSet<QString> possible;
    // Four single surnames with two male given names make eight possible names. 欧阳 and 司马 are left
    // out, so a draw that mixed in a double surname would fail.
    for (const QString &surname :
        {QStringLiteral("李"), QStringLiteral("王"), QStringLiteral("张"), QStringLiteral("赵")}) {
        for (const QString &given : {QStringLiteral("长风"), QStringLiteral("云起")})
            possible << surname + given;
    }
    ASSERT_TRUE(drawsAfter(dialog, [&](const QString &name) { return possible.contains(name); }));
    EXPECT_EQ(dialog->cells().size(), 2) << "pairs stop at the two male given names";
    dialog->dismiss();
}

TEST_F(RandomNameDialogTest, EachTabDrawsNamesOfTheKindItsOptionsAskFor)
{
    using Step = std::function<void(WriteRandomNameDialog *)>;
    // Steps are stored as functions because the table of cases is built before the dialog they act
    // on exists.
    const auto tab = [](int index) -> Step {
        return [index](WriteRandomNameDialog *d) {
            QTest::mouseClick(d->tabButtons().at(index), Qt::LeftButton);
        };
    };
    const auto press = [](const QString &option) -> Step {
        // The option is captured by value: the step runs long after the argument it was made from
        // is gone.
        return [option](WriteRandomNameDialog *d) { click(d, option); };
    };
    // Takes the getter of the field instead of the field, which is looked up once the step has its
    // dialog. The text is followed by a click on 随机生成, so that a draw is made with the text in
    // place.
    const auto type = [](QLineEdit *(WriteRandomNameDialog::*field)() const, const QString &text) -> Step {
        return [field, text](WriteRandomNameDialog *d) {
            QLineEdit *edit = (d->*field)();
            edit->setFocus();
            commit(edit, text);
            click(d, QStringLiteral("随机生成"));
        };
    };
    // The list is taken and captured by value, since the returned predicate outlives this call.
    const auto oneOf
        = [](QStringList names) { return [names](const QString &name) { return names.contains(name); }; };
    struct Case
    {
        const char *name;
        QList<Step> steps;
        std::function<bool(const QString &)> kind;
        // Only the random gender case sets it. Its predicate accepts every name that isn't empty,
        // so a draw of male names alone would pass too; the size of 4, two given names of each
        // gender, is what shows that both were drawn.
        qsizetype count = -1; // the number of names, when it tells the options apart
    };
    // Each expectation follows from the seeded rows and the options a new dialog starts with. 欧阳
    // typed while 男 is selected leaves only 欧阳长风 and 欧阳云起. A typed suffix takes the place of the
    // drawn one, so 城 instead of 州 gives 青城 and 云城. Western names put the given name first with a
    // dot after it, so Stark and the seeded John give John.Stark.
    const QList<Case> cases {
        {"own surname on every name", {type(&WriteRandomNameDialog::surnameField, QStringLiteral("欧阳"))},
            oneOf({QStringLiteral("欧阳长风"), QStringLiteral("欧阳云起")})},
        {"double surnames", {press(QStringLiteral("复姓"))},
            oneOf({QStringLiteral("欧阳长风"), QStringLiteral("欧阳云起"), QStringLiteral("司马长风"),
                QStringLiteral("司马云起")})},
        {"female given names", {press(QStringLiteral("女"))},
            [](const QString &name) {
                // Only the ending is checked, because any of the single surnames may stand before
                // it.
                return name.endsWith(QStringLiteral("婉清")) || name.endsWith(QStringLiteral("如雪"));
            }},
        {"random gender draws both", {press(QStringLiteral("随机"))},
            [](const QString &name) { return !name.isEmpty(); }, 4},
        {"Japanese names", {press(QStringLiteral("日本"))}, oneOf({QStringLiteral("佐藤健太")})},
        {"Western own surname after a dot",
            {press(QStringLiteral("西方")),
                type(&WriteRandomNameDialog::surnameField, QStringLiteral("Stark"))},
            oneOf({QStringLiteral("John.Stark")})},
        {"eastern places", {tab(1)}, oneOf({QStringLiteral("青州"), QStringLiteral("云州")})},
        {"western places", {tab(1), press(QStringLiteral("西方"))}, oneOf({QStringLiteral("阿尔堡")})},
        {"own place suffix", {tab(1), type(&WriteRandomNameDialog::placeSuffixField, QStringLiteral("城"))},
            oneOf({QStringLiteral("青城"), QStringLiteral("云城")})},
        {"fantasy places are whole names", {tab(1), press(QStringLiteral("奇幻"))},
            oneOf({QStringLiteral("龙渊之境"), QStringLiteral("星落之海")})},
        {"xuanhuan moves by default", {tab(2)}, oneOf({QStringLiteral("玄1")})},
        {"fantasy magic", {tab(2), press(QStringLiteral("奇幻魔法"))}, oneOf({QStringLiteral("魔2")})},
        {"factions", {tab(3)}, oneOf({QStringLiteral("天剑门"), QStringLiteral("青云门")})},
        {"own faction suffix", {tab(3), type(&WriteRandomNameDialog::powerSuffixField, QStringLiteral("宗"))},
            oneOf({QStringLiteral("天剑宗"), QStringLiteral("青云宗")})},
        {"one rank system", {tab(4)},
            oneOf({QStringLiteral("练气期"), QStringLiteral("筑基期"), QStringLiteral("金丹期")})},
        {"beasts", {tab(5)}, oneOf({QStringLiteral("物6")})},
        {"elixirs", {tab(5), press(QStringLiteral("灵丹妙药"))}, oneOf({QStringLiteral("物7")})},
        {"monsters", {tab(5), press(QStringLiteral("西幻魔兽"))}, oneOf({QStringLiteral("物8")})},
        {"secret manuals", {tab(5), press(QStringLiteral("招式秘籍"))}, oneOf({QStringLiteral("物9")})},
        {"treasures", {tab(5), press(QStringLiteral("天材地宝"))}, oneOf({QStringLiteral("物10")})},
        {"weapons", {tab(5), press(QStringLiteral("武器法宝"))}, oneOf({QStringLiteral("物11")})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteRandomNameDialog *dialog = open();
        ASSERT_NE(dialog, nullptr);
        // The draw made on opening has to arrive before the steps run, so that the names checked
        // afterwards come from the steps.
        ASSERT_TRUE(waitUntil([&] { return !dialog->cells().isEmpty(); }));
        for (const Step &step : c.steps)
            step(dialog);
        EXPECT_TRUE(drawsAfter(dialog, c.kind)) << cellTexts(dialog).join(QLatin1Char(' ')).toStdString();
        if (c.count >= 0) {
            // The predicate may already hold for the two names drawn on opening, so the size is
            // polled as well instead of being read once.
            EXPECT_TRUE(waitUntil([&] { return dialog->cells().size() == c.count; }))
                << cellTexts(dialog).join(QLatin1Char(' ')).toStdString();
        }
        dialog->dismiss();
        // Gives the dismissed dialog time to go before the next open() looks for a dialog of the
        // same type.
        settle();
    }
}

TEST_F(RandomNameDialogTest, RankSystemKeepsItsOrderAndTechniquesMixWhenRandom)
{
    WriteRandomNameDialog *dialog = open();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->tabButtons().at(4), Qt::LeftButton);
    // Compared as a list, not as a set: the ranks must stand in the order they have in their row.
    ASSERT_TRUE(waitUntil([&] {
        return cellTexts(dialog)
            == QStringList({QStringLiteral("练气期"), QStringLiteral("筑基期"), QStringLiteral("金丹期")});
    }));
    QTest::mouseClick(dialog->tabButtons().at(2), Qt::LeftButton);
    click(dialog, QStringLiteral("随机"));
    EXPECT_TRUE(dialog->option(QStringLiteral("随机"))->isChecked());
    EXPECT_FALSE(dialog->option(QStringLiteral("玄幻招式"))->isChecked());
    // Each of the three categories has one row, so a mixed draw has to show all three names. Their
    // order is free, hence the sets.
    ASSERT_TRUE(waitUntil([&] {
        return set(cellTexts(dialog))
            == QSet<QString>({QStringLiteral("玄1"), QStringLiteral("魔2"), QStringLiteral("武3")});
    }));
    dialog->dismiss();
}

TEST_F(RandomNameDialogTest, CountryAndSurnameFieldRules)
{
    WriteRandomNameDialog *dialog = open();
    ASSERT_NE(dialog, nullptr);
    QLineEdit *surname = dialog->surnameField();
    surname->setFocus();
    // Three characters are committed at once and the first two stay, so the limit cuts the text
    // instead of refusing it. With a surname typed, neither 单姓 nor 复姓 is selected any more.
    commit(surname, QStringLiteral("司马相"));
    EXPECT_EQ(surname->text(), QStringLiteral("司马")) << "two characters for Chinese surnames";
    EXPECT_FALSE(dialog->option(QStringLiteral("单姓"))->isChecked());
    EXPECT_FALSE(dialog->option(QStringLiteral("复姓"))->isChecked());

    click(dialog, QStringLiteral("日本"));
    EXPECT_EQ(surname->text(), QStringLiteral("司马")) << "日本 keeps the field";
    EXPECT_FALSE(dialog->option(QStringLiteral("单姓"))->isVisible());
    EXPECT_FALSE(dialog->option(QStringLiteral("复姓"))->isVisible());
    // 司马 is still in the field, so 2 + 9 = 11 characters are cut to the 10 that the other
    // countries allow.
    commit(surname, QStringLiteral("一二三四五六七八九"));
    EXPECT_EQ(surname->text().size(), 10) << "ten characters for other countries";

    click(dialog, QStringLiteral("中国"));
    EXPECT_TRUE(surname->text().isEmpty()) << "中国 empties the field";
    EXPECT_TRUE(dialog->option(QStringLiteral("单姓"))->isVisible());

    // Fills the field again, so that the click on 复姓 has something to empty.
    commit(surname, QStringLiteral("李"));
    click(dialog, QStringLiteral("复姓"));
    EXPECT_TRUE(surname->text().isEmpty()) << "复姓 empties the field";
    EXPECT_TRUE(dialog->option(QStringLiteral("复姓"))->isChecked());

    // 奇幻 hides the place suffix row; 随机 beside the suffix is selected while the field is empty.
    QTest::mouseClick(dialog->tabButtons().at(1), Qt::LeftButton);
    EXPECT_TRUE(dialog->placeSuffixRow()->isVisible());
    // The label 随机 is used on several tabs. Here it must be the one beside the suffix, so the
    // click on the tab has to come first.
    EXPECT_TRUE(dialog->option(QStringLiteral("随机"))->isChecked());
    // Six characters are committed and the last one, 塞, is dropped. The typed suffix also takes
    // the selection away from 随机.
    commit(dialog->placeSuffixField(), QStringLiteral("城池关隘要塞"));
    EXPECT_EQ(dialog->placeSuffixField()->text(), QStringLiteral("城池关隘要"))
        << "five characters for a suffix";
    EXPECT_FALSE(dialog->option(QStringLiteral("随机"))->isChecked());
    click(dialog, QStringLiteral("奇幻"));
    EXPECT_FALSE(dialog->placeSuffixRow()->isVisible());
    dialog->dismiss();
}

TEST_F(RandomNameDialogTest, AFailedDrawLeavesTheGridAsItWas)
{
    WriteRandomNameDialog *dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !dialog->cells().isEmpty(); }));
    const QStringList before = cellTexts(dialog);
    // Without its table the next draw's query fails, although the database itself stays open.
    RandomNameDatabase::instance().database().exec(QStringLiteral("DROP TABLE `random_name`"));
    click(dialog, QStringLiteral("随机生成"));
    // The expected result is that nothing changes, which can't be polled for. Without this fixed
    // wait the comparison could pass before the failed draw had come back.
    settle(300);
    EXPECT_EQ(cellTexts(dialog), before);
    dialog->dismiss();
}

// The toolbar feature opens the dialog over the writing page; a name clicked there is on the
// clipboard, and pasting puts it into the chapter at the caret.
TEST_F(RandomNameDialogTest, FeatureOpensTheDialogAndACopiedNamePastesAtTheCaret)
{
    ChapterManager chapters {&clock};
    const std::int64_t book = newBook(QStringLiteral("长夜"));
    // The last argument, 3, is the length of 他叫。 in characters.
    const std::int64_t chapterId = waitFor(
        chapters.createNewChapter(book, 0, QStringLiteral("第一章"), QStringLiteral("他叫。"), false, 3))
                                       .id;
    WriteChapterParam param;
    param.bookId = book;
    param.chapterId = chapterId;
    auto *page = new WritePage(param, window->window);
    page->resize(1036, 729);
    page->start();
    page->show();
    // The chapter loads after start(), so this waits for the session of this very chapter and for
    // the input area, both of which the paste needs. The session is asked for only once the page
    // is ready.
    ASSERT_TRUE(waitUntil([&] {
        const EditSession *session = page->isReady() ? page->editController()->currentSession() : nullptr;
        return session && session->editId() == chapterId && page->editController()->inputOpt();
    }));

    const WriteFeaturePtr feature = WriteFeatureRegistry::feature(QStringLiteral("openRandomName"));
    ASSERT_NE(feature, nullptr);
    // Held instead of awaited here, because the dialog has to be used first; the wait for it comes
    // after the dismissal.
    auto running = page->vm()->engine().execute(feature);
    WriteRandomNameDialog *dialog = openDialog<WriteRandomNameDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !dialog->cells().isEmpty(); }));
    QPushButton *cell = dialog->cells().first();
    // Read before the click, so the checks below use the name that was clicked whatever the grid
    // does afterwards.
    const QString name = cell->text();
    QTest::mouseClick(cell, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), name);
    EXPECT_TRUE(toasts.contains(QStringLiteral("复制成功: ") + name))
        << toasts.join(QLatin1Char('|')).toStdString();
    dialog->dismiss();
    waitFor(std::move(running));

    EditController *editor = page->editController();
    // An empty selection at offset 2 is the caret between 叫 and 。, so a copied 李长风 turns the text
    // into 他叫李长风。
    editor->setSelection(2, 2);
    editor->input()->contentField()->setFocus();
    QTest::keyClick(editor->input()->contentField(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] {
        return editor->getContent() == QStringLiteral("他叫") + name + QStringLiteral("。");
    })) << editor->getContent().toStdString();

    // The paste has changed the chapter, so the page is deleted only after no session is saving or
    // the wait has run out. Without a model the list is empty, std::none_of is true and the wait
    // ends at once.
    WriterModel *model = page->vm()->writerModel();
    waitUntil([model] {
        const QList<ArticleSession *> sessions = model ? model->sessions() : QList<ArticleSession *>();
        return std::none_of(
            sessions.begin(), sessions.end(), [](const ArticleSession *s) { return s->isSaving(); });
    });
    delete page;
}

} // namespace
