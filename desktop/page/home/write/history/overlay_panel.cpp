/*
 * Builds the frame shared by overlay pages: a centred panel of fixed size with a heading column on
 * the left and a content column with a close button on the right. The constructor parents
 * everything to the page and keeps pointers to the columns, which the page then fills. The static
 * helpers make matching titles, dividers and text views, and the page calls paintBackdrop from its
 * own paint event.
 */
#include "overlay_panel.h"

#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

OverlayPanel::OverlayPanel(QWidget *page, QSize size, int leftWidth, const QString &heading,
    double rightOpacity, std::function<void()> onClose)
{
    // Installs itself as the page's layout, so the page must not have one already.
    auto *outer = new QHBoxLayout(page);
    outer->setAlignment(Qt::AlignCenter);
    auto *panel = new QFrame(page);
    // The style rule selects by this name, so the background and the rounded corners don't spread
    // to child widgets.
    panel->setObjectName(QStringLiteral("OverlayPanel"));
    panel->setFixedSize(size);
    ThemedText::followSheet(panel, [] {
        return QStringLiteral("#OverlayPanel { background: %1; border-radius: 8px; }")
            .arg(themes::colorDialogBackground().name());
    });
    outer->addWidget(panel);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    _left = new QWidget(panel);
    _left->setFixedWidth(leftWidth);
    _leftColumn = new QVBoxLayout(_left);
    _leftColumn->setContentsMargins(0, 0, 0, 0);
    _leftColumn->setSpacing(0);
    _headingRow = new QHBoxLayout;
    _headingRow->setContentsMargins(16, 12, 8, 8);
    auto *label = new QLabel(heading, _left);
    QFont font = label->font();
    font.setPixelSize(16);
    font.setBold(true);
    label->setFont(font);
    _headingRow->addWidget(label);
    _leftColumn->addLayout(_headingRow);
    row->addWidget(_left);

    auto *right = new QFrame(panel);
    _right = right;
    right->setObjectName(QStringLiteral("OverlayPanelRight"));
    ThemedText::followSheet(right, [rightOpacity] {
        QColor background = themes::colorDialogBackground();
        background.setAlphaF(rightOpacity);
        // HexArgb keeps the alpha, which a plain name() would drop: an opacity of 0.5 gives a
        // colour starting with #80.
        return QStringLiteral("#OverlayPanelRight { background: %1; }").arg(background.name(QColor::HexArgb));
    });
    _rightColumn = new QVBoxLayout(right);
    _rightColumn->setContentsMargins(20, 8, 8, 16);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(new CloseBtn(std::move(onClose), right));
    _rightColumn->addLayout(closeRow);
    // The right side takes what the fixed left leaves: a 696 wide panel with a left width of 216
    // gives it 480.
    row->addWidget(right, 1);
}

QLabel *OverlayPanel::title(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    return label;
}

QFrame *OverlayPanel::divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    ThemedText::followSheet(
        line, [] { return QStringLiteral("background: %1;").arg(themes::colorDivider().name()); });
    return line;
}

QTextBrowser *OverlayPanel::textView(const QString &name, QWidget *parent)
{
    auto *view = new QTextBrowser(parent);
    view->setObjectName(name);
    view->setFrameShape(QFrame::NoFrame);
    // Text can be selected and copied, but with the link flags left out no link can be followed.
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->viewport()->setAutoFillBackground(false);
    return view;
}

// Merging changes the line height and leaves other paragraph formats alone. It reaches only
// paragraphs present now, so call it after filling the document; 150 means one and a half times
// the font's height.
void OverlayPanel::setLineHeight(QTextDocument *document, int percent)
{
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
}

void OverlayPanel::paintBackdrop(QWidget *page)
{
    QPainter painter(page);
    // Alpha 51 of 255 is 20 percent black, so the content behind stays visible but dimmed.
    painter.fillRect(page->rect(), QColor(0, 0, 0, 51));
}
