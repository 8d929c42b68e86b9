/*
 * Reads a picture of a window to tell how well its texts stand out, and compares two pictures to
 * tell which widgets changed. For the texts, a walk over the visible widgets works out where each
 * text is drawn, then the picture's pixels in that box give the background and the contrast. For
 * the changes, a like walk gives each pixel to the topmost widget over it before the pictures are
 * compared. Boxes in window coordinates serve directly as picture coordinates, so a picture must
 * show the whole window, one pixel to a unit, with the widgets unmoved since it was taken.
 */
#include "testkit/screens/screen_colours.h"

#include "testkit/contrast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace screen_colours {

namespace {

// An entry matches an object name or a class name exactly; base classes are not tried. Unnamed
// widgets are kept from matching an empty entry. Both walks stop at a skipped widget, so its
// children are left out with it.
bool skipped(const QWidget *widget, const QStringList &skip)
{
    return (!widget->objectName().isEmpty() && skip.contains(widget->objectName()))
        || skip.contains(QString::fromLatin1(widget->metaObject()->className()));
}

// The widget's box in the window, cut by every ancestor it lies in: what of it can be seen.
QRect visibleBox(const QWidget *widget, const QRect &local)
{
    const QWidget *window = widget->window();
    QRect box(widget->mapTo(window, local.topLeft()), local.size());
    // Starts with the widget itself, so a `local` larger than the widget is cut too. A widget 200
    // wide at x 50 in a parent 120 wide at x 0 keeps x 50 to 119, thus 70 pixels. Nothing in sight
    // gives an empty box.
    for (const QWidget *up = widget; up && up != window; up = up->parentWidget())
        box &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
    return box;
}

// A text of one line or more laid out in `area` with `flags`, as the widget's font draws it.
QRect textBox(const QWidget *widget, const QRect &area, int flags, const QString &text)
{
    // Cut to `area`, since a text too long for it is measured beyond the pixels the widget draws
    // it in.
    return widget->fontMetrics().boundingRect(area, flags, text) & area;
}

// A doubled ampersand is a literal one, so it is parked as \x01 while the single ones go: "A &&
// &B" becomes "A \x01 &B", then "A \x01 B", then "A & B".
QString withoutMnemonic(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// Reads the box: the colour most of it shows, and the strongest contrast a pixel has against that.
void readBox(const QImage &image, ShownText &shown)
{
    const QRect box = shown.box & image.rect();
    QHash<QRgb, int> counts;
    // A large box (a list's row, a text area) is sampled.
    const int step = box.width() * box.height() > 40000 ? 2 : 1;
    for (int y = box.top(); y <= box.bottom(); y += step) {
        // Takes the line as 32-bit pixels without converting, so the caller's picture must have
        // such a format. The top byte is set to opaque so that it cannot split one colour into
        // several counts.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = box.left(); x <= box.right(); x += step)
            ++counts[line[x] | 0xFF000000];
    }
    QRgb most = 0;
    // Below any real count, so the first colour is always taken. On a tie the colour met first
    // stays. With no pixel counted the background is black and the contrast 1.
    int mostCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    }
    shown.background = QColor::fromRgb(most);
    // 1 is the ratio of a colour to itself. The strongest is kept because smoothed letter edges
    // are blends of text and background: for black letters on white the greys give less than the
    // black, which stands for the text.
    double strongest = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        strongest = std::max(strongest, testkit::contrastRatio(QColor::fromRgb(it.key()), shown.background));
    shown.contrast = strongest;
}

// Collects texts depth first, a parent before its children. The picture and the skip list are held
// by reference and must outlive the reader. It serves for one read, as the results add up in
// `_found`.
class Reader
{
public:
    Reader(QWidget *root, const QImage &image, const QStringList &skip)
        : _root(root)
        , _image(image)
        , _skip(skip)
    { }

    QList<ShownText> read()
    {
        visit(_root);
        return _found;
    }

private:
    void add(const QWidget *widget, QString where, const QString &text, const QRect &local)
    {
        if (text.trimmed().isEmpty())
            return;
        ShownText shown;
        shown.where = std::move(where);
        shown.text = text.simplified();
        shown.box = visibleBox(widget, local);
        // A text clipped or scrolled away to under 3 pixels either way is left out, as too little
        // of it shows to be measured.
        if (shown.box.width() < 3 || shown.box.height() < 3)
            return;
        readBox(_image, shown);
        _found << shown;
    }

    void visit(QWidget *widget)
    {
        if (!widget->isVisible() || skipped(widget, _skip))
            return;
        readWidget(widget);
        // Children include objects that are no widgets, such as layouts, which the cast drops. A
        // child that is a window has coordinates of its own that do not fit this picture.
        for (QObject *child : widget->children()) {
            if (auto *shown = qobject_cast<QWidget *>(child); shown && !shown->isWindow())
                visit(shown);
        }
    }

    void readWidget(QWidget *widget)
    {
        // The first kind that matches settles how the text is found, and the rest are not tried. A
        // widget of no listed kind adds nothing itself, but visit still goes on to its children.
        const QString where = placeOf(widget, _root);
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (!label->pixmap().isNull() || label->movie() || label->text().isEmpty())
                return;
            const QRect area = label->contentsRect();
            // AutoText leaves the choice to Qt by the look of the text, so the same test is made
            // here.
            const bool rich = label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            if (rich) {
                // Plain font metrics cannot lay out markup, so the whole contents area is read,
                // and the tags are dropped from the reported text.
                add(label, where, QTextDocumentFragment::fromHtml(label->text()).toPlainText(), area);
                return;
            }
            // boundingRect takes alignment and wrapping in one number. Without the wrap flag a
            // wrapped text would be measured as one long line.
            const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            add(label, where, label->text(), textBox(label, area, flags, label->text()));
            return;
        }
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            const QString text = withoutMnemonic(button->text());
            if (text.isEmpty())
                return;
            QRect area = button->rect();
            int flags = Qt::AlignCenter;
            if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button)) {
                QStyleOptionButton option;
                // initFrom fills in the general state but not the text, which is set by hand. The
                // contents rectangle leaves out the check mark or dot, whose colours would
                // otherwise count as the text's.
                option.initFrom(button);
                option.text = button->text();
                area = button->style()->subElementRect(qobject_cast<QCheckBox *>(button)
                        ? QStyle::SE_CheckBoxContents
                        : QStyle::SE_RadioButtonContents,
                    &option, button);
                flags = Qt::AlignLeft | Qt::AlignVCenter;
            } else if (!button->icon().isNull()) {
                // Beside an icon: the text's side of the button.
                add(button, where, text, area.adjusted(3, 3, -3, -3));
                return;
            }
            add(button, where, text, textBox(button, area, flags, text));
            return;
        }
        if (auto *field = qobject_cast<QLineEdit *>(widget)) {
            // An empty field draws its placeholder, so that is the text to measure.
            const QString text = field->text().isEmpty() ? field->placeholderText() : field->text();
            QStyleOptionFrame option;
            option.initFrom(field);
            const QRect area = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
            add(field, where, text, textBox(field, area, int(field->alignment()), text));
            return;
        }
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            // An editable box holds a line edit as a child, which visit reaches by itself; reading
            // it here too would list the text twice.
            if (combo->isEditable())
                return;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            const QRect area = combo->style()->subControlRect(
                QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            add(combo, where, combo->currentText(),
                textBox(combo, area, Qt::AlignLeft | Qt::AlignVCenter, combo->currentText()));
            return;
        }
        if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            // The tabs are drawn by one widget, so the index is added to the place to tell them
            // apart.
            for (int i = 0; i < tabs->count(); ++i) {
                const QString text = withoutMnemonic(tabs->tabText(i));
                add(tabs, where + QStringLiteral("[tab ") + QString::number(i) + QLatin1Char(']'), text,
                    textBox(tabs, tabs->tabRect(i), Qt::AlignCenter, text));
            }
            return;
        }
        if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            readRows(view, where);
            return;
        }
        if (auto *edit = qobject_cast<QPlainTextEdit *>(widget)) {
            // The viewport is read rather than the editor, which keeps the frame and scroll bars
            // out of the box.
            readTextArea(edit->viewport(), where, edit->toPlainText(), edit->fontMetrics().lineSpacing());
            return;
        }
        if (auto *edit = qobject_cast<QTextEdit *>(widget))
            readTextArea(edit->viewport(), where, edit->toPlainText(), edit->fontMetrics().lineSpacing());
    }

    // The rows of a list or tree in sight, each with its text; a row covered by a widget of its own
    // shows that widget instead.
    void readRows(QAbstractItemView *view, const QString &where)
    {
        QAbstractItemModel *model = view->model();
        if (!model)
            return;
        const QRect inside = view->viewport()->rect();
        // Counts rows and columns directly under the view's root index, and stops at 60 and 6 to
        // bound the work on a long list.
        const int rows = std::min(model->rowCount(view->rootIndex()), 60);
        const int columns = std::min(model->columnCount(view->rootIndex()), 6);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const QModelIndex index = model->index(row, column, view->rootIndex());
                if (view->indexWidget(index))
                    continue;
                // visualRect answers in viewport coordinates, hence the viewport as the widget in
                // `add`. A cell out of sight is empty after the cut.
                const QRect cell = view->visualRect(index) & inside;
                if (cell.isEmpty())
                    continue;
                add(view->viewport(),
                    where + QStringLiteral("[row ") + QString::number(row) + QLatin1Char(']'),
                    index.data(Qt::DisplayRole).toString(), cell);
            }
        }
    }

    void readTextArea(QWidget *viewport, const QString &where, const QString &text, int lineSpacing)
    {
        QRect area = viewport->rect();
        // Measures the top of the viewport: with a line spacing of 20 that is 3 * 20 + 8 = 68
        // pixels, or the full height if that is less.
        area.setHeight(std::min(area.height(), lineSpacing * 3 + 8));
        add(viewport, where, text.left(200), area);
    }

    QWidget *_root;
    const QImage &_image;
    const QStringList &_skip;
    QList<ShownText> _found;
};

// One channel must move by more than 40: from 100 to 140 is no difference, to 141 is. This is
// looser than differingShare, which counts the slightest change.
bool differs(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) > 40 || std::abs(qGreen(a) - qGreen(b)) > 40
        || std::abs(qBlue(a) - qBlue(b)) > 40;
}

} // namespace

QString ShownText::line() const
{
    // Gives, for example, QWidget/QLabel#title "Name": 4.52 over #ffffff, with the text cut to 24
    // characters.
    return QStringLiteral("%1 \"%2\": %3 over %4")
        .arg(where, text.left(24))
        .arg(contrast, 0, 'f', 2)
        .arg(background.name());
}

QString placeOf(const QWidget *widget, const QWidget *root)
{
    // Climbs from the widget and puts each part in front, so the root comes first, as in
    // QWidget/QLabel#title. When `root` is not among the ancestors the path runs up to the topmost
    // parent.
    QStringList parts;
    for (const QWidget *up = widget; up; up = up->parentWidget()) {
        QString part = QString::fromLatin1(up->metaObject()->className());
        if (!up->objectName().isEmpty())
            part += QLatin1Char('#') + up->objectName();
        parts.prepend(part);
        if (up == root)
            break;
    }
    return parts.join(QLatin1Char('/'));
}

QList<ShownText> shownTexts(QWidget *root, const QImage &image, const QStringList &skip)
{
    // The root is judged like any other widget: hidden or skipped, it yields an empty list.
    return Reader(root, image, skip).read();
}

double differingShare(const QImage &first, const QImage &second)
{
    // Pixels of pictures of different sizes cannot be paired, so such pictures count as wholly
    // different.
    if (first.size() != second.size())
        return 1;
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    qint64 different = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *left = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *right = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        // The mask drops the top byte, which holds no colour in this format.
        for (int x = 0; x < a.width(); ++x)
            different += (left[x] & 0xFFFFFF) != (right[x] & 0xFFFFFF) ? 1 : 0;
    }
    return double(different) / (qint64(a.width()) * a.height());
}

QList<Changed> changedWidgets(
    QWidget *root, const QImage &first, const QImage &second, const QStringList &skip)
{
    QList<Changed> changed;
    if (first.size() != second.size()) {
        // The count of 0 tells this entry from the ordinary ones below, which have at least 24.
        changed << Changed {placeOf(root, root), 1, 0};
        return changed;
    }
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    // Every pixel belongs to the last widget painted over it: children after their parent, in their
    // stacking order.
    QList<QWidget *> painted;
    // Keeps the rules of Reader::visit, so both walks cover the same widgets. It is a
    // std::function because it calls itself.
    std::function<void(QWidget *)> collect = [&](QWidget *widget) {
        if (!widget->isVisible() || skipped(widget, skip))
            return;
        painted << widget;
        for (QObject *child : widget->children()) {
            if (auto *shown = qobject_cast<QWidget *>(child); shown && !shown->isWindow())
                collect(shown);
        }
    };
    collect(root);
    const QRect area = visibleBox(root, root->rect()) & a.rect();
    // One cell for each pixel of the area, holding an index into `painted`, or -1 while no widget
    // claims it.
    QVector<int> owner(area.width() * area.height(), -1);
    for (int i = 0; i < painted.size(); ++i) {
        const QRect box = visibleBox(painted[i], painted[i]->rect()) & area;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            // Shifted so that the window's x can index it: with an area 100 wide from x 10, the
            // second line starts at 100 - 10 = 90, and x 10 lands on cell 100.
            int *line = owner.data() + (y - area.top()) * area.width() - area.left();
            // right() is the last column inside, hence the + 1. Later widgets overwrite earlier
            // ones, which leaves each pixel with the topmost.
            std::fill(line + box.left(), line + box.right() + 1, i);
        }
    }
    QVector<int> owned(painted.size(), 0);
    QVector<int> different(painted.size(), 0);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *left = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *right = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        const int *line = owner.constData() + (y - area.top()) * area.width() - area.left();
        for (int x = area.left(); x <= area.right(); ++x) {
            const int who = line[x];
            // A painted root claims the whole area, so -1 remains only when the root itself was
            // hidden or skipped.
            if (who < 0)
                continue;
            // Counts pixels the widget still owns, so a parent's share is not changed by what its
            // children cover.
            ++owned[who];
            if (differs(left[x], right[x]))
                ++different[who];
        }
    }
    for (int i = 0; i < painted.size(); ++i) {
        // Fewer than 24 changed pixels are passed over, which also keeps the divisor above zero.
        // 30 changed out of 120 owned gives a share of 0.25.
        if (different[i] >= 24)
            changed << Changed {placeOf(painted[i], root), double(different[i]) / owned[i], different[i]};
    }
    return changed;
}

} // namespace screen_colours
