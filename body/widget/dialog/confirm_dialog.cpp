#include "widget/dialog/confirm_dialog.h"

#include "tool/theme/themes.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

void styleLabel(QLabel *label, const TextStyle &style)
{
    label->setFont(style.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
}

// The text the simple rich-text markup shows, without its styles: a backslash followed by "n" breaks
// the line, the delimiters (* ~ / _ - \ #) are not shown, a backslash shows the character after it,
// and an attribute block ("{color:...}") at the start of a segment is hidden. A line without
// delimiters is shown as it is.
QString markupText(const QString &text)
{
    static const QString delimiters = QStringLiteral("*~/_-\\#");
    QStringList shownLines;
    for (const QString &line : text.split(QStringLiteral("\\n"))) {
        QStringList pieces {QString()};
        for (const QChar c : line) {
            if (delimiters.contains(c))
                pieces << QString();
            else
                pieces.last() += c;
        }
        if (pieces.size() == 1) {
            shownLines << line;
            continue;
        }
        QString shown;
        qsizetype position = 0;
        for (const QString &piece : pieces) {
            QString visible = piece;
            if (piece.startsWith(QLatin1Char('{'))) {
                const qsizetype close = piece.indexOf(QLatin1Char('}'));
                if (close > 0)
                    visible = piece.mid(close + 1);
            }
            shown += visible;
            position += piece.size();
            if (position < line.size()) {
                if (line.at(position) == QLatin1Char('\\') && position + 1 < line.size())
                    shown += line.at(position + 1);
                ++position;
            }
        }
        shownLines << shown;
    }
    return shownLines.join(QLatin1Char('\n'));
}

} // namespace

ConfirmDialog::ConfirmDialog(Content content, StandardDialogOptions standard, QWidget *parent)
    : StandardDialog(std::move(standard), DialogOptions {.maxWidth = content.maxWidth}, parent)
    , _content(std::move(content))
{ }

ConfirmDialog *ConfirmDialog::danger(const QString &title, const QString &content, const QString &btnConfirm)
{
    StandardDialogOptions standard;
    standard.btnConfirm = btnConfirm;
    standard.confirmColor = themes::colorError();
    return new ConfirmDialog({title, content}, standard);
}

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
    _contentLabel = new QLabel(_content.richText ? markupText(_content.content) : _content.content, message);
    _contentLabel->setObjectName(QStringLiteral("dialogContent"));
    _contentLabel->setTextFormat(Qt::PlainText);
    _contentLabel->setWordWrap(true);
    _contentLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    messageColumn->addWidget(_contentLabel);
    if (!_content.imagePath.isEmpty()) {
        messageColumn->addSpacing(24);
        auto *picture = new QLabel(message);
        QPixmap pixmap(QStringLiteral(":/") + _content.imagePath);
        if (!pixmap.isNull())
            picture->setPixmap(pixmap.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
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
    message->setAutoFillBackground(false);
    const int contentWidth = _content.maxWidth - 72;
    const int wanted = message->heightForWidth(contentWidth) > 0 ? message->heightForWidth(contentWidth)
                                                                 : message->sizeHint().height();
    scroll->setFixedHeight(qBound(70, wanted, 400));
    column->addWidget(scroll);
    applyTheme();
    return body;
}

void ConfirmDialog::applyTheme()
{
    if (_titleLabel)
        styleLabel(_titleLabel, themes::headline2());
    if (_contentLabel) {
        styleLabel(_contentLabel, themes::subtitle2().copyWith(13));
    }
    update();
}

PromptDialog::PromptDialog(
    Content content, QString btnConfirm, std::optional<bool> barrierDismissible, QWidget *parent)
    : ConfirmDialog(std::move(content),
        StandardDialogOptions {.btnCancel = QString(),
            .btnConfirm = std::move(btnConfirm),
            .barrierDismissible = barrierDismissible},
        parent)
{ }
