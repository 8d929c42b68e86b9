#include "desktop/page/home/write/contents/chapter_contents_view.h"
#include "desktop/page/home/write/contents/contents_list_model.h"
#include "module/editor/input_area_core.h"
#include "module/write/session/chapter_session.h"
#include "widget/editor/editor_editable_text.h"
#include "widget/editor/input_area.h"
#include "write_page_fixture.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QSemaphore>
#include <QTest>

namespace {

// A new book's first chapter is made by the author's first keystrokes. The keys that follow arrive
// while the chapter is being made on the worker, while its first save runs there, and while the
// contents tree lists it: every one of them is stored, in order, and shown again when the chapter is
// opened anew.
class FirstChapterTypingTest : public WritePageTest
{
protected:
    void TearDown() override
    {
        while (_holds > 0)
            release();
        WritePageTest::TearDown();
    }

    // Queues a stop on the worker's loop: what is sent to the worker after it waits until `release`.
    void holdWorker()
    {
        ++_holds;
        QObject *workerLoop = QAbstractEventDispatcher::instance(process->workerThread());
        QMetaObject::invokeMethod(
            workerLoop, [gate = _gate] { gate->acquire(); }, Qt::QueuedConnection);
    }

    void release()
    {
        --_holds;
        _gate->release();
    }

    // Each character pressed and let go on the keyboard, delivered where the window sends keys.
    void typeKeys(const QString &text)
    {
        for (const QChar c : text) {
            QWidget *target = QApplication::focusWidget();
            if (!target) {
                ADD_FAILURE() << "no widget takes the keyboard";
                return;
            }
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QKeyEvent letGo(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &letGo);
            typed += c;
        }
    }

    // Chinese through an input method: the letters typed so far show composing in the text, then
    // the chosen character replaces them.
    void compose(const QString &letters)
    {
        QInputMethodEvent composing(
            letters, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(letters.size()), 1)});
        QApplication::sendEvent(QApplication::focusWidget(), &composing);
    }
    void commit(const QString &text)
    {
        QInputMethodEvent chosen;
        chosen.setCommitString(text);
        QApplication::sendEvent(QApplication::focusWidget(), &chosen);
        typed += text;
    }

    // Types on, a key at each turn of the event loop, until `done` holds (or a key found no widget).
    bool typeUntil(const std::function<bool()> &done)
    {
        static const QString sentence = QStringLiteral("风吹过长街，灯影摇晃。");
        bool finished = false;
        waitUntil([&] {
            if (finished || HasFailure())
                return true;
            finished = done();
            if (!finished)
                typeKeys(sentence.at(typed.size() % sentence.size()));
            return finished;
        });
        return finished;
    }

    QString typed;

private:
    std::shared_ptr<QSemaphore> _gate = std::make_shared<QSemaphore>();
    int _holds = 0;
};

TEST_F(FirstChapterTypingTest, KeysTypedWhileTheFirstChapterIsMadeAreAllStored)
{
    ASSERT_TRUE(chapters.getContentsChapterVos(bookId).isEmpty()) << "a new book";
    // Opened from the bookshelf: the page finds no chapter to show and opens an empty one.
    auto page = openPage(-1);
    WriterModel *model = page->vm()->writerModel();
    ASSERT_TRUE(waitUntil([&] { return page->editController()->inputOpt() != nullptr; }));
    auto *session = qobject_cast<ChapterSession *>(model->sessionOpt());
    ASSERT_NE(session, nullptr);
    ASSERT_FALSE(session->documentClient().has_value()) << "no chapter before the first keystroke";
    InputArea *area = page->editController()->inputOpt();
    InputAreaCore *input = area->core();
    QTest::mouseClick(area->contentField(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    ASSERT_EQ(QApplication::focusWidget(), area->contentField());
    int creations = 0;
    QObject::connect(model, &WriterModel::chapterCreating, &context, [&creations] { ++creations; });

    // The first keystroke asks for the chapter; the worker holds the request.
    holdWorker();
    typeKeys(QStringLiteral("夜"));
    ASSERT_TRUE(waitUntil([&] { return creations == 1 && session->isSaving(); }));
    // Keys while the chapter is being made: the first lot goes to the save queued behind the
    // creation, the next waits in the editor's save window.
    typeKeys(QStringLiteral("色如墨，长街"));
    ASSERT_TRUE(waitUntil([&] { return !input->savePending(); })) << "the update reached the session";
    typeKeys(QStringLiteral("尽头的灯火"));
    compose(QStringLiteral("yi"));
    ASSERT_FALSE(session->documentClient().has_value()) << "still being made";

    // The chapter is made while a character is being composed; then the author types on, a key at
    // each turn of the event loop, through the saves that follow it, until the tree lists the chapter.
    release();
    ASSERT_TRUE(waitUntil([&] { return session->documentClient().has_value(); }));
    commit(QStringLiteral("一"));
    ChapterContentsView *contents = page->contentsView();
    ASSERT_NE(contents, nullptr);
    int keysWhileStoring = 0;
    ASSERT_TRUE(typeUntil([&] {
        if (!session->documentClient())
            return false;
        if (session->isSaving()) {
            ++keysWhileStoring;
            return false;
        }
        for (int i = 0; i < contents->listModel()->rowCount(); ++i) {
            if (contents->listModel()->index(i).data().toString() == QStringLiteral("未命名章节"))
                return keysWhileStoring > 0;
        }
        return false;
    })) << "the tree lists the chapter";
    const std::int64_t chapterId = session->editId();
    ASSERT_GT(chapterId, 0);
    typeKeys(QStringLiteral("推门而入"));

    // The editor opens the paragraph with its indent; after it, every key in order.
    const std::string expected = (QStringLiteral("　　") + typed).toStdString();
    EXPECT_EQ(page->editController()->getContent().toStdString(), expected);
    waitFor(model->saveAll());
    EXPECT_EQ(
        chapters.getChapterContent(chapterId).value_or(QStringLiteral("<none>")).toStdString(), expected);
    const QList<std::shared_ptr<ContentsChapterVo>> made = chapters.getContentsChapterVos(bookId);
    ASSERT_EQ(made.size(), 1) << "one chapter";
    EXPECT_EQ(made.first()->title, QStringLiteral("未命名章节"));
    EXPECT_EQ(made.first()->id, chapterId);
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();

    // Opened anew, the chapter shows every keystroke.
    page.reset();
    auto again = openPage(chapterId);
    ASSERT_TRUE(shows(*again, chapterId));
    EXPECT_EQ(again->editController()->getContent().toStdString(), expected);
}

} // namespace
