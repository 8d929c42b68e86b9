#include "desktop/page/home/write/background/write_background.h"
#include "desktop/page/home/write/vm/write_words_text.h"
#include "desktop/page/home/write/write_center_area.h"
#include "desktop/page/home/write/write_footer_bar.h"
#include "desktop/page/home/write/write_header_bar.h"
#include "desktop/page/home/write/write_page_fixture.h"
#include "desktop/page/home/write/write_search_view.h"
#include "desktop/page/home/write/write_select_box.h"
#include "module/write/session/writer_model.h"
#include "module/write/write_setting.h"
#include "testkit/case_name.h"
#include "testkit/received_events.h"
#include "tool/resource/app_font_manager.h"
#include "tool/resource/font_info.h"
#include "tool/storage/local_value_storage.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/editor_editable_text.h"
#include "widget/editor/input_area.h"
#include "widget/sync_status/save_sync_indicator.h"

#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

struct UnmarkedCase
{
    const char *name;
    std::function<QCoro::Task<bool>()> store;
    const char *chooser;
    QString label;
    // The menu entry marked as current; -1: none.
    int marked;
};

class ChooserValueTable
    : public WritePageTest
    , public ::testing::WithParamInterface<UnmarkedCase>
{
};

// A stored value shows (the font size as the size it draws), and its menu marks it only when it is one of
// the options.
TEST_P(ChooserValueTable, ShowsTheStoredValueAndMarksOnlyAnOption)
{
    const UnmarkedCase &c = GetParam();
    waitFor(c.store());
    auto page = openPage();
    ASSERT_NE(page->header()->choosers(), nullptr);
    auto *box = page->header()->choosers()->findChild<WriteSelectBox *>(QString::fromLatin1(c.chooser));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->label(), c.label);

    box->click();
    // The font list is read before its menu opens.
    QMenu *menu = nullptr;
    waitUntil([&] {
        menu = box->findChild<QMenu *>();
        return menu != nullptr;
    });
    ASSERT_NE(menu, nullptr);
    int marked = -1;
    int markedCount = 0;
    const QList<QAction *> entries = menu->actions();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i)->isChecked()) {
            marked = i;
            ++markedCount;
        }
    }
    EXPECT_EQ(marked, c.marked);
    EXPECT_LE(markedCount, 1);
    menu->close();
}

// A write font whose family is no longer among the fonts.
QCoro::Task<bool> storeGoneWriteFont()
{
    AppFontManager fonts;
    auto storing = fonts.useWriteFont(FontInfo {QStringLiteral("旧字体"), QStringLiteral("GoneFamily")});
    co_await std::move(storing);
    co_return true;
}

INSTANTIATE_TEST_SUITE_P(Values, ChooserValueTable,
    ::testing::Values(
        // The font chooser marks the first font when the write font is not listed.
        UnmarkedCase {"writeFontNotListed", &storeGoneWriteFont, "WriteFont", QStringLiteral("旧字体"), 0},
        UnmarkedCase {"fontSizeListed", [] { return WriteSetting::editFontSize(12); }, "WriteFontSize",
            QStringLiteral("21"), 11},
        UnmarkedCase {"fontSizeBelowTheList", [] { return WriteSetting::editFontSize(0); }, "WriteFontSize",
            QStringLiteral("9"), -1},
        // A number past what an int holds must not wrap round onto an option (here 7).
        UnmarkedCase {"fontSizePastAnInt", [] { return WriteSetting::editFontSize(4294967303LL); },
            "WriteFontSize", QStringLiteral("4294967312"), -1},
        UnmarkedCase {"letterSpaceNegative", [] { return WriteSetting::letterSpace(-2); }, "WriteLetterSpace",
            QStringLiteral("字距：-2"), -1},
        UnmarkedCase {"letterSpaceAboveTheList", [] { return WriteSetting::letterSpace(51); },
            "WriteLetterSpace", QStringLiteral("字距：51"), -1},
        UnmarkedCase {"lineSpaceListed", [] { return WriteSetting::lineSpace(2.25); }, "WriteLineSpace",
            QStringLiteral("2.25倍行距"), 5},
        UnmarkedCase {"lineSpaceBetweenSteps", [] { return WriteSetting::lineSpace(1.0625); },
            "WriteLineSpace", QStringLiteral("1.0625倍行距"), -1},
        UnmarkedCase {"lineSpaceAboveTheList", [] { return WriteSetting::lineSpace(4.5); }, "WriteLineSpace",
            QStringLiteral("4.5倍行距"), -1}),
    testkit::CaseName());

// Choosing the item already chosen stores the same value and keeps the label and the mark.
TEST_F(WritePageTest, ChoosingTheSameFontSizeAgainKeepsItsLabel)
{
    auto page = openPage();
    auto *box = page->header()->choosers()->findChild<WriteSelectBox *>(QStringLiteral("WriteFontSize"));
    ASSERT_NE(box, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        box->click();
        QMenu *menu = box->findChild<QMenu *>();
        ASSERT_NE(menu, nullptr);
        ASSERT_GT(menu->actions().size(), 11);
        // The menu lists the sizes the text can be drawn in, as the label shows them.
        EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("10"));
        EXPECT_EQ(menu->actions().at(11)->text(), QStringLiteral("21"));
        menu->actions().at(11)->trigger();
        menu->close();
        delete menu;
        EXPECT_EQ(box->label(), QStringLiteral("21"));
        EXPECT_EQ(WriteSetting::editFontSize(), 12);
    }
    box->click();
    QMenu *menu = box->findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().at(11)->isChecked());
    menu->close();
}

// A value stored elsewhere (the settings dialog) reaches the choosers when the page takes the change;
// the row then holds the new choosers only. The top bar setting empties the row and fills it again.
TEST_F(WritePageTest, HeaderChoosersFollowValuesStoredElsewhere)
{
    auto page = openPage();
    WriteHeaderView *row = page->header()->choosers();
    ASSERT_NE(row, nullptr);
    auto sizeBoxes = [&] { return row->findChildren<WriteSelectBox *>(QStringLiteral("WriteFontSize")); };
    ASSERT_EQ(sizeBoxes().size(), 1);
    EXPECT_EQ(sizeBoxes().at(0)->label(), QStringLiteral("16"));
    QPointer<WriteSelectBox> old = sizeBoxes().at(0);

    waitFor(WriteSetting::editFontSize(12));
    page->vm()->onWriteSettingChange();
    ASSERT_EQ(sizeBoxes().size(), 1);
    EXPECT_NE(sizeBoxes().at(0), old.data());
    EXPECT_EQ(sizeBoxes().at(0)->label(), QStringLiteral("21"));
    EXPECT_TRUE(sizeBoxes().at(0)->isVisibleTo(page->header()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull()) << "the replaced chooser goes";

    waitFor(WriteSetting::isDisplayTopBar(false));
    page->vm()->onWriteSettingChange();
    EXPECT_EQ(page->header()->choosers(), nullptr);
    EXPECT_TRUE(sizeBoxes().isEmpty());

    waitFor(WriteSetting::isDisplayTopBar(true));
    page->vm()->onWriteSettingChange();
    ASSERT_EQ(page->header()->choosers(), row);
    EXPECT_TRUE(row->isVisibleTo(page->header()));
    ASSERT_EQ(sizeBoxes().size(), 1);
    EXPECT_EQ(sizeBoxes().at(0)->label(), QStringLiteral("21"));
    EXPECT_TRUE(sizeBoxes().at(0)->isVisibleTo(page->header()));
}

struct BarPanelCase
{
    const char *name;
    QString background;
};

class BarPanelTable
    : public WritePageTest
    , public ::testing::WithParamInterface<BarPanelCase>
{
protected:
    // The colour the page shows at a point of one of its pieces.
    static QColor shownAt(const QImage &shot, QWidget *page, QWidget *piece, QPoint at)
    {
        return shot.pixelColor(piece->mapTo(page, at));
    }

    // `over` laid over `under` as a painter lays it.
    static QColor blended(const QColor &under, const QColor &over)
    {
        const double a = over.alphaF();
        return QColor::fromRgbF(float(over.redF() * a + under.redF() * (1 - a)),
            float(over.greenF() * a + under.greenF() * (1 - a)),
            float(over.blueF() * a + under.blueF() * (1 - a)));
    }

    // Equal but for the rounding of a blend.
    static bool near(const QColor &a, const QColor &b)
    {
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1
            && std::abs(a.blue() - b.blue()) <= 1;
    }
};

// The header, the footer and the find bar lie on one panel colour; the lines that open the window
// caption and the clock are drawn in the divider colour, faint over a background.
TEST_P(BarPanelTable, BarsShareThePanelColourAndDrawTheirDividers)
{
    const BarPanelCase &c = GetParam();
    waitFor(WriteSetting::background(c.background));
    const bool hasBackground = !c.background.isEmpty();
    auto page = openPage(0, 1600);
    page->vm()->showPanel(PanelName::search);
    WriteSearchView *bar = page->searchView();
    ASSERT_NE(bar, nullptr);
    WriteHeaderBar *header = page->header();
    WriteFooterBar *footer = page->footer();
    ASSERT_NE(footer->shortcutBar(), nullptr) << "the footer has its default shortcuts";
    const QImage shot = page->grab().toImage();

    const QColor panel = shownAt(shot, page.get(), header, QPoint(900, 2));
    EXPECT_TRUE(near(shownAt(shot, page.get(), footer, QPoint(footer->width() / 2, 2)), panel))
        << "footer " << shownAt(shot, page.get(), footer, QPoint(footer->width() / 2, 2)).name().toStdString()
        << " header " << panel.name().toStdString();
    EXPECT_TRUE(near(shownAt(shot, page.get(), bar, QPoint(bar->width() - 20, 2)), panel))
        << "find bar " << shownAt(shot, page.get(), bar, QPoint(bar->width() - 20, 2)).name().toStdString()
        << " header " << panel.name().toStdString();

    const QColor divider = WriteBackground::dividerColour(hasBackground);
    const QRect captionLine = header->captionLine();
    ASSERT_EQ(captionLine.size(), QSize(1, 16));
    const QPoint captionMid(captionLine.x(), captionLine.center().y());
    const QColor besideCaption = shownAt(shot, page.get(), header, captionMid + QPoint(4, 0));
    // The divider colour is faint: the line differs from the bar beside it by a few steps only.
    EXPECT_NE(shownAt(shot, page.get(), header, captionMid), besideCaption);
    EXPECT_TRUE(near(shownAt(shot, page.get(), header, captionMid), blended(besideCaption, divider)))
        << shownAt(shot, page.get(), header, captionMid).name(QColor::HexArgb).toStdString();

    const QRect clockLine = footer->dividerLine();
    ASSERT_EQ(clockLine.size(), QSize(1, 16));
    const QPoint clockMid(clockLine.x(), clockLine.center().y());
    const QColor besideClock = shownAt(shot, page.get(), footer, clockMid - QPoint(3, 0));
    EXPECT_NE(shownAt(shot, page.get(), footer, clockMid), besideClock);
    EXPECT_TRUE(near(shownAt(shot, page.get(), footer, clockMid), blended(besideClock, divider)))
        << shownAt(shot, page.get(), footer, clockMid).name(QColor::HexArgb).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, BarPanelTable,
    ::testing::Values(BarPanelCase {"noBackground", QString()},
        BarPanelCase {"colourBackground", QStringLiteral("#FFDDDFEF")}),
    testkit::CaseName());

// The counts change with every key: a text of the same width repaints the button alone, without laying
// the bar out again; a wider one widens the button, so it is never cut.
TEST_F(WritePageTest, FooterWordsLayTheBarOutOnlyForAnotherWidth)
{
    WriteFooterBar footer(false, {});
    footer.resize(1200, WriteFooterBar::barHeight);
    footer.show();
    auto *words = footer.findChild<QPushButton *>(QStringLiteral("WriteFooterWords"));
    ASSERT_NE(words, nullptr);
    footer.setWordsText(WriteWordsText::footer(1200, 300, 0, 0));
    QCoreApplication::processEvents();
    ReceivedEvents requests(&footer, QEvent::LayoutRequest);

    // The same characters in another order take the same width.
    footer.setWordsText(WriteWordsText::footer(2100, 300, 0, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(words->text(), WriteWordsText::footer(2100, 300, 0, 0));

    footer.setWordsText(WriteWordsText::footer(123456789, 300, 25, 0));
    QCoreApplication::processEvents();
    EXPECT_GE(requests.count(), 1);
    EXPECT_EQ(words->width(), words->sizeHint().width());
    EXPECT_GT(words->width(), words->fontMetrics().horizontalAdvance(words->text()));
}

// The button keeps the width of its text through counts that gain, lose or only change digits, however
// many keys pass between two measurings.
TEST_F(WritePageTest, FooterWordsFitEachCountTheyShow)
{
    struct Step
    {
        const char *name;
        std::int64_t book;
        std::int64_t chapter;
    };
    const Step steps[] = {
        {"first count", 1200, 300},
        {"digits only change", 1299, 389},
        {"a digit more", 1299, 1000},
        {"digits only change again", 1388, 1011},
        {"a digit fewer", 1388, 999},
        {"two fewer at once", 9, 999},
        {"back to the first", 1200, 300},
    };
    WriteFooterBar footer(false, {});
    footer.resize(1200, WriteFooterBar::barHeight);
    footer.show();
    auto *words = footer.findChild<QPushButton *>(QStringLiteral("WriteFooterWords"));
    ASSERT_NE(words, nullptr);
    for (const Step &step : steps) {
        // Every count between the last and this one, as keys would bring them.
        for (std::int64_t chapter = std::max<std::int64_t>(0, step.chapter - 3); chapter <= step.chapter;
             ++chapter)
            footer.setWordsText(WriteWordsText::footer(step.book, chapter, 0, 0));
        QCoreApplication::processEvents();
        EXPECT_EQ(words->text(), WriteWordsText::footer(step.book, step.chapter, 0, 0)) << step.name;
        EXPECT_EQ(words->width(), words->sizeHint().width()) << step.name;
    }
}

// A key moves the book's count and the chapter's together: a listener of either reads both new values, so
// the footer shows one text per key, never a book total ahead of its chapter.
TEST_F(WritePageTest, AKeyMovesBothCountsBeforeEitherIsTold)
{
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QStringLiteral("开头。"));
    auto page = openPage(chapterId);
    ASSERT_TRUE(shows(*page, chapterId));
    WriterModel *model = page->vm()->writerModel();
    ASSERT_TRUE(waitUntil([&] { return model->bookWordsKnown(); }));
    auto *field = page->editController()->inputOpt()->contentField();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 2, field->height() / 2));
    const std::int64_t book = model->bookWords();
    const std::int64_t chapter = model->editWords();
    QList<std::pair<std::int64_t, std::int64_t>> heard;
    const auto hear = [&] { heard << std::pair {model->bookWords(), model->editWords()}; };
    QObject::connect(model, &WriterModel::bookWordsChanged, &context, hear);
    QObject::connect(model, &WriterModel::editWordsChanged, &context, hear);

    commit(field, QStringLiteral("字"));
    ASSERT_FALSE(heard.isEmpty());
    for (const auto &[bookHeard, chapterHeard] : heard) {
        EXPECT_EQ(bookHeard, book + 1);
        EXPECT_EQ(chapterHeard, chapter + 1);
    }
    // The footer follows once the key's frame is out.
    const QString shown = WriteWordsText::footer(book + 1, chapter + 1, 0, model->fee());
    EXPECT_TRUE(waitUntil([&] { return page->footer()->wordsText() == shown; }))
        << page->footer()->wordsText().toStdString();
}

// Each status the indicator tells takes the indicator's size, whatever the one before took: the
// header places the same indicator again, fitted to its new text. Each status here is of another
// size than the one before (two lines, a wider second line, one line), so a size kept from before
// fails.
TEST_F(WritePageTest, SaveIndicatorTakesTheSizeOfEachStatus)
{
    const std::int64_t chapterId = createChapter(QStringLiteral("第一章"), QStringLiteral("开头。"));
    auto page = openPage(chapterId);
    WriterModel *model = page->vm()->writerModel();
    ASSERT_NE(model, nullptr);
    SaveSyncIndicator *indicator = page->saveIndicator();
    QSize before;
    for (const IndicateStatus status : {IndicateStatus::waitSave, IndicateStatus::saveFailure,
             IndicateStatus::waitSync, IndicateStatus::syncFailure, IndicateStatus::waitSave}) {
        SCOPED_TRACE(int(status));
        model->setIndicator(status);
        EXPECT_TRUE(waitUntil([&] { return indicator->sizeHint() != before; }))
            << "the case shows no new size";
        before = indicator->sizeHint();
        EXPECT_EQ(indicator->size(), indicator->sizeHint());
        EXPECT_EQ(indicator->y(), (WriteHeaderBar::barHeight - indicator->height()) / 2);
    }
}

TEST_F(WritePageTest, FooterWithoutShortcutsLeavesOutTheLineBeforeTheClock)
{
    waitFor(kv().setStringList(WriteSettingKey::ShortcutFooter, {}));
    auto page = openPage(0, 1600);
    WriteFooterBar *footer = page->footer();
    EXPECT_EQ(footer->shortcutBar(), nullptr);
    EXPECT_TRUE(footer->dividerLine().isEmpty());
    const QImage shot = footer->grab().toImage();
    // Where the line would stand, beside the clock, the bar is plain.
    const int y = WriteFooterBar::barHeight / 2;
    const QColor plain = shot.pixelColor(footer->width() - 150 - 8, y);
    for (int x = footer->width() - 150 - 7; x < footer->width() - 150; ++x)
        EXPECT_EQ(shot.pixelColor(x, y), plain) << "x " << x;
}

// A bar narrower than its row scrolls sideways, so that every control can still be reached.
TEST_F(WritePageTest, NarrowFindBarScrollsToItsCloseButton)
{
    auto page = openPage(0, 1600);
    page->vm()->showPanel(PanelName::search);
    WriteSearchView *bar = page->searchView();
    ASSERT_NE(bar, nullptr);
    bar->resize(320, WriteSearchView::barHeight);
    QToolButton *close = bar->closeButton();
    const auto reachable = [&] {
        const QRect shown(close->mapTo(bar, QPoint(0, 0)), close->size());
        return bar->rect().contains(shown);
    };
    EXPECT_FALSE(reachable());
    QScrollBar *sideways = bar->sidewaysBar();
    ASSERT_GT(sideways->maximum(), 0);
    sideways->setValue(sideways->maximum());
    ASSERT_TRUE(reachable());
    QPointer<WriteSearchView> guard(bar);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return guard.isNull(); })) << "the close button closes the bar";
    EXPECT_FALSE(page->vm()->flags().searchMode);
}

} // namespace
