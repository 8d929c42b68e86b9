/*
 * Walks a live widget tree and reports texts that are cut or shortened, children that reach out of
 * their parent, and readable or pressable widgets drawn over one another. The walk goes from
 * parent to child with a clip rectangle that narrows on the way, checks each widget's text, and
 * collects the widgets that matter with the part of them that shows. Only after the walk are the
 * collected ones compared in pairs, since an overlap may lie between distant branches. Rectangles
 * being compared there are in the root's coordinates, and the findings gather in one list in the
 * order they are met.
 */
#include "layout_check.h"

#include "widget/button/stable_btn.h"
#include "widget/scaffold/window_caption.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocumentFragment>
#include <QToolButton>

namespace layout_check {

namespace {

// The text as the widget draws it: "&&" as "&", a mnemonic's "&" not at all.
QString drawnText(QString text)
{
    // The doubled signs are parked as U+0001 first, so that the removal takes only the mnemonic
    // marks: "Save && &Quit" becomes "Save & Quit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x01), QLatin1Char('&'));
    return text;
}

bool isElided(const QString &text)
{
    // Looks for the single ellipsis character and for three dots, anywhere in the text; a label
    // written with dots of its own counts too.
    return text.contains(QChar(0x2026)) || text.contains(QStringLiteral("..."));
}

QString segment(const QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    return name;
}

// Unnamed plain widgets between two named ones say nothing: they are left out.
QString pathOf(const QWidget *widget, const QWidget *root)
{
    QStringList parts;
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        // The metaobject has to be QWidget's own, so a subclass with Q_OBJECT keeps its place in
        // the path. The widget asked about and the root stay even when unnamed: an unnamed QWidget
        // between QWidget#page and a QLabel gives "QWidget#page/QLabel".
        const bool plain = at->objectName().isEmpty() && at != widget && at != root
            && at->metaObject() == &QWidget::staticMetaObject;
        if (!plain)
            parts.prepend(segment(at));
        if (at == root)
            break;
    }
    return parts.join(QLatin1Char('/'));
}

// The scrolled content of a scroll area: its place is the scroll area's to choose.
bool isScrolled(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent)
        return false;
    // The content's parent is the viewport and its grandparent the area. Comparing with viewport()
    // keeps out the area's other descendants, such as its scroll bars.
    const auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
    return area && area->viewport() == parent;
}

bool isSkipped(const QWidget *widget, const QStringList &skip)
{
    // The class name is compared exactly, so naming a base class does not skip its subclasses.
    return (!widget->objectName().isEmpty() && skip.contains(widget->objectName()))
        || skip.contains(QString::fromLatin1(widget->metaObject()->className()));
}

// What an author reads or presses: checked for being drawn over.
bool matters(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const StableBtn *>(widget)
        || qobject_cast<const CaptionButton *>(widget) || qobject_cast<const QScrollBar *>(widget)
        || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget);
}

// Entries are kept in the order of the walk, a parent before its children and a lower sibling
// before a higher one. overlaps() relies on it to tell which widget is drawn on top.
struct Shown
{
    QWidget *widget;
    // In the root's coordinates, cut by every widget it lies in.
    QRect rect;
};

// Good for one run: the lists only grow, so inspect() makes a new one for each call.
class Inspector
{
public:
    Inspector(QWidget *root, QString screen, QStringList skip)
        : _root(root)
        , _screen(std::move(screen))
        , _skip(std::move(skip))
    { }

    QList<Problem> run()
    {
        visit(_root, _root->rect());
        overlaps();
        return _problems;
    }

private:
    void add(const QWidget *widget, const QString &kind, const QString &text, const QString &detail)
    {
        // The values are matched to Problem's fields by position.
        _problems.append({_screen, pathOf(widget, _root), kind, text, detail});
    }

    // The clip is what the ancestors leave visible, in the root's coordinates. A child 40 px wide
    // at x 80 of a root 100 px wide keeps 20 px, and its own children are cut to those.
    void visit(QWidget *widget, QRect clip)
    {
        const QRect own(widget->mapTo(_root, QPoint(0, 0)), widget->size());
        const QRect shown = own & clip;
        checkText(widget);
        const QRect drawn = (drawnRect(widget) & own) & clip;
        if (matters(widget) && !drawn.isEmpty())
            _matter.append({widget, drawn});
        if (auto *view = qobject_cast<QGraphicsView *>(widget))
            checkScene(view);
        // Qt keeps child widgets in stacking order, the topmost last. Dialogs and other windows
        // are passed over because their position is not inside the parent, and skipping a widget
        // skips everything below it.
        for (QObject *object : widget->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            // A widget without a size shows nothing.
            if (!child || child->isWindow() || !child->isVisible() || child->size().isEmpty()
                || isSkipped(child, _skip))
                continue;
            if (!isScrolled(child) && !widget->rect().contains(child->geometry()))
                add(child, QStringLiteral("outside"), QString(),
                    QStringLiteral("%1,%2 %3x%4 in %5x%6")
                        .arg(child->x())
                        .arg(child->y())
                        .arg(child->width())
                        .arg(child->height())
                        .arg(widget->width())
                        .arg(widget->height()));
            // A child found outside is still visited: its texts are checked, but with nothing left
            // to show it is not collected for the overlaps.
            visit(child, shown);
        }
    }

    void checkText(QWidget *widget)
    {
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            checkLabel(label);
            return;
        }
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            checkButton(button);
            return;
        }
        if (auto *button = qobject_cast<StableBtn *>(widget)) {
            // A painted button that says how much room its text needs: at least its smallest size.
            const QSize smallest = button->minimumSizeHint();
            // An invalid smallest size means the button states none, so its preferred size stands
            // in.
            const QSize needed = smallest.isValid() ? smallest : button->sizeHint();
            // A button with a layout is left out, as the widgets in it are visited themselves. One
            // pixel of rounding is allowed here and in the checks below: needing 81 px with 80
            // passes, 82 is reported.
            if (!button->layout() && needed.isValid() && needed.width() > button->width() + 1)
                add(button, QStringLiteral("cut"), button->accessibleName(),
                    QStringLiteral("needs %1 px, has %2").arg(needed.width()).arg(button->width()));
        }
    }

    void checkLabel(QLabel *label)
    {
        const QString text = label->text();
        if (text.isEmpty() || !label->pixmap().isNull())
            return;
        // AutoText is decided by the same test QLabel uses. Rich text is turned to plain text so
        // that the report shows no tags and an ellipsis written as an entity is found.
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        const QString shown = rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
        // A text shortened before it was set fits its label, so the size checks alone would let it
        // pass.
        if (isElided(shown))
            add(label, QStringLiteral("elided"), shown,
                label->toolTip().isEmpty() ? QString() : label->toolTip());
        // With wrapping the width is given and only the height can fall short: 40 px needed at 200
        // wide is cut in a label 32 high. The size hint is not asked, since its width is merely a
        // preferred one.
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height() + 1)
                add(label, QStringLiteral("cut"), shown,
                    QStringLiteral("needs %1 px high at %2 wide, has %3")
                        .arg(needed)
                        .arg(label->width())
                        .arg(label->height()));
            return;
        }
        const QSize needed = label->sizeHint();
        if (needed.width() > label->width() + 1 || needed.height() > label->height() + 1)
            add(label, QStringLiteral("cut"), shown,
                QStringLiteral("needs %1x%2, has %3x%4")
                    .arg(needed.width())
                    .arg(needed.height())
                    .arg(label->width())
                    .arg(label->height()));
    }

    // Measures the text itself and compares it with the room the style leaves for it, which
    // differs by kind of button.
    void checkButton(QAbstractButton *button)
    {
        const QString text = drawnText(button->text());
        if (text.isEmpty())
            return;
        if (isElided(text))
            add(button, QStringLiteral("elided"), text, button->toolTip());
        const QFontMetrics metrics = button->fontMetrics();
        int width = 0;
        // The widest line sets the width and the number of lines the height: two lines in a font
        // 16 px high need 32.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString &line : lines)
            width = qMax(width, metrics.horizontalAdvance(line));
        // The icon stands beside the text, so its width and a gap of 4 px are added.
        if (!button->icon().isNull())
            width += button->iconSize().width() + 4;
        const int height = metrics.height() * int(lines.size());
        QRect room = button->rect();
        QStyle *style = button->style();
        if (auto *push = qobject_cast<QPushButton *>(button)) {
            QStyleOptionButton option;
            // initFrom() fills only what all widgets share; the text, icon and flatness have to be
            // added before the style is asked for the contents.
            option.initFrom(push);
            option.text = push->text();
            option.icon = push->icon();
            option.iconSize = push->iconSize();
            if (push->isFlat())
                option.features |= QStyleOptionButton::Flat;
            room = style->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        } else if (qobject_cast<QCheckBox *>(button)) {
            // Moving the left edge keeps the right one: an indicator of 16 px and a spacing of 6
            // leave 78 of 100 px.
            room.setLeft(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button)
                + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button));
        } else if (qobject_cast<QRadioButton *>(button)) {
            room.setLeft(style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button)
                + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button));
        } else {
            room.adjust(2, 0, -2, 0);
        }
        // The width is held against the room found above, the height against the whole button.
        if (width > room.width() + 1 || height > button->height() + 1)
            add(button, QStringLiteral("cut"), text,
                QStringLiteral("needs %1x%2, has %3x%4")
                    .arg(width)
                    .arg(height)
                    .arg(room.width())
                    .arg(button->height()));
    }

    // The texts a view draws: shortened, or reaching out of what the view shows.
    void checkScene(QGraphicsView *view)
    {
        if (!view->scene())
            return;
        // The view may be scrolled, scaled or turned, so its viewport is mapped into the scene,
        // where the items' boxes are. A text scrolled out of sight therefore counts as outside.
        const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
        for (QGraphicsItem *item : view->scene()->items()) {
            if (!item->isVisible())
                continue;
            QString text;
            // Simple text items are no QObjects, hence dynamic_cast. Items of other kinds leave
            // the text empty and drop out below.
            if (auto *rich = dynamic_cast<QGraphicsTextItem *>(item))
                text = rich->toPlainText();
            else if (auto *simple = dynamic_cast<QGraphicsSimpleTextItem *>(item))
                text = simple->text();
            if (text.trimmed().isEmpty())
                continue;
            if (isElided(text))
                add(view, QStringLiteral("elided"), text, QStringLiteral("drawn in the view"));
            const QRectF box = item->sceneBoundingRect();
            if (!shown.adjusted(-1, -1, 1, 1).contains(box))
                add(view, QStringLiteral("outside"), text,
                    QStringLiteral("drawn at %1,%2 %3x%4 in the view's %5x%6")
                        .arg(box.x())
                        .arg(box.y())
                        .arg(box.width())
                        .arg(box.height())
                        .arg(shown.width())
                        .arg(shown.height()));
        }
    }

    void overlaps()
    {
        for (qsizetype i = 0; i < _matter.size(); ++i) {
            // Starting behind i meets each pair once and makes j the one visited later, which is
            // drawn above.
            for (qsizetype j = i + 1; j < _matter.size(); ++j) {
                const Shown &below = _matter[i];
                const Shown &above = _matter[j];
                // A widget and its own descendant share their place by design, such as a button
                // and the label in it.
                if (below.widget->isAncestorOf(above.widget) || above.widget->isAncestorOf(below.widget))
                    continue;
                const QRect both = below.rect & above.rect;
                // Boxes that only touch are fine.
                if (both.width() < 2 || both.height() < 2)
                    continue;
                add(below.widget, QStringLiteral("covered"), textOf(below.widget),
                    QStringLiteral("under %1 %2 (%3x%4 of it)")
                        .arg(pathOf(above.widget, _root), textOf(above.widget))
                        .arg(both.width())
                        .arg(both.height()));
            }
        }
    }

    // Where the widget draws, in the root's coordinates: a label's text, not the rest of its box.
    QRect drawnRect(const QWidget *widget) const
    {
        QRect box = widget->rect();
        if (const auto *label = qobject_cast<const QLabel *>(widget); label && label->pixmap().isNull()) {
            // A wrapped label fills its width and takes the height that follows from it. The size
            // is then held to the box, so a text that is too large does not count beyond its
            // label. A 60x16 text in a 200x20 label, left and vertically centred, gives 60x16 at
            // 0,2, and a neighbour over the empty rest covers nothing.
            const QSize text = label->wordWrap() ? QSize(box.width(), label->heightForWidth(box.width()))
                                                 : label->sizeHint();
            box = QStyle::alignedRect(
                label->layoutDirection(), label->alignment(), text.boundedTo(box.size()), box);
        }
        return box.translated(widget->mapTo(_root, QPoint(0, 0)));
    }

    static QString textOf(const QWidget *widget)
    {
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            return label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            return button->text();
        // Painted buttons and the other inputs are named by their accessible name, which may be
        // empty.
        return widget->accessibleName();
    }

    // Not owned; it has to outlive the run, as do the widgets noted in _matter.
    QWidget *_root;
    QString _screen;
    QStringList _skip;
    QList<Problem> _problems;
    QList<Shown> _matter;
};

} // namespace

QString Problem::line() const
{
    // The three values go in with one call, so a "%2" inside a name is not taken for a place to
    // fill. A full line reads: [home] QWidget#page/QLabel: cut "Title" (needs 80x16, has 60x16).
    QString out = QStringLiteral("[%1] %2: %3").arg(screen, where, kind);
    // Line breaks are written out on a copy, so the text adds none to the report.
    if (!text.isEmpty())
        out += QStringLiteral(" \"%1\"").arg(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\\n")));
    if (!detail.isEmpty())
        out += QStringLiteral(" (%1)").arg(detail);
    return out;
}

// The root has to be shown and laid out beforehand: children of a hidden root are not visible and
// would all be passed over. The skip list holds object names or class names and is not applied to
// the root itself.
QList<Problem> inspect(QWidget *root, const QString &screen, const QStringList &skip)
{
    return Inspector(root, screen, skip).run();
}

} // namespace layout_check
