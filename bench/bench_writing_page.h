#pragma once

#include "bench/bench_worker.h"
#include "desktop/page/home/write/write_page.h"
#include "module/write/write_param.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/editor_editable_text.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QString>

#include <cstdio>
#include <cstdlib>

// About `size` characters of Chinese text in paragraphs of 60 to 200 characters, with a styled run every
// third paragraph: the chapter the editor's benchmarks type into.
inline const QString &benchEditorChapter(int size)
{
    static QHash<int, QString> made;
    auto it = made.find(size);
    if (it != made.end())
        return *it;
    const QString pool = QStringLiteral("天色已晚山风渐起他站在崖边望着远处的灯火心中默念那个名字"
                                        "她说这一次不会再走了可是谁又能说得准呢雨水打湿了衣襟");
    QString out;
    quint32 seed = 7;
    int paragraph = 0;
    while (out.size() < size - 300) {
        out += QStringLiteral("　　");
        seed = seed * 1103515245u + 12345u;
        const int len = 60 + int((seed >> 8) % 140);
        for (int i = 0; i < len; ++i) {
            seed = seed * 1103515245u + 12345u;
            out += pool[int((seed >> 8) % pool.size())];
            if (i == len / 2 && paragraph % 3 == 0)
                out += QStringLiteral("«粗 绿»重要的话‼");
        }
        out += QStringLiteral("。\n");
        ++paragraph;
    }
    return *made.insert(size, out);
}

// The writing page of a new book's one chapter holding `text`, shown at 1280x800 and opened as an
// author opens it, with the session's save through the worker (a BenchWorker must be running). A page
// that does not show the chapter ends the benchmark.
class BenchWritingPage
{
public:
    explicit BenchWritingPage(const QString &text)
        : _ids(BenchWorker::bookWithChapter(text))
        , _page(param(_ids))
    {
        _page.resize(1280, 800);
        _page.start();
        _page.show();
        EditController *controller = _page.editController();
        const QDeadlineTimer opening(30000);
        while (controller->getSessionById(int(_ids.chapterId)) == nullptr && !opening.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        for (EditorEditableText *candidate : _page.findChildren<EditorEditableText *>()) {
            if (candidate->state() == controller->magicController())
                _field = candidate;
        }
        if (!_field || controller->getSourceContent() != text) {
            std::fprintf(stderr,
                "the page did not show the chapter: session %s, editor %s, %lld of %lld characters\n",
                controller->getSessionById(int(_ids.chapterId)) ? "open" : "not open",
                _field ? "found" : "not found", static_cast<long long>(controller->getSourceContent().size()),
                static_cast<long long>(text.size()));
            std::exit(1);
        }
    }

    WritePage &page() { return _page; }
    EditorEditableText *field() const { return _field; }
    EditController *controller() { return _page.editController(); }

    // Puts the caret at `position`, gives the editor the focus and brings the caret into view.
    void typeAt(int position)
    {
        controller()->setSelection(position, position);
        _field->setFocus();
        controller()->visibleCaretOnScreen();
    }

private:
    static WriteChapterParam param(const BenchWorker::Book &ids)
    {
        WriteChapterParam param;
        param.bookId = ids.bookId;
        param.chapterId = ids.chapterId;
        return param;
    }

    BenchWorker::Book _ids;
    WritePage _page;
    EditorEditableText *_field = nullptr;
};
