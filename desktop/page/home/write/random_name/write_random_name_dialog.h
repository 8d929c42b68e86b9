#pragma once

#include "desktop/page/home/write/random_name/vm/write_random_name_dialog_vm.h"
#include "widget/dialog/base_dialog.h"

#include <QList>

#include <functional>

class QFrame;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The random-name dialog: six tabs of options (persons, places, techniques, factions, rank systems,
// miscellany) and a grid of freshly drawn names; a click on a name copies it to the clipboard.
class WriteRandomNameDialog : public BaseDialog
{
    Q_OBJECT

public:
    explicit WriteRandomNameDialog(QWidget *parent = nullptr);
    ~WriteRandomNameDialog() override;

    // Opens a new dialog; completes once it is closed.
    static QCoro::Task<> showDialog();

    WriteRandomNameDialogVm *vm() const { return typedVm<WriteRandomNameDialogVm>(); }

    const QList<QPushButton *> &tabButtons() const { return _tabs; }
    // The option button of the pane with this text ("中国", "单姓", "随机生成"…) on the selected tab.
    QPushButton *option(const QString &text) const;
    QLineEdit *surnameField() const { return _surname; }
    QLineEdit *placeSuffixField() const { return _placeSuffix; }
    QLineEdit *powerSuffixField() const { return _powerSuffix; }
    QWidget *placeSuffixRow() const { return _placeSuffixRow; }
    // The name cells of the grid, in order.
    const QList<QPushButton *> &cells() const { return _cells; }

protected:
    BaseViewModel *createVM() override { return new WriteRandomNameDialogVm; }
    std::type_index vmType() const override { return typeid(WriteRandomNameDialogVm); }
    const char *vmTypeName() const override { return "WriteRandomNameDialogVm"; }
    QWidget *createChild() override;
    void initState() override;
    void applyTheme() override;

private:
    struct Choice
    {
        QPushButton *button;
        int pane;
        std::function<bool(const WriteRandomNameDialogVm &)> selected;
    };

    QPushButton *choice(const QString &text, int pane, std::function<void()> onTap,
        std::function<bool(const WriteRandomNameDialogVm &)> selected, QWidget *parent);
    QWidget *humanPane();
    QWidget *placePane();
    QWidget *gongFaPane();
    QWidget *powerPane();
    QWidget *zaXiangPane();
    QLineEdit *field(const QString &hint, int maxLength, QWidget *parent);
    void syncOptions();
    void showNames();
    void copyName(const QString &name);

    QList<QPushButton *> _tabs;
    QStackedWidget *_panes = nullptr;
    QList<Choice> _choices;
    QLineEdit *_surname = nullptr;
    QLineEdit *_placeSuffix = nullptr;
    QLineEdit *_powerSuffix = nullptr;
    QWidget *_placeSuffixRow = nullptr;
    QList<QWidget *> _chineseOnly;
    QFrame *_gridBox = nullptr;
    QGridLayout *_grid = nullptr;
    QList<QPushButton *> _cells;
    QList<QWidget *> _captions;
};
