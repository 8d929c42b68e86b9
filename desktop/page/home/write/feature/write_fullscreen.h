#pragma once

#include "activity_feature.h"
#include "activity_widget.h"

// The icon of WriteFullscreen.
class WriteFullscreenView : public ActivityWidget
{
public:
    // The glyph while the window is in full screen.
    static constexpr uint leaveGlyph = 59189;

    WriteFullscreenView(std::shared_ptr<Shortcut> shortcut, QWidget *parent)
        : ActivityWidget(std::move(shortcut), parent)
    { }

protected:
    Body buildBody(const WriteData &data) const override;
};

// 全屏显示: switches the writing page's window in and out of full screen.
class WriteFullscreen : public ActivityFeature
{
public:
    using ActivityFeature::ActivityFeature;
    QWidget *build(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent) override;
    QCoro::Task<void> onClick(std::shared_ptr<Shortcut> shortcut) override;

    // The window into full screen, keeping whether it was maximised.
    static void enter(QWidget *window);
    // The window out of full screen (maximised again when it was): false when it was not in full
    // screen, or the write room holds it there.
    static bool leave(QWidget *window);
};
