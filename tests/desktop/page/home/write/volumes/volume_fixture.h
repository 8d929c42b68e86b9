#pragma once

#include "entity/vo/chapter_vo.h"
#include "module/book/attr_values.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/book/import/docx_text.h"
#include "module/book/volume_manager.h"
#include "module/write/sync/doc_book_chapter.h"
#include "testkit/book/book_store_fixture.h"
#include "testkit/zip_entries.h"
#include "tool/storage/file_dialogs.h"
#include "tool/toast/toasts.h"
#include "util/novel/writes.h"
#include "widget/dialog/base_dialog.h"
#include "widget/window_fixture.h"

#include <QFile>
#include <QInputMethodEvent>
#include <QStringList>

#include <functional>
#include <memory>

// The system's file dialogs: the files the open dialog answers and the place the save dialog
// answers (none: cancelled); what was asked is recorded.
class FileDialogsStandIn : public FileDialogs
{
public:
    QCoro::Task<std::optional<QStringList>> openFiles(QStringList extensions, bool multiple) override
    {
        asked << extensions.join(u',') + (multiple ? QStringLiteral(" multiple") : QString());
        co_return openAnswer;
    }
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName) override
    {
        asked << title + QLatin1Char(':') + suggestedName;
        if (onSave)
            onSave();
        co_return saveAnswer;
    }
    std::optional<QStringList> openAnswer;
    std::optional<QString> saveAnswer;
    // Runs as the save dialog answers.
    std::function<void()> onSave;
    QStringList asked;
};

// A book of the test's own over the real managers, worker and sync engine, in a window where the
// dialogs open; the toasts are recorded, and the file dialogs answer what the test sets.
class VolumeFixture : public BookStoreFixture
{
protected:
    void SetUp() override
    {
        BookStoreFixture::SetUp();
        window = std::make_unique<TestWindow>();
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &toastContext,
            [this](const QString &text, Toasts::Kind kind, int) {
                (kind == Toasts::Fail ? failures : toasts) << text;
            });
        previousDialogs = FileDialogs::installed();
        FileDialogs::install(&fileDialogs);
        bookId = waitFor(bookManager().create(QStringLiteral("长夜"), FileValue {}, QString())).id;
    }

    void TearDown() override
    {
        FileDialogs::install(previousDialogs);
        window.reset();
        QCoreApplication::processEvents();
        BookStoreFixture::TearDown();
    }

    std::int64_t newVolume(const QString &name)
    {
        return waitFor(volumeManager().createVolume(bookId, name)).id;
    }
    std::int64_t newChapter(std::int64_t volumeId, const QString &title, const QString &content = QString())
    {
        return waitFor(chapterManager().createNewChapter(
                           bookId, volumeId, title, content, false, Writes::wordCount(content)))
            .id;
    }
    // `count` chapters "第<n>章" of one word each at the book's root, in one import.
    void importChapters(int count)
    {
        QList<QList<DocumentAttrPtr>> imported;
        for (int i = 1; i <= count; ++i) {
            imported.append({attr_values::of(DocBookChapter::markTitle(), QStringLiteral("第%1章").arg(i)),
                attr_values::of(DocBookChapter::markContent(), QStringLiteral("文")),
                attr_values::of(DocBookChapter::markWordCount(), std::int64_t(1)),
                attr_values::of(DocBookChapter::markInputCursor(), std::int64_t(-1)),
                attr_values::of(DocBookChapter::markHistory(), FileValue {}),
                attr_values::of(DocBookChapter::markTrashedAt(), std::int64_t(0)),
                attr_values::of(DocBookChapter::markCreatedAt(), std::int64_t(i)),
                attr_values::of(DocBookChapter::markUpdatedAt(), std::int64_t(i))});
        }
        waitFor(chapterManager().createChaptersByImport(bookId, 0, imported));
    }
    ChapterVo row(std::int64_t chapterId)
    {
        const std::optional<BookChapterPo> chapter = chapterManager().getChapterIgnoreTrashed(chapterId);
        ChapterVo vo;
        vo.id = chapterId;
        vo.title = chapter ? chapter->title : QString();
        vo.wordCount = chapter ? chapter->wordCount : 0;
        return vo;
    }
    // "title@volume:sort" of the chapter as stored, "<gone>" for none.
    QString placeOf(std::int64_t chapterId)
    {
        const std::optional<BookChapterPo> chapter = chapterManager().getChapter(chapterId);
        if (!chapter)
            return QStringLiteral("<gone>");
        return QStringLiteral("%1@%2:%3").arg(chapter->title).arg(chapter->volumeId).arg(chapter->sort);
    }
    // Every live chapter of the book as "title@volume:sort", in stored order.
    QStringList places()
    {
        QStringList result;
        for (const auto &chapter : chapterManager().getContentsChapterSortVos(bookId))
            result
                << QStringLiteral("%1@%2:%3").arg(chapter->title).arg(chapter->volumeId).arg(chapter->sort);
        return result;
    }

    // Opens the dialog and waits until it has started and is ready.
    template<typename D> Completer<QVariant> open(D *dialog)
    {
        auto completion = dialog->open();
        waitUntil([&] { return dialog->isReady(); });
        return completion;
    }

    // Text committed by an input method, as Chinese is typed.
    static void type(QWidget *field, const QString &text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(field, &event);
    }

    // The open dialog of the type, waited for.
    template<typename D> D *openDialog() { return openDialogIn<D>(window->window); }

    // Lets timers and queued work run for the time given.
    static void settle(int ms = 50) { settleEvents(ms); }

    // The entries of a zip archive as "name=text" (a Word file shows its zip signature), in archive
    // order.
    // The entries of a zip as "name=text"; a Word file's text is its paragraphs, one a line.
    QStringList zipEntries(const QString &zip)
    {
        QStringList result;
        for (const auto &[name, bytes] : testkit::zipEntries(zip)) {
            if (!name.endsWith(QStringLiteral(".docx"))) {
                result << name + QLatin1Char('=') + QString::fromUtf8(bytes);
                continue;
            }
            QFile inner(path(QStringLiteral("inner.docx")));
            if (inner.open(QIODevice::WriteOnly))
                inner.write(bytes);
            inner.close();
            result << name + QLatin1Char('=') + docxText(inner.fileName());
        }
        return result;
    }

    // The paragraphs of a Word file, one a line.
    static QString docxText(const QString &docx)
    {
        for (const auto &[name, bytes] : testkit::zipEntries(docx)) {
            if (name == QStringLiteral("word/document.xml"))
                return DocxText::paragraphs(bytes).join(QLatin1Char('\n'));
        }
        return QStringLiteral("<no document>");
    }

    static QString readText(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                              : QStringLiteral("<missing>");
    }

    std::unique_ptr<TestWindow> window;
    FileDialogsStandIn fileDialogs;
    FileDialogs *previousDialogs = nullptr;
    QObject toastContext;
    QStringList toasts;
    QStringList failures;
    std::int64_t bookId = 0;
};
