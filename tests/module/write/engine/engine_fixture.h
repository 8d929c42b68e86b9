#pragma once

#include "module/write/engine/chapter_action_delegate.h"
#include "module/write/engine/outline_action_delegate.h"
#include "module/write/engine/write_engine.h"
#include "module/write/session/session_fixture.h"
#include "module/write/write_page_action.h"
#include "util/app_exception.h"

#include <QClipboard>
#include <QGuiApplication>

#include <functional>
#include <string>

// The writing page as the engine reaches it: what it was asked to show, hide and rebuild.
class RecordingPage : public WritePageAction
{
public:
    void showPanel(PanelName name) override { shown << name; }
    QCoro::Task<void> hidePanel(PanelName name) override
    {
        hidden << name;
        co_return;
    }
    void updatePanel() override { ++updates; }

    QList<PanelName> shown;
    QList<PanelName> hidden;
    int updates = 0;
};

// The page's chapter hooks, recorded.
class RecordingChapterAction : public ChapterActionDelegate
{
public:
    void onExportChapter() override { hooks << QStringLiteral("export"); }
    void onPreviewChapter(ChapterSession &chapter) override
    {
        hooks << QStringLiteral("preview %1").arg(chapter.param().chapterId);
    }
    void onShowChapterInfo() override { hooks << QStringLiteral("info"); }

    QStringList hooks;
};

// A writing page over a real editor, book store and open book, with its feature engine mounted as the
// page mounts it.
class WriteEngineFixture : public SessionFixture
{
protected:
    void TearDown() override
    {
        engine.unmountAction();
        SessionFixture::TearDown();
    }

    // Opens the page on a new chapter of the content and mounts every module.
    ChapterSession *openMounted(const QString &content, const QString &title = QStringLiteral("第一章"))
    {
        ChapterSession *session = openChapter(createChapter(title, content));
        mount();
        return session;
    }

    void mount()
    {
        chapterAction.setModel(model.get());
        outlineAction.setModel(model.get());
        engine.mountPageAction(&page);
        engine.mountAction(&controller, &controller, &chapterAction, &outlineAction);
    }

    std::int64_t createOutline(const QString &title, const QString &content)
    {
        return waitFor(outlines.createNewOutline(bookId, 2, title, content, content.size())).id;
    }

    WriteOutlineParam outlineParam(std::int64_t outlineId) const
    {
        WriteOutlineParam param;
        param.bookId = bookId;
        param.outlineId = outlineId;
        return param;
    }

    // Opens a new outline in the page as the active tab.
    std::int64_t openOutlineTab()
    {
        const std::int64_t id = createOutline(QStringLiteral("主线"), QStringLiteral("开端"));
        if (!model)
            openBook();
        EXPECT_TRUE(waitFor(model->openOutline(outlineParam(id))));
        return id;
    }

    // The message of the failure of a call, empty when it succeeds.
    static std::string failureOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const AppException &e) {
            return e.message().toStdString();
        } catch (const std::exception &e) {
            return e.what();
        }
        return {};
    }

    // Runs a script to its end; the message of its failure, empty when it succeeds.
    std::string runScript(const QString &source)
    {
        return failureOf([&] { waitFor(engine._runScript(source)); });
    }

    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

    WriteEngine engine;
    RecordingPage page;
    RecordingChapterAction chapterAction;
    OutlineActionDelegate outlineAction;
};
