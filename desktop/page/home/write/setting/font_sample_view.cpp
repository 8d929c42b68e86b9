#include "font_sample_view.h"

#include "module/write/write_setting.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/editor/editor_settings.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// The editor's background picture, read off the UI thread; a file that is not a readable picture
// gives none. Capped at 4096 pixels a side so a huge file cannot exhaust memory.
QCoro::Task<> loadPicture(QPointer<FontSampleView> view, QString path, QSize size)
{
    auto job = [path, size] {
        QImageReader reader(path);
        QSize scaled = reader.size();
        if (scaled.isValid()) {
            scaled = scaled.scaled(size, Qt::KeepAspectRatioByExpanding).boundedTo(QSize(4096, 4096));
            reader.setScaledSize(scaled);
        }
        return reader.read();
    };
    const QImage picture = co_await runInBackground(std::move(job));
    if (view)
        view->setPicture(picture);
}

} // namespace

FontSampleView::FontSampleView(QWidget *parent)
    : QWidget(parent)
    , _background(WriteSetting::background())
{
    setMinimumHeight(64);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 8, 12, 8);
    _label = new QLabel(sampleText, this);
    _label->setWordWrap(true);
    _label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = themes::headline1()
                     .copyWith(qreal(WriteSetting::contentFontSize()), std::nullopt,
                         WriteSetting::isFontBold() ? 700 : 400)
                     .font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, EditorSettings::letterSpace());
    _label->setFont(font);
    // At most two lines.
    _label->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2 + 2);
    row->addWidget(_label);
    if (!_background.isEmpty() && !_background.startsWith(QLatin1Char('#')))
        detachLogged(
            loadPicture(this, _background, QSize(360, 120)), QStringLiteral("FontSampleView.loadPicture"));
}

void FontSampleView::setPicture(const QImage &picture)
{
    _picture = picture;
    update();
}

void FontSampleView::setLook(const QColor &color, const std::optional<FontShadow::Shadow> &shadow)
{
    _color = color;
    _shadow = shadow;
    QPalette palette = _label->palette();
    palette.setColor(QPalette::WindowText, color);
    _label->setPalette(palette);
    if (!shadow) {
        _label->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(_label->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsDropShadowEffect(_label);
        _label->setGraphicsEffect(effect);
    }
    effect->setColor(shadow->color);
    effect->setBlurRadius(shadow->blurRadius);
    effect->setOffset(shadow->offset);
}

void FontSampleView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    painter.setClipPath(clip);
    painter.fillRect(rect(), themes::colorBackground());
    // The editor's background: a colour text or a picture file (one that cannot be read leaves the
    // theme's background).
    if (_background.startsWith(QLatin1Char('#'))) {
        const QColor color = QColor::fromString(_background);
        if (color.isValid())
            painter.fillRect(rect(), color);
    } else if (!_picture.isNull()) {
        const QSize cover = _picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(
            QRectF(QPointF((width() - cover.width()) / 2.0, (height() - cover.height()) / 2.0), cover),
            _picture);
    }
}
