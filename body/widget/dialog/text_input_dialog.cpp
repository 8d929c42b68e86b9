/*
 * Fills StandardDialog's panel in two ways: with a one-line entry and with a pick-one list. In the
 * entry dialog changes to the field drive toggleConfirm(), and onConfirm() awaits onSubmit with
 * the text and closes with true only if it was accepted. The list dialog makes one row per item
 * and closes with the tapped row's text, so its result is a string rather than a bool.
 */
#include "widget/dialog/text_input_dialog.h"

#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"
#include "widget/icon/icon_font.h"
#include "widget/input/input_frame.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

TextInputDialog::TextInputDialog(Content content, QWidget *parent)
    : TextInputDialog(std::move(content), StandardDialogOptions {}, parent)
{ }

TextInputDialog::TextInputDialog(Content content, StandardDialogOptions standard, QWidget *parent)
    : StandardDialog(std::move(standard), DialogOptions {.maxWidth = 384}, parent)
    , _content(std::move(content))
{ }

QWidget *TextInputDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(36, 12, 36, 48);
    column->setSpacing(0);
    auto *title = new QLabel(_content.title, body);
    title->setTextFormat(Qt::PlainText);
    ThemedText::follow(title, [] { return themes::subtitle1().copyWith(12); });
    column->addWidget(title);
    column->addSpacing(8);

    // The starting text is set before textChanged is connected below, so it does not reach
    // toggleConfirm(); initConfirm() accounts for it instead.
    _field = new QLineEdit(_content.text, body);
    _field->setPlaceholderText(_content.hint);
    _field->setMaxLength(_content.maxLength);
    _field->setFont(themes::headline6().copyWith(13).font());
    ThemedText::followSheet(_field, [] {
        return QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; padding: 13px 16px;"
                              " background: transparent; color: %2; }")
            .arg(themes::colorDialogDivider().name(), themes::colorText().name());
    });
    // A title or a name is one line: control characters pasted or typed are dropped.
    connect(_field, &QLineEdit::textEdited, this,
        [this](const QString &text) { InputFormatters::applyToEdit(_field, text); });
    // Typed, cut or filled in by the dialog: a name in the field can be confirmed as it stands. The
    // field is read again, as an edit the cleaning above replaced still reports its own text.
    connect(_field, &QLineEdit::textChanged, this, [this] { toggleConfirm(!_field->text().isEmpty()); });
    column->addWidget(_field);
    // The body has no place in the panel yet, so focus is requested on the next pass of the event
    // loop. With the field as context the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, _field, [field = QPointer<QLineEdit>(_field)] {
        if (field)
            field->setFocus();
    });
    return body;
}

// Return and Enter are accepted here, so neither StandardDialog nor a parent widget gets to act on
// them; other keys go on to StandardDialog.
void TextInputDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter in the field does not confirm; only the confirm button does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    StandardDialog::keyPressEvent(event);
}

void TextInputDialog::onConfirm()
{
    // A second press while a submission is still running is ignored, so the same text is not
    // submitted twice. Without onSubmit the button does nothing.
    if (_submitting || !_content.onSubmit)
        return;
    _submitting = true;
    // The coroutine takes what it needs as parameters, which are copied into its frame; captures
    // would die with the temporary lambda at its first suspension. The dialog may be destroyed
    // during the wait, so self is checked before it is used.
    [](QPointer<TextInputDialog> self, std::function<QCoro::Task<bool>(QString)> submit,
        QString text) -> QCoro::Task<> {
        const bool accepted = co_await submit(text);
        if (!self)
            co_return;
        // Cleared for a refusal as well, so the user can correct the text and submit again.
        self->_submitting = false;
        if (accepted)
            self->dismiss(true);
    }(this, _content.onSubmit, _field->text());
}

namespace {

// A row of fixed height that draws its text itself and, when selected, a 16 pixel mark at the
// right.
class ListRow : public StableBtn
{
public:
    ListRow(QString text, bool selected, std::function<void()> onTap, QWidget *parent)
        : StableBtn(parent)
        , _text(std::move(text))
        , _selected(selected)
    {
        setFeedbackRadius(0);
        setFixedHeight(45);
        setOnPressed(std::move(onTap));
    }
    bool selected() const { return _selected; }

protected:
    void paintContent(QPainter &painter) override
    {
        const TextStyle style = themes::headline3();
        painter.setFont(style.font());
        painter.setPen(style.color);
        painter.drawText(rect().adjusted(20, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter, _text);
        // The mark ends 20 pixels from the right edge and is centred vertically: in a row 360 wide
        // and 45 high its corner is at 324, 14.5.
        if (_selected)
            GlyphIcon::paintGlyph(painter, QRectF(width() - 20 - 16, (height() - 16) / 2.0, 16, 16), 0xE6BD,
                themes::colorPrimary());
    }

private:
    QString _text;
    bool _selected;
};

} // namespace

ListDialog::ListDialog(
    QString title, QStringList items, int selectedIndex, StandardDialogOptions standard, QWidget *parent)
    : StandardDialog(std::move(standard), {}, parent)
    , _title(std::move(title))
    , _items(std::move(items))
    , _selectedIndex(selectedIndex)
{ }

QWidget *ListDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = new QLabel(_title, body);
    title->setTextFormat(Qt::PlainText);
    ThemedText::follow(title, [] { return themes::subtitle1(); });
    title->setContentsMargins(16, 12, 0, 16);
    column->addWidget(title);
    // The mark goes by position, so an index outside the list, such as -1, marks no row. The
    // result is the text, so two equal items give the same answer.
    for (int i = 0; i < _items.size(); ++i) {
        const QString item = _items.at(i);
        // The item is captured by value, as the handler runs long after this pass of the loop has
        // ended.
        auto *row = new ListRow(
            item, i == _selectedIndex, [this, item] { dismiss(item); }, body);
        _rows << row;
        column->addWidget(row);
    }
    return body;
}
