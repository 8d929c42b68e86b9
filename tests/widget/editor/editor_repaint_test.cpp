#include "field_fixture.h"
#include "widget/editor/editor_editable_text.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QPaintEvent>
#include <QPixmap>
#include <QRandomGenerator>
#include <QRegion>
#include <QScreen>
#include <QStringList>
#include <QTest>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Every region the field paints, in turn.
class FieldPaints : public QObject
{
public:
    // More turns than any input needs: work still arriving then is a loop that never ends.
    static constexpr int maxTurns = 1000;

    explicit FieldPaints(QWidget *field)
        : _field(field)
    {
        qApp->installEventFilter(this);
    }
    ~FieldPaints() override { qApp->removeEventFilter(this); }

    // Runs the posted work of the last input and the paints it asks for, a paint that asks for another
    // included, and answers what the field painted for it. Turns go on while a turn still delivered
    // an event to any object of the application (a queued call, a zero timer, an update request, a
    // paint), not only to the field: the work for the field may come through another object. An input
    // that changed nothing paints nothing, so there is no paint to wait for as such.
    QRegion afterInput()
    {
        _painted = QRegion();
        for (int turn = 0; turn < maxTurns; ++turn) {
            _delivered.clear();
            QCoreApplication::processEvents();
            if (_delivered.isEmpty())
                return _painted;
        }
        QStringList last;
        for (const auto &[type, receiver] : _delivered) {
            const char *name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
            last << (name ? QString::fromLatin1(name) : QString::number(int(type))) + QStringLiteral(" to ")
                    + QString::fromLatin1(receiver);
        }
        ADD_FAILURE() << "the application still had work after " << maxTurns
                      << " turns; the last delivered: " << last.join(QStringLiteral(", ")).toStdString();
        return _painted;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _field && event->type() == QEvent::Paint)
            _painted += static_cast<QPaintEvent *>(event)->region();
        _delivered.append({event->type(), watched->metaObject()->className()});
        return false;
    }

private:
    QWidget *_field;
    QRegion _painted;
    // What the application delivered in the current turn, and to an object of which class.
    QList<std::pair<QEvent::Type, const char *>> _delivered;
};

void pressKey(QWidget *field, Qt::Key key, Qt::KeyboardModifiers modifiers = {}, const QString &text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(field, &event);
}

QString oneLineParagraphs(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("　　第%1段，天色已晚。\n").arg(i, 2, 10, QLatin1Char('0'));
    return text;
}

// The offset where the numbered paragraph of oneLineParagraphs() starts.
int paragraphStart(const QString &text, int index)
{
    int at = 0;
    for (int i = 0; i < index; ++i)
        at = int(text.indexOf(QLatin1Char('\n'), at)) + 1;
    return at;
}

// A key repaints the lines it changed; what below them moved only when it moved.
TEST(EditableTextRepaint, AKeyRepaintsWhatItChanged)
{
    enum class Reach { lines, toTheBottom, whole };
    struct Case
    {
        const char *name;
        int caretParagraph;
        bool caretAtStart;
        std::function<void(QWidget *)> key;
        // The paragraphs whose lines must be repainted, first and last.
        int first;
        int last;
        Reach reach;
    };
    const QList<Case> cases {
        {"a character inside a line", 3, false,
            [](QWidget *w) { pressKey(w, Qt::Key_unknown, {}, QStringLiteral("字")); }, 3, 3, Reach::lines},
        {"a character deleted inside a line", 3, false, [](QWidget *w) { pressKey(w, Qt::Key_Backspace); }, 3,
            3, Reach::lines},
        {"the caret moved a line down", 3, false, [](QWidget *w) { pressKey(w, Qt::Key_Down); }, 3, 4,
            Reach::lines},
        {"a new paragraph", 3, false, [](QWidget *w) { pressKey(w, Qt::Key_Return); }, 3, 4,
            Reach::toTheBottom},
        {"two paragraphs joined", 4, true, [](QWidget *w) { pressKey(w, Qt::Key_Backspace); }, 3, 3,
            Reach::toTheBottom},
        {"a selection typed over", 3, false,
            [](QWidget *w) {
                pressKey(w, Qt::Key_Left, Qt::ShiftModifier);
                pressKey(w, Qt::Key_unknown, {}, QStringLiteral("字"));
            },
            0, 0, Reach::whole},
    };
    for (const Case &c : cases) {
        FieldFixture f;
        const QString text = oneLineParagraphs(40);
        const int start = paragraphStart(text, c.caretParagraph);
        f.load(text, c.caretAtStart ? start : int(text.indexOf(QLatin1Char('\n'), start)));
        FieldPaints paints(&f.field);
        paints.afterInput();
        const QRectF firstLine = f.field.caretRect(paragraphStart(text, c.first));
        const qreal top = firstLine.center().y() - f.field.lineHeight() / 2;
        c.key(&f.field);
        const QRect painted = paints.afterInput().boundingRect();
        const QString after = f.text();
        const QRectF lastLine = f.field.caretRect(paragraphStart(after, c.last));
        const qreal bottom = lastLine.center().y() + f.field.lineHeight() / 2;
        ASSERT_FALSE(painted.isEmpty()) << c.name;
        EXPECT_EQ(painted.left(), 0) << c.name;
        EXPECT_EQ(painted.right(), f.field.width() - 1) << c.name;
        switch (c.reach) {
        case Reach::whole:
            EXPECT_EQ(painted, f.field.rect()) << c.name;
            break;
        case Reach::toTheBottom:
            EXPECT_LE(painted.top(), top) << c.name;
            EXPECT_GE(painted.top(), top - 5) << c.name;
            EXPECT_EQ(painted.bottom(), f.field.height() - 1) << c.name;
            break;
        case Reach::lines:
            EXPECT_LE(painted.top(), top) << c.name;
            EXPECT_GE(painted.top(), top - 5) << c.name;
            EXPECT_GE(painted.bottom() + 1, bottom) << c.name;
            EXPECT_LE(painted.bottom() + 1, bottom + 5) << c.name;
            break;
        }
    }
}

// Paragraphs of several lengths, a marked word and a wide punctuation among them.
QString mixedParagraphs()
{
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("　　第%1段，天色已晚山风渐起%2\n")
                    .arg(i)
                    .arg(QString(i % 7 * 3, QChar(0x5b57)));
    text += QStringLiteral("　　«粗»加粗的话‼，后面。\n");
    return text;
}

// A key pressed with its modifiers, typing its text.
struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *text;
};

// Typing, deleting, moving and undoing.
QList<Key> editingKeys()
{
    return {{Qt::Key_unknown, {}, "字"}, {Qt::Key_unknown, {}, "字字字字字字字字"},
        {Qt::Key_unknown, {}, "«"}, {Qt::Key_unknown, {}, "‼"}, {Qt::Key_Return, {}, ""},
        {Qt::Key_Backspace, {}, ""}, {Qt::Key_Delete, {}, ""}, {Qt::Key_Left, {}, ""},
        {Qt::Key_Right, {}, ""}, {Qt::Key_Up, {}, ""}, {Qt::Key_Down, {}, ""},
        {Qt::Key_Right, Qt::ShiftModifier, ""}, {Qt::Key_Z, Qt::ControlModifier, ""}};
}

// What the window shows of the field after the last input equals what a repaint of the whole field
// shows.
void expectShownAsAWhole(FieldFixture &f, FieldPaints &paints, const std::string &after)
{
    const auto shown = [&f] { return f.field.screen()->grabWindow(f.field.winId()).toImage(); };
    paints.afterInput();
    const QImage incremental = shown();
    ASSERT_FALSE(incremental.isNull()) << "the window can be read back";
    f.field.repaint();
    ASSERT_EQ(incremental, shown()) << "after " << after << ": " << f.text().toStdString();
}

void press(FieldFixture &f, const Key &k)
{
    pressKey(&f.field, k.key, k.modifiers, QString::fromUtf8(k.text));
}

// Random keys of `keys` and clicks, `steps` of them; after each, the window must show what a repaint of
// the whole field shows.
void expectKeysRepaintAsAWhole(FieldFixture &f, FieldPaints &paints, const QList<Key> &keys, int steps)
{
    QRandomGenerator rng(5);
    for (int step = 0; step < steps; ++step) {
        if (rng.bounded(6) == 0)
            f.clickAt(int(rng.bounded(f.text().size() + 1)));
        else
            press(f, keys[int(rng.bounded(keys.size()))]);
        expectShownAsAWhole(f, paints, "step " + std::to_string(step));
        if (testing::Test::HasFatalFailure())
            return;
    }
}

// Whatever the keys were, the window shows what a repaint of the whole field shows: no line is left
// behind where the text moved, and no caret where it was. At tight spacing the caret and the glyphs
// reach past their line's pitch.
class EditableTextRepaintAtSpacing : public testing::TestWithParam<qreal>
{
};

INSTANTIATE_TEST_SUITE_P(Spacings, EditableTextRepaintAtSpacing, testing::Values(1.0, 1.25, 1.5),
    [](const testing::TestParamInfo<qreal> &info) { return "x" + std::to_string(int(info.param * 100)); });

TEST_P(EditableTextRepaintAtSpacing, TheWindowShowsWhatAWholeRepaintShows)
{
    FieldFixture f;
    f.field.setLineHeightFactor(GetParam());
    f.load(mixedParagraphs(), 40);
    FieldPaints paints(&f.field);
    paints.afterInput();
    expectKeysRepaintAsAWhole(f, paints, editingKeys(), 200);
}

// Sets the field's font to a pixel size.
std::function<void(EditorEditableText &)> sizedFont(int pixels)
{
    return [pixels](EditorEditableText &field) {
        QFont font = field.textFont();
        font.setPixelSize(pixels);
        field.setTextFont(font);
    };
}

// Types each character with a key of its own, then deletes them again.
QList<Key> typedAndDeleted(std::initializer_list<const char *> characters)
{
    QList<Key> keys;
    for (const char *c : characters)
        keys.append({Qt::Key_unknown, {}, c});
    for (size_t i = 0; i < characters.size(); ++i)
        keys.append({Qt::Key_Backspace, {}, ""});
    return keys;
}

// The measures change under text already shown, then keys follow: a key's repaint reaches as far past
// its lines as the glyphs and the caret now do, not as far as they did before the change.
TEST(EditableTextRepaint, AfterTheMeasuresChangeTheWindowShowsWhatAWholeRepaintShows)
{
    struct Case
    {
        const char *name;
        qreal spacing;
        std::function<void(EditorEditableText &)> change;
        // Pressed in order; none: random editing keys.
        QList<Key> keys;
    };
    const Case cases[] {
        // An accent typed into a line of Latin letters alone reaches above the line by more than it did
        // at the size before.
        {"a larger font", 1.0, sizedFont(120),
            {{Qt::Key_unknown, {}, "Ǻ"}, {Qt::Key_unknown, {}, "g"}, {Qt::Key_Backspace, {}, ""},
                {Qt::Key_Backspace, {}, ""}}},
        {"tighter lines", 1.5, [](EditorEditableText &field) { field.setLineHeightFactor(1.0); }, {}},
        // A character the font lacks is drawn in a fallback font whose lines are taller: the line of
        // Latin letters grows past its pitch by more than the font itself reaches, and shrinks back.
        {"a Chinese character among Latin letters at 72 px", 1.0, sizedFont(72), typedAndDeleted({"字"})},
        {"Chinese and Korean among Latin letters at 120 px", 1.0, sizedFont(120),
            typedAndDeleted({"字", "한", "汉"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FieldFixture f;
        f.field.resize(800, 600);
        f.field.setLineHeightFactor(c.spacing);
        QString text = mixedParagraphs();
        text.insert(paragraphStart(text, 1), QStringLiteral("Ǻgy ÅÉ\n"));
        f.load(text, paragraphStart(text, 1) + 1);
        FieldPaints paints(&f.field);
        paints.afterInput();
        c.change(f.field);
        paints.afterInput();
        if (c.keys.isEmpty()) {
            expectKeysRepaintAsAWhole(f, paints, editingKeys(), 60);
        } else {
            for (const Key &k : c.keys) {
                press(f, k);
                expectShownAsAWhole(f, paints, std::string("the key ") + (*k.text ? k.text : "without text"));
                if (HasFatalFailure())
                    break;
            }
        }
        if (HasFatalFailure())
            return;
    }
}

} // namespace
