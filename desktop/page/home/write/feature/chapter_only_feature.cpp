/*
 * Builds the chapter icon and guards the click: run starts only when the slot's stored data holds
 * an open chapter, otherwise a toast gives the reason.
 */
#include "chapter_only_feature.h"

#include "activity_widget.h"
#include "module/write/shortcut.h"
#include "tool/toast/toasts.h"

QWidget *ChapterOnlyFeature::build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent)
{
    return buildView<ChapterActivityWidget>(shortcut, parent);
}

QCoro::Task<void> ChapterOnlyFeature::onClick(std::shared_ptr<Shortcut> shortcut)
{
    // A slot whose icon has never been built has no data yet and counts as default WriteData.
    const WriteData data = shortcut->lastData.value_or(WriteData {});
    if (!data.chapterParam()) {
        Toasts::showInfo(data.outlineParam() ? QStringLiteral("该功能不适用于大纲编辑")
                                             : QStringLiteral("编辑器未打开章节或大纲"));
        co_return;
    }
    auto running = run();
    co_await std::move(running);
}
