#pragma once

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class AppCheckboxText;
class QScrollArea;
class SelectBox;
class StableBtn;

// The basic tab of the write-setting dialog: a scrolling column of the editor's and the writing
// page's switches and choices, each stored the moment it is used (and the writing page rebuilt where
// it shows the value). The estimated fee belongs to the open book and is edited in its own dialog.
// The first time the tab is shown ever, a guide lies over the dialog until its button is clicked.
class TabBasic : public QWidget
{
    Q_OBJECT

public:
    static inline const QString guideKey = QStringLiteral("GuideWriteSetting");
    static constexpr int guideWidth = 720;
    static constexpr int guideHeight = 506;
    static constexpr int focusSingleLine = 2;

    static const QStringList &focusOptions();
    static const QStringList &firstOperateOptions();
    // "预估稿费": "设置" for no fee, else the amount and "元/千字".
    static QString feeLabel(std::int64_t fee);

    explicit TabBasic(QWidget *parent = nullptr);

    std::int64_t fee() const { return _fee; }
    QScrollArea *scrollArea() const { return _scroll; }
    // The tick box of the row with the label; none when there is no such row.
    AppCheckboxText *checkbox(const QString &label) const;
    SelectBox *selectBox(const QString &label) const;
    // The grid-line styles 1 to 4 in order.
    QList<StableBtn *> gridButtons() const { return _gridButtons; }
    // The first-use guide while it is shown, and its button.
    QWidget *guide() const { return _guide; }
    QWidget *guideButton() const;

    // What choosing an option of "专注模式" and "进入章节执行的操作" does (its index).
    void chooseFocusing(int value);
    void chooseFirstOperate(int value);
    // A click on the grid-line style `value`.
    void chooseGridLine(int value);
    // A click on "预估稿费".
    void editFee();

signals:
    // The column was built again from the stored values.
    void redrawn();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();
    QWidget *buildColumn();
    QWidget *checkRow(
        const QString &label, const QString &text, bool value, std::function<void(bool)> onChanged);
    QWidget *selectRow(const QString &label, int width, const QStringList &options, int current,
        std::function<void(int)> onChosen);
    QWidget *gridRow();
    void showGuide();
    void closeGuide();
    void setFee(std::int64_t fee);
    static QCoro::Task<> editBookFee(QPointer<TabBasic> tab, std::int64_t bookId, std::int64_t fee);

    std::int64_t _fee = 0;
    QScrollArea *_scroll;
    QMap<QString, AppCheckboxText *> _checkboxes;
    QMap<QString, SelectBox *> _selects;
    QList<StableBtn *> _gridButtons;
    QPointer<QWidget> _guide;
    bool _shownOnce = false;
};
