/*
 * Builds the popup with the commands for a text selection and places it near that selection.
 * fieldItems lists the clipboard commands that make sense now, content adds deletion, the style
 * toggles and the colour row, and the constructor turns the result into buttons. The commands are
 * fixed when the popup opens, and a button finds its action by label through trigger, so labels
 * must be unique. A tap on a command or a colour closes the popup, which then deletes itself.
 */
#include "editor_adaptive_text_selection_toolbar.h"

#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool copyAvailable(EditorEditableText *field)
{
    const TextSelection sel = field->state()->value().selection;
    return sel.isValid() && !sel.isCollapsed();
}

// False for an empty text and when the whole text is selected: in a text of 5 characters the
// selection 0 to 4 still allows it, 0 to 5 does not.
bool selectAllAvailable(EditorEditableText *field)
{
    const TextEditingValue &v = field->state()->value();
    return !v.text.isEmpty() && !(v.selection.start() == 0 && v.selection.end() == v.text.size());
}

void applyRule(EditorEditableText *field, const SpanRule &rule)
{
    field->state()->setSelectionSpan(rule);
}

} // namespace

// Copying needs a selection, cutting also a writable field, and pasting a writable field and text
// on the clipboard.
QList<ToolbarItem> EditorAdaptiveTextSelectionToolbar::fieldItems(EditorEditableText *field)
{
    QList<ToolbarItem> items;
    const bool editable = !field->state()->readOnly();
    if (copyAvailable(field)) {
        items.append({QStringLiteral("复制"), [field] { field->copy(); }});
        if (editable)
            items.append({QStringLiteral("剪切"), [field] { field->cut(); }});
    }
    if (editable && !QGuiApplication::clipboard()->text().isEmpty())
        items.append({QStringLiteral("粘贴"), [field] { field->paste(); }});
    if (selectAllAvailable(field))
        items.append({QStringLiteral("全选"), [field] { field->selectAll(); }});
    return items;
}

EditorAdaptiveTextSelectionToolbar::Content EditorAdaptiveTextSelectionToolbar::content(
    EditorEditableText *field, QList<ToolbarItem> items)
{
    Content c;
    // With no command from the field there is no style toggle and no colour row either.
    if (items.isEmpty())
        return c;
    // A read-only field (proof-reading) offers nothing that changes its text.
    const bool editable = !field->state()->readOnly();
    // Put in front, and only when there is nothing left to select.
    if (editable && !selectAllAvailable(field))
        items.prepend({QStringLiteral("删除"), [field] { field->deleteSelection(); }});
    // The toggles keep this rule from the moment of building and apply its opposite, one property
    // each; the position of the argument to copyWith picks the property. Text without a span
    // starts from a default rule.
    const SpanRule rule = field->state()->currentSpan().value_or(SpanRule());
    if (editable && copyAvailable(field)) {
        if (field->state()->canBold())
            items.append(
                {QStringLiteral("加粗"), [field, rule] { applyRule(field, rule.copyWith(!rule.bold())); }});
        items.append(
            {QStringLiteral("倾斜"), [field, rule] { applyRule(field, rule.copyWith({}, !rule.italic())); }});
        items.append({QStringLiteral("下划线"),
            [field, rule] { applyRule(field, rule.copyWith({}, {}, !rule.underline())); }});
        items.append({QStringLiteral("删除线"),
            [field, rule] { applyRule(field, rule.copyWith({}, {}, {}, !rule.deleteLine())); }});
        c.colorRow = true;
        c.tickColor = rule.color();
    }
    c.commands = items;
    return c;
}

EditorAdaptiveTextSelectionToolbar::EditorAdaptiveTextSelectionToolbar(
    EditorEditableText *field, const QPoint &aboveAnchor, const QPoint &belowAnchor, QWidget *parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
    , _field(field)
    , _content(content(field, fieldItems(field)))
{
    // The popup is deleted once closed, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("EditorAdaptiveTextSelectionToolbar{background:#242A39;border-radius:8px;}"
                                 "QToolButton{color:white;padding:16px 12px;border:none;min-width:44px;}"
                                 "QToolButton:pressed{background:rgba(255,255,255,16);}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(0);
    for (const ToolbarItem &item : std::as_const(_content.commands)) {
        auto *button = new QToolButton(this);
        button->setText(item.label);
        const QString label = item.label;
        connect(button, &QToolButton::clicked, this, [this, label] { trigger(label); });
        bar->addWidget(button);
    }
    auto *colors = new QHBoxLayout;
    if (_content.colorRow) {
        // Colours and words are paired by index, so both lists must keep the same order. A word
        // without a colour gets an invalid QColor, whose name gives black.
        const QList<QColor> markup = field->colors().markup;
        const QStringList &words = EditorMarkup::colorWords();
        for (int i = 0; i < words.size(); ++i) {
            auto *dot = new QToolButton(this);
            dot->setFixedSize(20, 20);
            if (words[i] == _content.tickColor)
                GlyphIcon::onButton(dot, Glyphs::check, 12, [] { return QColor(Qt::white); });
            dot->setStyleSheet(
                QStringLiteral("QToolButton{background:%1;border-radius:10px;padding:0;min-width:20px;}")
                    .arg(markup.value(i).name()));
            const QString word = words[i];
            connect(dot, &QToolButton::clicked, this, [this, word] {
                if (!_field)
                    return;
                // The rule is read again at the tap. Choosing the colour the text already has
                // passes an empty word, which takes the colour off.
                const SpanRule rule = _field->state()->currentSpan().value_or(SpanRule());
                _field->state()->setSelectionSpan(
                    rule.copyWith({}, {}, {}, {}, rule.color() == word ? QString() : word));
                close();
            });
            colors->addWidget(dot);
        }
    }
    // Above the selection only when the room above it, inside the window, holds the bar and the colour
    // row: the anchor less the gap of 8 and the window's top padding of 8 is at least 80.
    const QWidget *window = field->window();
    // An anchor 100 below the window's top leaves 84 and the bar goes above; at 95 it leaves 79
    // and the bar goes below. The colour row is put on the side away from the selection.
    const bool above = window->mapFromGlobal(aboveAnchor).y() - 16 >= 80;
    if (above && _content.colorRow)
        column->addLayout(colors);
    column->addLayout(bar);
    if (!above && _content.colorRow)
        column->addLayout(colors);
    // The size must be settled before width() and height() are used for the position. A bar of 300
    // by 60 above an anchor at (400, 200) lands at (250, 132).
    adjustSize();
    QPoint at
        = above ? aboveAnchor - QPoint(width() / 2, height() + 8) : belowAnchor + QPoint(-width() / 2, 8);
    // Kept inside the window with a padding of 8, and on its screen.
    QRect area = QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).adjusted(8, 8, -8, -8);
    // If window and screen share no area, the window's own rectangle stays the limit.
    if (const QScreen *screen = QGuiApplication::screenAt(aboveAnchor)) {
        if (const QRect shown = area & screen->availableGeometry(); !shown.isEmpty())
            area = shown;
    }
    // The inner maximum keeps the upper limit from falling below the lower one, which std::clamp
    // does not allow; a bar wider than the area starts at its left edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    move(at);
}

// Runs the first command with this label, then closes the popup. An unknown label changes nothing
// and returns false.
bool EditorAdaptiveTextSelectionToolbar::trigger(const QString &label)
{
    for (const ToolbarItem &item : std::as_const(_content.commands)) {
        if (item.label == label) {
            item.action();
            close();
            return true;
        }
    }
    return false;
}
