#pragma once

#include "module/write/shortcut.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class WriteDataProvider;

// The live toolbar icon of an activity feature. Each time it is built it reads the page's WriteData
// from the nearest carrier, keeps it in its slot's shortcut and draws what buildBody makes of it.
class ActivityWidget : public QWidget
{
    Q_OBJECT

public:
    enum class Tone { normal, dimmed, highlighted };
    struct Body
    {
        uint glyph = 0;
        Tone tone = Tone::normal;
    };

    explicit ActivityWidget(std::shared_ptr<Shortcut> shortcut, QWidget *parent = nullptr);
    // The glyph of the slot's feature.
    uint glyph() const;

    const std::shared_ptr<Shortcut> &shortcut() const { return _shortcut; }
    // What is drawn now.
    const Body &body() const { return _body; }
    // Reads the data anew and redraws.
    void build();

protected:
    virtual Body buildBody(const WriteData &data) const = 0;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<Shortcut> _shortcut;
    QPointer<WriteDataProvider> _provider;
    Body _body;
};

// The icon of the chapter-only features: dimmed unless a chapter is open.
class ChapterActivityWidget : public ActivityWidget
{
public:
    ChapterActivityWidget(std::shared_ptr<Shortcut> shortcut, QWidget *parent = nullptr)
        : ActivityWidget(std::move(shortcut), parent)
    { }

protected:
    Body buildBody(const WriteData &data) const override;
};

// An icon drawn from one flag of the page's data: WhenSet while the flag is set, else WhenClear.
template<bool WriteData::*Flag, ActivityWidget::Tone WhenSet, ActivityWidget::Tone WhenClear>
class FlagActivityWidget : public ActivityWidget
{
public:
    explicit FlagActivityWidget(std::shared_ptr<Shortcut> shortcut, QWidget *parent = nullptr)
        : ActivityWidget(std::move(shortcut), parent)
    { }

protected:
    Body buildBody(const WriteData &data) const override
    {
        return {glyph(), data.*Flag ? WhenSet : WhenClear};
    }
};
