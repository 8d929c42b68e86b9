/*
 * Builds the body of a question dialog: a title over a scrolling area with the message, plain or
 * drawn by SimpleRichText, and an optional picture. createBody() makes the widgets and ends with
 * applyTheme(), which restyles whichever of them exist, so first build and later restyling share
 * one path. The buttons come from StandardDialog; they dismiss with true or false, and showSafe()
 * reduces the outcome to a bool.
 */
#include "widget/dialog/confirm_dialog.h"

#include "tool/theme/themes.h"
#include "widget/rich_text/simple_rich_text.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The message: the theme's subtitle2 at 13 with line height 1.3.
TextStyle contentStyle()
{
    return themes::subtitle2().copyWith(13, std::nullopt, std::nullopt, 1.3);
}

// The colour goes through WindowText, the palette role a QLabel draws plain text with. Starting
// from the label's own palette keeps its other roles unchanged.
void styleLabel(QLabel *label, const TextStyle &style)
{
    label->setFont(style.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
}

} // namespace

// The base class is initialised before the members, so content.maxWidth is read while the
// parameter is still whole; only afterwards is it moved into _content.
ConfirmDialog::ConfirmDialog(Content content, StandardDialogOptions standard, QWidget *parent)
    : StandardDialog(std::move(standard), DialogOptions {.maxWidth = content.maxWidth}, parent)
    , _content(std::move(content))
{ }

ConfirmDialog *ConfirmDialog::danger(const QString &title, const QString &content, const QString &btnConfirm)
{
    StandardDialogOptions standard;
    standard.btnConfirm = btnConfirm;
    standard.confirmColor = themes::colorError;
    return new ConfirmDialog({title, content}, standard);
}

// The close button and the barrier leave an invalid QVariant and onCancel() gives false, so all of
// them come out as false; only onConfirm() yields true.
QCoro::Task<bool> ConfirmDialog::showSafe()
{
    const QVariant result = co_await show();
    co_return result.isValid() && result.toBool();
}

QWidget *ConfirmDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(36, 20, 36, 24);
    column->setSpacing(0);
    _titleLabel = new QLabel(_content.title, body);
    // Titles and contents may come from links: shown as text, never read as markup.
    _titleLabel->setTextFormat(Qt::PlainText);
    _titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    column->addWidget(_titleLabel);
    column->addSpacing(12);

    auto *message = new QWidget;
    auto *messageColumn = new QVBoxLayout(message);
    messageColumn->setContentsMargins(0, 0, 0, 0);
    messageColumn->setSpacing(0);
    // Exactly one of _richContent and _contentLabel is created. The other stays null, which
    // applyTheme() and the accessors rely on.
    if (_content.richText) {
        // Markup of the program's own making, or of a link whose Part says it carries markup: drawn
        // by our own parser, never as HTML.
        _richContent = new SimpleRichText(_content.content, contentStyle(), SimpleRichText::dialogDelimiters,
            std::nullopt, TextOverflow::clip, message);
        _richContent->setObjectName(QStringLiteral("dialogContent"));
        messageColumn->addWidget(_richContent);
    } else {
        _contentLabel = new QLabel(_content.content, message);
        _contentLabel->setObjectName(QStringLiteral("dialogContent"));
        _contentLabel->setTextFormat(Qt::PlainText);
        _contentLabel->setWordWrap(true);
        _contentLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        _contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        messageColumn->addWidget(_contentLabel);
    }
    if (!_content.imagePath.isEmpty()) {
        messageColumn->addSpacing(24);
        auto *picture = new QLabel(message);
        QPixmap pixmap(QStringLiteral(":/") + _content.imagePath);
        if (!pixmap.isNull())
            picture->setPixmap(pixmap.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // The square is reserved whatever the picture's shape: a 400 by 100 picture is scaled to
        // 200 by 50 and centred in it.
        picture->setFixedSize(200, 200);
        picture->setAlignment(Qt::AlignCenter);
        messageColumn->addWidget(picture, 0, Qt::AlignHCenter);
    }
    messageColumn->addStretch();

    auto *scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(message);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() turns automatic background filling on for its widget, so this must
    // come after it; otherwise the message would cover the panel's own colour.
    message->setAutoFillBackground(false);
    // 72 is the column's left and right margin of 36 each: at the default width of 360 the message
    // is measured at 288.
    const int contentWidth = _content.maxWidth - 72;
    const int wanted = message->heightForWidth(contentWidth) > 0 ? message->heightForWidth(contentWidth)
                                                                 : message->sizeHint().height();
    // Without a height-for-width the size hint decides. The area is held between 70 and 400: a
    // message of 40 gets 70, one of 250 keeps its height, and one of 900 gets 400 and scrolls.
    scroll->setFixedHeight(qBound(70, wanted, 400));
    column->addWidget(scroll);
    applyTheme();
    return body;
}

// Styles are fetched afresh on each call. The null checks cover a call before createBody() as well
// as the message widget that was not made.
void ConfirmDialog::applyTheme()
{
    if (_titleLabel)
        styleLabel(_titleLabel, themes::headline2());
    if (_contentLabel)
        styleLabel(_contentLabel, contentStyle());
    if (_richContent)
        _richContent->setTextStyle(contentStyle());
    update();
}

// The empty cancel caption is what makes StandardDialog leave out that button and accept Space and
// Enter. An unset barrierDismissible is passed on unset and counts as true there.
PromptDialog::PromptDialog(
    Content content, QString btnConfirm, std::optional<bool> barrierDismissible, QWidget *parent)
    : ConfirmDialog(std::move(content),
        StandardDialogOptions {.btnCancel = QString(),
            .btnConfirm = std::move(btnConfirm),
            .barrierDismissible = barrierDismissible},
        parent)
{ }
