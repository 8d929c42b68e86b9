#pragma once

#include <QMap>
#include <QWidget>

class AppCheckboxText;
class SelectBox;

// The compose tab of the write-setting dialog: line spacing, side margins, the room under the caret
// and the rules of one-key layout. Each choice is stored at once; those the editor shows rebuild the
// writing page, the two layout switches are read when one-key layout runs.
class TabCompose : public QWidget
{
    Q_OBJECT

public:
    static inline const QString lineSpaceRow = QStringLiteral("行间距");
    static inline const QString horizontalRow = QStringLiteral("文字左右边距");
    static inline const QString bottomRow = QStringLiteral("光标下方区域高度\n(打字机/自动滚屏)");
    static inline const QString keepLineRow = QStringLiteral("段落间限制间隔行数");
    static inline const QString indentBox = QStringLiteral("段首缩进");
    static inline const QString singleSpaceBox = QStringLiteral("去除多余空格");

    // A line spacing as a real number: 1.0, 1.25, 1.5 …
    static QString lineSpaceLabel(double value);
    // A margin in per cent; with `bottom` 0 and 50 say where the caret stays.
    static QString spaceLabel(int value, bool bottom);
    // "不限" for -1, else the number.
    static QString keepLineLabel(int value);

    explicit TabCompose(QWidget *parent = nullptr);

    SelectBox *selectBox(const QString &row) const { return _selects.value(row); }
    AppCheckboxText *checkbox(const QString &text) const { return _checkboxes.value(text); }

signals:
    // The column was built again from the stored values.
    void redrawn();

private:
    void redraw();
    QWidget *buildColumn();
    SelectBox *addSelect(const QString &row, const QVariantList &items, int selected, const QString &text,
        std::function<QString(const QVariant &)> format, std::function<void(const QVariant &)> onChosen);

    QWidget *_column = nullptr;
    QMap<QString, SelectBox *> _selects;
    QMap<QString, AppCheckboxText *> _checkboxes;
};
