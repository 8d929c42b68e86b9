#pragma once

#include "tool/theme/text_style.h"
#include "widget/rich_text/simple_rich_text_parser.h"

#include <QTextDocument>
#include <QWidget>

#include <optional>

// How text beyond the last allowed line ends.
enum class TextOverflow { clip, ellipsis };

// A text with the simple inline markup (see SimpleRichTextParser) drawn in one rich text, wrapped
// to the width, optionally cut after a number of lines. A text whose markup cannot be read is logged
// and shown as it is, in the base style.
class SimpleRichText : public QWidget
{
    Q_OBJECT

public:
    // The delimiters of the dialogs (star, tilde, slash, underscore, hyphen, backslash, number sign)
    // and of search results (number sign and hyphen), as character-class bodies.
    static constexpr QStringView dialogDelimiters = u"*~/_\\-\\\\#";
    static constexpr QStringView searchDelimiters = u"#\\-";

    SimpleRichText(QString text, TextStyle style, QStringView delimiters = dialogDelimiters,
        std::optional<int> maxLines = std::nullopt, TextOverflow overflow = TextOverflow::clip,
        QWidget *parent = nullptr);

    void setText(const QString &text);
    void setTextStyle(const TextStyle &style);
    const QString &text() const { return _text; }
    // What is drawn, without the markup.
    QString plainText() const { return _document.toPlainText(); }
    const std::vector<RichTextSpan> &spans() const { return _spans; }
    // The markup error when the text was shown as it is.
    const std::optional<QString> &error() const { return _error; }
    // The drawn text with its formats (for inspection).
    const QTextDocument &document() const { return _document; }
    // Whether the text runs past the last allowed line.
    bool truncated() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    // A segment marked `click` was tapped.
    void spanTapped(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Reads the markup once per text; rebuild() draws the spans in the current style and scale.
    void parse();
    void rebuild();
    void layoutFor(int width) const;
    // Height of the lines that are shown at the current layout width, and the last shown line.
    qreal shownHeight(int *lastBlock = nullptr, int *lastLine = nullptr) const;
    int clickableAt(const QPointF &point) const;

    QString _text;
    TextStyle _style;
    SimpleRichTextParser _parser;
    std::optional<int> _maxLines;
    TextOverflow _overflow;
    std::vector<RichTextSpan> _spans;
    std::optional<QString> _error;
    mutable QTextDocument _document;
    int _pressedAt = -1;
};
