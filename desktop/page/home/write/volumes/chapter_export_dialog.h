#pragma once

#include "desktop/page/home/write/volumes/vm/chapter_export_dialog_vm.h"
#include "entity/vo/chapter_vo.h"
#include "widget/dialog/standard_dialog.h"

#include <QCoroTask>
#include <QList>

class QLabel;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

// Exports chapters as one text or Word file, or a zip of one file per chapter, under a name of the
// author's choice; closes with true once the file was made and offered for saving, and stays open
// after a failure.
class ChapterExportDialog : public StandardDialog
{
    Q_OBJECT

public:
    explicit ChapterExportDialog(QList<ChapterVo> chapters, QWidget *parent = nullptr);
    ~ChapterExportDialog() override;

    ChapterExportDialogVm *vm() const { return typedVm<ChapterExportDialogVm>(); }
    int mode() const { return _mode; }
    int format() const { return _format; }
    void setMode(int mode);
    void setFormat(int format);
    // The options shown, by caption.
    QList<QRadioButton *> modeOptions() const { return _modeRadios; }
    QList<QRadioButton *> formatOptions() const { return _formatRadios; }
    QLineEdit *nameField() const { return _name; }
    QLabel *extensionLabel() const { return _extension; }
    QLabel *noteLabel() const { return _note; }

    void onConfirm() override;

protected:
    BaseViewModel *createVM() override { return new ChapterExportDialogVm; }
    std::type_index vmType() const override { return typeid(ChapterExportDialogVm); }
    const char *vmTypeName() const override { return "ChapterExportDialogVm"; }
    QWidget *createBody() override;
    bool initConfirm() override { return !ChapterExportDialogVm::initialName(_chapters).isEmpty(); }
    void applyTheme() override;

private:
    QCoro::Task<> confirm();
    void redrawOptions();

    QList<ChapterVo> _chapters;
    int _mode;
    int _format = ChapterExportModel::text;
    bool _confirming = false;
    QList<QRadioButton *> _modeRadios;
    QList<QRadioButton *> _formatRadios;
    QVBoxLayout *_column = nullptr;
    QWidget *_modeRow = nullptr;
    QWidget *_formatRow = nullptr;
    QLineEdit *_name = nullptr;
    QLabel *_extension = nullptr;
    QWidget *_divider = nullptr;
    QLabel *_note = nullptr;
    QList<QLabel *> _captions;
};
