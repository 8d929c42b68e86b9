/*
 * Creates real conflicts between this device and a second one, then settles, cancels or abandons
 * them through the conflict dialog. Each test builds a conflicted chapter with the space fixture,
 * opens the dialog and waits for its data, picks a tab and answers the confirmation that follows.
 * The outcome is read from the dialog's completion and from the stored chapter, its history and
 * its conflict mark. One test also checks the marked-up difference directly, and that the choice
 * to show it is remembered by the next dialog.
 */
#include "desktop/page/home/write/space/chapter_conflict_dialog.h"
#include "module/write/write_setting.h"
#include "space_fixture.h"
#include "tool/storage/local_value_storage.h"
#include "tool/time/times.h"
#include "widget/dialog/confirm_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The order of the arguments decides the marking: text found only in `shown` becomes an insertion,
// text found only in `other` a removal.
QString marked(const QString &other, const QString &shown)
{
    return ChapterConflictDialog::diffHtml(ChapterConflictDialog::diffParts(other, shown));
}

// The two times lie 100 seconds apart, so the time shown on a tab tells which side it belongs to.
constexpr qint64 localTime = 1'700'000'100'000;
constexpr qint64 remoteTime = 1'700'000'200'000;

class ChapterConflictDialogTest : public SpaceFixture
{
protected:
    // Sets only the text and its time; title and history stay as a new `ChapterEdit` has them, so
    // a conflict made with it is about the text.
    ChapterEdit localEdit(const QString &content)
    {
        ChapterEdit edit;
        edit.content = content;
        edit.updatedAt = localTime;
        return edit;
    }

    // The completion goes out through the reference because the dialog itself is the return value.
    // `isStarted` is checked before the view model is asked whether it has loaded.
    ChapterConflictDialog *openConflict(qint64 id, Completer<QVariant> &completion)
    {
        auto *dialog = new ChapterConflictDialog(id);
        completion = dialog->open();
        EXPECT_TRUE(waitUntil([&] { return dialog->isStarted() && dialog->vm()->loaded(); }));
        return dialog;
    }

    // Answers the open confirmation (checking its text) and waits for the conflict dialog to close.
    QVariant confirm(const QString &title, const QString &text, Completer<QVariant> &completion)
    {
        auto *question = openDialog<ConfirmDialog>();
        // A fatal assertion can't be used in a function that returns a value, so the failure is
        // recorded here and the null pointer handled by the early return.
        EXPECT_NE(question, nullptr);
        if (!question)
            return {};
        EXPECT_EQ(question->titleLabel()->text(), title);
        EXPECT_EQ(question->contentLabel()->text(), text);
        question->onConfirm();
        EXPECT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
        // An empty QVariant stands for a dialog that has not closed, which the callers' comparison
        // with true then reports.
        return completion.isCompleted() ? completion.peek().value_or(QVariant()) : QVariant();
    }
};

TEST_F(ChapterConflictDialogTest, KeepingEitherVersionKeepsTheOtherInTheHistoryAndEndsTheConflict)
{
    struct Case
    {
        const char *name;
        bool keepLocal;
        // Both devices also added versions to the chapter's history, which is then in conflict too.
        bool historiesDiffer;
    };
    const Case cases[] = {
        {"keep this device's text", true, false},
        {"keep the other device's text", false, false},
        {"keep this device's text and history", true, true},
        {"keep the other device's text and history", false, true},
    };
    // The cases share one store, so the number keeps their titles, texts and history file names
    // apart. It goes up as soon as the chapter exists, which is why the title check further down
    // uses `n - 1`.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The character 𠀀 takes two UTF-16 code units, so a text cut between them would fail the
        // equality checks.
        const QString local = QStringLiteral("\u3000\u3000雨落长街，灯火𠀀。本机第%1稿").arg(n);
        const QString remote = QStringLiteral("\u3000\u3000雨落长街，星河𠀀。他机第%1稿").arg(n);
        ChapterEdit edit = localEdit(local);
        QVariantMap remoteValues {{"content", remote}, {"updatedAt", QVariant::fromValue(remoteTime)}};
        // Gives each side an old version that the other lacks, so that the check at the end can
        // tell whose history survived.
        if (c.historiesDiffer) {
            edit.historyFile = FileValue {};
            edit.historyContent = QStringLiteral("本机旧稿");
            remoteValues.insert(QStringLiteral("history"),
                QVariant::fromValue(FileValue {
                    remoteHistory(QStringLiteral("h%1.his").arg(n), {QStringLiteral("他机旧稿")})}));
        }
        // Both edits start from the same base text. The local one is saved before the other
        // device's package is applied, and that is what leaves the chapter in conflict.
        const qint64 id = conflictedChapter(
            {{"title", QStringLiteral("第%1章").arg(n)}, {"content", QStringLiteral("雨落长街")}}, edit,
            remoteValues);
        ++n;
        ASSERT_NE(conflictOf(id), 0);

        Completer<QVariant> completion;
        ChapterConflictDialog *dialog = openConflict(id, completion);
        // The dialog opens on this device's version; tab 1 holds the other one.
        EXPECT_EQ(dialog->contentText(), local);
        EXPECT_EQ(
            dialog->timeText(), QStringLiteral("编辑时间：") + Times::formatDatetime(Times::from(localTime)));
        EXPECT_EQ(dialog->keepButton()->text(), QStringLiteral("保留本地版本"));
        dialog->selectTab(1);
        EXPECT_EQ(dialog->contentText(), remote);
        EXPECT_EQ(dialog->timeText(),
            QStringLiteral("编辑时间：") + Times::formatDatetime(Times::from(remoteTime)));
        EXPECT_EQ(dialog->keepButton()->text(), QStringLiteral("保留云端版本"));
        // The title was changed on neither device: both tabs show it.
        EXPECT_EQ(dialog->titleText(), QStringLiteral("第%1章").arg(n - 1));
        // Tab 1 is showing at this point, and the button keeps the version of the selected tab, so
        // keeping the local text means going back to tab 0.
        dialog->selectTab(c.keepLocal ? 0 : 1);

        dialog->keepButton()->click();
        const QVariant result = c.keepLocal
            ? confirm(QStringLiteral("保留本地版本"),
                QStringLiteral("保留本地版本后，您可在历史版本中找回云端版本，是否确认保留？"), completion)
            : confirm(QStringLiteral("保留云端版本"),
                QStringLiteral("保留云端版本后，您可在历史版本中找回本地版本，是否确认保留？"), completion);
        EXPECT_EQ(result, QVariant(true));
        EXPECT_EQ(conflictOf(id), 0);
        EXPECT_EQ(chapters.getChapter(id)->content, c.keepLocal ? local : remote);
        // The newest version comes first, so the text that was given up must lead the list. The
        // check for an empty list guards the call to `first`.
        const QStringList history = historyTexts(id);
        ASSERT_FALSE(history.isEmpty());
        EXPECT_EQ(history.first(), c.keepLocal ? remote : local);
        // The kept side brings its own older versions along: keeping the local text must leave
        // 本机旧稿 in the history.
        if (c.historiesDiffer) {
            EXPECT_TRUE(
                history.contains(c.keepLocal ? QStringLiteral("本机旧稿") : QStringLiteral("他机旧稿")))
                << history.join(QLatin1Char('|')).toStdString();
        }
        EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();
    }
    // Asked once after the loop, so it covers the chapters of all four cases.
    EXPECT_FALSE(waitFor(syncManager().hasConflicted()));
}

TEST_F(ChapterConflictDialogTest, TitlesInConflictWithEqualTextsAddNoHistoryVersion)
{
    // Neither side sets a new text, only a title, so there is no differing text for the history to
    // preserve.
    ChapterEdit edit;
    edit.title = QStringLiteral("第一章 雨");
    edit.updatedAt = localTime;
    const qint64 id
        = conflictedChapter({{"title", QStringLiteral("第一章")}, {"content", QStringLiteral("同一段正文")}},
            edit, {{"title", QStringLiteral("第一章 雪")}});
    ASSERT_NE(conflictOf(id), 0);
    Completer<QVariant> completion;
    ChapterConflictDialog *dialog = openConflict(id, completion);
    EXPECT_EQ(dialog->titleText(), QStringLiteral("第一章 雨"));
    dialog->selectTab(1);
    EXPECT_EQ(dialog->titleText(), QStringLiteral("第一章 雪"));
    // Starts the same confirmation as the keep button, for the cloud tab selected above.
    dialog->resolveConflict();
    EXPECT_EQ(confirm(QStringLiteral("保留云端版本"),
                  QStringLiteral("保留云端版本后，您可在历史版本中找回本地版本，是否确认保留？"), completion),
        QVariant(true));
    EXPECT_EQ(chapters.getChapter(id)->title, QStringLiteral("第一章 雪"));
    EXPECT_EQ(historyTexts(id), QStringList());
    EXPECT_EQ(conflictOf(id), 0);
}

TEST_F(
    ChapterConflictDialogTest, AChapterDeletedOnTheOtherDeviceClosesTheOpenDialogAndCancellingChangesNothing)
{
    const qint64 id = conflictedChapter({{"content", QStringLiteral("原文")}},
        localEdit(QStringLiteral("本机")), {{"content", QStringLiteral("他机")}});
    Completer<QVariant> completion;
    ChapterConflictDialog *dialog = openConflict(id, completion);

    // Cancelling the confirmation leaves both sides stored.
    dialog->resolveConflict();
    auto *question = openDialog<ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    question->onCancel();
    // That nothing happens can't be waited for, so events run for a fixed time before the checks.
    settle(200);
    EXPECT_FALSE(completion.isCompleted());
    EXPECT_NE(conflictOf(id), 0);
    EXPECT_EQ(chapters.getChapter(id)->content, QStringLiteral("本机"));
    ASSERT_TRUE(waitFor(syncManager().getConflictData(id)).has_value());

    // The other device knows the chapter by its cid, which `conflictedChapter` stored under the
    // local id. The deletion takes effect here only once `apply` has committed and applied the
    // package.
    author->remove(cids.value(id));
    apply();
    EXPECT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
    // An empty result sets this closing apart from a settled conflict, which answers true.
    EXPECT_EQ(completion.peek().value_or(QVariant()), QVariant());
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();
}

TEST_F(ChapterConflictDialogTest, TheDifferenceFollowsTheTabAndItsSettingHoldsForTheNextDialog)
{
    const QString before = QStringLiteral("雨落长街。");
    const QString after = QStringLiteral("雨夜落长街。");
    // On the tab of the newer text the extra word is an insertion; on the other a removal.
    EXPECT_EQ(marked(before, after).count(QStringLiteral("background-color")), 1);
    EXPECT_TRUE(marked(before, after).contains(QStringLiteral(">夜</span>")));
    EXPECT_TRUE(marked(after, before).contains(QStringLiteral(">夜</s>")));
    EXPECT_FALSE(marked(after, before).contains(QStringLiteral("background-color")));
    // Equal texts still have to come out escaped, or characters typed in a chapter would be read
    // as markup.
    EXPECT_TRUE(
        marked(QStringLiteral("a<b>&"), QStringLiteral("a<b>&")).contains(QStringLiteral("a&lt;b&gt;&amp;")));

    // Against the shared base 雨落长街。 this device inserts 夜 after the first character, while the
    // other appends 夜深。 at the end, so each side has something the other lacks.
    const qint64 id = conflictedChapter({{"content", QStringLiteral("雨落长街。")}}, localEdit(after),
        {{"content", QStringLiteral("雨落长街。夜深。")}});
    Completer<QVariant> first;
    ChapterConflictDialog *dialog = openConflict(id, first);
    EXPECT_FALSE(dialog->diffBox()->isChecked());
    EXPECT_EQ(dialog->diffBox()->text(), QStringLiteral("对比云端版本"));
    dialog->diffBox()->click();
    // The difference is worked out off the UI thread: until it is shown, the tab's own text is.
    EXPECT_TRUE(dialog->diffsShown() == 1 || dialog->contentText() == after)
        << dialog->contentText().toStdString();
    EXPECT_TRUE(waitUntil([] { return kv().getBool(WriteSettingKey::ChapterConflictShowDiff) == true; }));
    // Both versions' text is shown, the other side's struck through.
    ASSERT_TRUE(waitUntil([&] { return dialog->diffsShown() == 1; }));
    // The merged text is the common part plus both additions: 雨, 夜, 落长街。 and 夜深。 It reads the same
    // on either tab; only the marking changes, with 夜深。 struck through here and highlighted on the
    // cloud tab.
    EXPECT_EQ(dialog->contentText(), QStringLiteral("雨夜落长街。夜深。"));
    EXPECT_TRUE(dialog->contentHtml().contains(QStringLiteral("line-through")));
    // Two quick switches: only the last one's difference is shown.
    dialog->selectTab(1);
    dialog->selectTab(0);
    dialog->selectTab(1);
    EXPECT_EQ(dialog->diffBox()->text(), QStringLiteral("对比本地版本"));
    ASSERT_TRUE(waitUntil([&] { return dialog->contentText() == QStringLiteral("雨夜落长街。夜深。"); }));
    EXPECT_TRUE(dialog->contentHtml().contains(QStringLiteral("background-color")));
    // The count is read once the last difference shows and again after a pause, so a late result
    // from an earlier switch would raise it.
    const int shown = dialog->diffsShown();
    settle(100);
    EXPECT_EQ(dialog->diffsShown(), shown) << "the superseded differences are dropped";
    dialog->dismiss();
    EXPECT_TRUE(waitUntil([&] { return first.isCompleted(); }));

    Completer<QVariant> second;
    ChapterConflictDialog *next = openConflict(id, second);
    // A new dialog for the same chapter starts with the box ticked, which it can only know from
    // the stored setting.
    EXPECT_TRUE(next->diffBox()->isChecked());
    next->dismiss();
    EXPECT_NE(conflictOf(id), 0) << "closing the dialog settles nothing";
}

} // namespace
