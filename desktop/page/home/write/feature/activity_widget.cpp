/*
 * Keeps a toolbar icon in step with the page's data: build finds the carrier, stores its data in
 * the shortcut, asks the subclass for a body and schedules a repaint. It runs again on each show
 * and each dataChanged. Painting uses only the stored body, so a change is visible only after a
 * build.
 */
#include "activity_widget.h"

#include "feature_icon.h"
#include "tool/theme/themes.h"
#include "write_data_provider.h"

#include <QPainter>

ActivityWidget::ActivityWidget(std::shared_ptr<Shortcut> shortcut, QWidget *parent)
    : QWidget(parent)
    , _shortcut(std::move(shortcut))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

uint ActivityWidget::glyph() const
{
    return _shortcut->feature->glyph;
}

void ActivityWidget::build()
{
    WriteDataProvider *provider = WriteDataProvider::of(this);
    // The carrier can differ after the icon is moved to another parent. The old one is
    // disconnected first, and an unchanged one is not connected twice.
    if (provider != _provider) {
        if (_provider)
            disconnect(_provider, nullptr, this, nullptr);
        _provider = provider;
        if (provider)
            connect(provider, &WriteDataProvider::dataChanged, this, &ActivityWidget::build);
    }
    const WriteData data = provider ? provider->data() : WriteData {};
    // Clicks on the slot judge by this copy, so they act on what the icon last showed.
    _shortcut->lastData = data;
    _body = buildBody(data);
    update();
}

void ActivityWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    build();
}

void ActivityWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor colour = themes::colorIconActivate();
    if (_body.tone == Tone::dimmed)
        colour.setAlphaF(0.18F);
    else if (_body.tone == Tone::highlighted)
        colour = themes::colorIconSelect();
    FeatureIcon::paint(painter, rect(), _body.glyph, colour);
}

ActivityWidget::Body ChapterActivityWidget::buildBody(const WriteData &data) const
{
    return {glyph(), data.chapterParam() ? Tone::normal : Tone::dimmed};
}
