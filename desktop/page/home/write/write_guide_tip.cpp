#include "desktop/page/home/write/write_guide_tip.h"

#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

const QString guideText
    = QStringLiteral("新增“全屏显示”、“上一章”、“下一章”和“复制标题和正文”，请至工作区添加使用");

} // namespace

WriteGuideTip::WriteGuideTip(std::function<void()> onDismiss, QWidget *parent)
    : QWidget(parent)
    , _text(new QLabel(this))
    , _dismiss(new ModalBtn(QStringLiteral("知道了"), true, std::move(onDismiss), this))
{
    setObjectName(QStringLiteral("WriteGuideTip"));
    setFixedSize(tipWidth, tipHeight);
    _text->setTextFormat(Qt::RichText);
    _text->setWordWrap(true);
    // Lines 1.6 times the text's size apart (a line height in per cent would multiply the font's own
    // line spacing, and two such lines no longer fit the box).
    _text->setText(QStringLiteral("<div style=\"line-height:19px;\">") + guideText.toHtmlEscaped()
        + QStringLiteral("</div>"));
    _text->setAccessibleName(guideText);
    QFont font = _text->font();
    font.setPixelSize(12);
    _text->setFont(font);
    // Light text on the dark box.
    ThemedText::followColour(_text, QPalette::WindowText, [] { return themes::colorLight(); });
    _dismiss->setFixedSize(56, 24);
    _dismiss->setFeedbackRadius(12);
    _dismiss->setActiveColor(themes::colorPrimary);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(12);
    row->addWidget(_text, 1);
    row->addWidget(_dismiss, 0, Qt::AlignVCenter);
}

QString WriteGuideTip::text() const
{
    return guideText;
}

void WriteGuideTip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themes::colorBtnActivate());
    painter.drawRoundedRect(rect(), 6, 6);
}
