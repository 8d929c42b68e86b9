#pragma once

#include "desktop/page/home/write/sensitive/vm/write_sensitive_word_dialog_vm.h"
#include "widget/dialog/base_dialog.h"

#include <QList>
#include <QPointer>

class EditController;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

// The sensitive-word dialog: checks the chapter or outline open in the editor against the word
// lists, then rewrites the found words in one of four disguised forms or highlights them; also
// where the author picks the lists, switches real-time detection and keeps own words.
class WriteSensitiveWordDialog : public BaseDialog
{
    Q_OBJECT

public:
    static inline const QString changedText = QStringLiteral("内容已修改，请重新检测");

    // Scans the editor's active text (without markup) as it is now.
    explicit WriteSensitiveWordDialog(EditController *controller, QWidget *parent = nullptr);
    ~WriteSensitiveWordDialog() override;

    // Shows the dialog for the editor's active text; completes once it is closed.
    static QCoro::Task<> showFor(QPointer<EditController> controller);
    // The same after the open chapter's pending save (the plug-in panel's button).
    static QCoro::Task<> showAfterSave(QPointer<EditController> controller);

    WriteSensitiveWordDialogVm *vm() const { return typedVm<WriteSensitiveWordDialogVm>(); }

    // Preparation view.
    QCheckBox *realTimeSwitch() const { return _realTime; }
    QPushButton *systemRow() const { return _systemRow; }
    QPushButton *customRow() const { return _customRow; }
    QPushButton *checkButton() const { return _check; }
    QLineEdit *wordField() const { return _field; }
    // The own words shown as chips, in order, and their delete buttons.
    QStringList chipWords() const;
    QList<QPushButton *> chipDeleteButtons() const { return _chipDeletes; }
    // Result views.
    int shownView() const;
    QLabel *resultText() const { return _resultText; }
    QList<QPushButton *> modeRows() const { return _modeRows; }
    QListWidget *hitList() const { return _hitList; }
    QPushButton *redoButton() const { return _redo; }
    QPushButton *doneButton() const { return _done; }
    QPushButton *skipButton() const { return _skip; }
    QPushButton *executeButton() const { return _execute; }

    // "执行操作": rewrites the words in the editor's text, or highlights them; then closes.
    QCoro::Task<> doReplaceAction();
    // Selects the hit in the editor, unless the text there has changed since the check.
    bool jumpTo(int index);

protected:
    BaseViewModel *createVM() override { return new WriteSensitiveWordDialogVm(_scannedText); }
    std::type_index vmType() const override { return typeid(WriteSensitiveWordDialogVm); }
    const char *vmTypeName() const override { return "WriteSensitiveWordDialogVm"; }
    QWidget *createChild() override;
    void initState() override;
    void applyTheme() override;

private:
    QWidget *prepareCheckView();
    QWidget *checkViewSuccess();
    QWidget *checkViewFailed();
    void sync();
    void rebuildChips();
    void submitWords();
    bool sameArticle() const;
    static QCoro::Task<> switchRealTime(
        QPointer<WriteSensitiveWordDialogVm> vm, QPointer<EditController> controller, bool on);

    QPointer<EditController> _controller;
    int _editId = -1;
    QString _scannedText;
    QStackedWidget *_views = nullptr;
    QCheckBox *_realTime = nullptr;
    QPushButton *_systemRow = nullptr;
    QPushButton *_customRow = nullptr;
    QPushButton *_check = nullptr;
    QWidget *_chipHost = nullptr;
    QGridLayout *_chips = nullptr;
    QList<QWidget *> _chipWidgets;
    QList<QPushButton *> _chipDeletes;
    QLineEdit *_field = nullptr;
    QLabel *_resultText = nullptr;
    QList<QPushButton *> _modeRows;
    QListWidget *_hitList = nullptr;
    QPushButton *_redo = nullptr;
    QPushButton *_done = nullptr;
    QPushButton *_skip = nullptr;
    QPushButton *_execute = nullptr;
    QList<QLabel *> _texts;
};
