#pragma once

#include "editor_colors.h"
#include "module/editor/editor_editable_text_state.h"

#include <QFont>
#include <QMargins>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

// The laid-out text of one rich-text field, one paragraph per line of the stored text. A change of the
// text replaces only the paragraphs it touches; a paragraph takes its display text and formats from the
// field state, and is laid out again, only when it is needed (drawn or measured) and they changed.
// Coordinates are the field's: the padding is included.
class EditorTextLayout
{
public:
    // A visual line: [start, end) of the text, and whether the paragraph goes on in the next line.
    struct VisualLine
    {
        int start = 0;
        int end = 0;
        bool wrapped = false;
    };

    // The vertical place of the caret inside a tall line, by line-height factor.
    static std::optional<qreal> caretRatio(qreal lineHeightFactor);

    explicit EditorTextLayout(EditorEditableTextState *state);

    void setFont(const QFont &font);
    const QFont &font() const { return _font; }
    void setLineHeightFactor(qreal factor);
    qreal lineHeightFactor() const { return _lineHeightFactor; }
    void setLetterSpacing(qreal spacing);
    qreal letterSpacing() const { return _letterSpacing; }
    void setJustify(bool justify);
    bool justify() const { return _justify; }
    void setColors(const EditorColors &colors);
    const EditorColors &colors() const { return _colors; }
    void setPadding(const QMargins &padding);
    const QMargins &padding() const { return _padding; }
    // The width of the field; the text runs between the side paddings.
    void setWidth(int width);
    void setCursorWidth(int width) { _cursorWidth = width; }

    qreal lineHeight() const;
    qreal contentWidth() const;
    qreal contentHeight() const { return _contentHeight; }

    // The field's value changed from `before`: the paragraphs follow the text change, and the ones whose
    // drawing may change with the selection or the composition are looked at again.
    void followValue(const TextEditingValue &before, std::optional<TextChange> change);
    // Anything drawn may have changed (highlights, focus, read-only): every paragraph is looked at again
    // when it is next needed.
    void refreshFormats() { ++_formatStamp; }
    // Brings the paragraphs up to the text; answers whether the content height changed.
    bool update();
    bool needsUpdate() const { return _structureStale || _relayoutAll; }
    // The band of heights whose drawing changed since it was last taken, reaching the text's end when
    // what lies below moved; none when nothing changed. Marked, spliced and laid-out paragraphs count.
    std::optional<std::pair<qreal, qreal>> takeDamage();

    QRectF caretRect(int position, bool upstream) const;
    // How far the caret and the glyphs of the font may reach past a line's pitch, above or below. A line
    // that a taller fallback font shaped reaches further; the damage of its paragraph covers that.
    qreal overhang() const { return _overhang; }
    QRectF rangeRect(int start, int end) const;
    int positionAt(const QPointF &point) const;
    VisualLine visualLine(int position, bool upstream) const;
    // The next or previous caret place, a whole character away.
    int characterStep(int position, bool forward) const;
    // The visual line at an offset as far as it is laid out (the whole paragraph otherwise), without
    // laying anything out.
    std::pair<int, int> laidOutLine(int offset) const;

    // Lays out what lies between two heights.
    void ensureVisible(qreal top, qreal bottom);
    // Draws the paragraphs in the clip: the pair range, the selection and the text.
    void draw(QPainter &painter, const QRect &clip, bool focused) const;

    int paragraphCount() const { return int(_paras.size()); }
    int layoutCount() const { return _layoutCount; }

private:
    struct Paragraph
    {
        int start = 0;
        int length = 0;
        QString display;
        QList<DisplayRun> runs; // relative to start
        std::unique_ptr<QTextLayout> layout;
        bool laidOut = false;
        int formatStamp = -1;
        qreal y = 0;
        qreal height = 0;
        // How much further than overhang() its lines reach past its pitch, above and below: a line that
        // a taller fallback font shaped (a character the font lacks) is taller than the font's own.
        qreal tallReach = 0;
    };

    // Takes the measures that follow the font and the spacing alone.
    void measureFont();
    void splitAll();
    void splice(const TextChange &change);
    void markAround(int offset);
    void markRange(int from, int to);
    int paragraphAt(int position) const;
    int paragraphAtY(qreal y) const;
    // Brings one paragraph's formats up to date and lays it out when needed; answers whether heights
    // below it moved.
    bool ensureParagraph(int index) const;
    void layoutParagraph(Paragraph &p) const;
    qreal estimateHeight(QStringView text) const;
    void placeParagraphs() const;
    void damage(qreal top, qreal bottom) const;
    // The paragraph's lines as far as they reach, down to `bottom` (its own end when none).
    void damageParagraph(const Paragraph &p, qreal reach, std::optional<qreal> bottom = std::nullopt) const;
    QTextLine lineAt(const Paragraph &p, int local, bool upstream) const;
    // The boxes of a stretch of the text on each visual line of a laid-out paragraph.
    QList<QRectF> lineBoxes(const Paragraph &p, int start, int end) const;
    QTextCharFormat charFormat(const DisplayFormat &format) const;
    QString shownText() const { return _state->value().text; }

    EditorEditableTextState *_state;
    QFont _font;
    qreal _lineHeightFactor = 1.5;
    qreal _letterSpacing = 0;
    bool _justify = false;
    EditorColors _colors;
    QMargins _padding;
    int _width = -1;
    int _cursorWidth = 2;

    // Laid out lazily from const queries: the paragraphs are a cache of the field state's text.
    mutable std::vector<Paragraph> _paras;
    mutable qreal _contentHeight = 0;
    mutable int _layoutCount = 0;
    mutable qreal _damageTop = 0;
    mutable qreal _damageBottom = -1;
    bool _structureStale = true;
    bool _relayoutAll = true;
    // What the heights were estimated for (width, font, spacing) changed since.
    bool _remeasure = false;
    int _formatStamp = 0;
    qreal _overhang = 0;
};
