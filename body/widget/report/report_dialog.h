#pragma once

#include "module/resource/resource_manager.h"
#include "widget/dialog/standard_dialog.h"
#include "widget/report/report_data.h"

#include <QCoroTask>
#include <QStringList>

class QPlainTextEdit;
class ReportDialogVm;
class StableBtn;

// The report dialog of the word race: a reason, a description and up to two screenshots, which are
// uploaded before the report is sent. The word race's player card opens it for another player.
class ReportDialog : public StandardDialog
{
    Q_OBJECT

public:
    static constexpr int maxScreenshots = 2;
    // The reasons, in the order shown.
    static const QStringList &reasons();
    // The pictures the screenshot picker offers.
    static const QStringList &imageExtensions();

    explicit ReportDialog(ReportData data,
        ResourceManager::Services services = ResourceManager::Services::standard(),
        QWidget *parent = nullptr);

    ReportDialogVm *vm() const;

    int chosenReason() const { return _chosen; }
    // A click on a reason: a reason that is not chosen becomes the chosen one.
    void chooseReason(int index);
    QList<StableBtn *> reasonBoxes() const { return _reasonBoxes; }
    QPlainTextEdit *descriptionField() const { return _description; }
    const QStringList &screenshots() const { return _screenshots; }
    StableBtn *addButton() const { return _addButton; }
    // The views of the picked screenshots, in order; a right click opens their menu.
    QList<QWidget *> screenshotViews() const { return _shotViews; }

    // The add button: the picker opens for pictures and the first picked file is added.
    QCoro::Task<> pickScreenshot();
    // Adds a picked file: not a third one, not the same path twice ("截图已存在"), not a file too
    // large to upload.
    void addScreenshot(const QString &path);
    void removeScreenshot(int index);
    // Whether the report is being sent; the dialog cannot be closed meanwhile.
    bool isCommitting() const { return _committing; }

    void onConfirm() override;
    void onCancel() override;
    void onClose() override;
    void requestDismissFromBarrier() override;

protected:
    QWidget *createBody() override;
    BaseViewModel *createVM() override;
    std::type_index vmType() const override;
    const char *vmTypeName() const override;
    void applyTheme() override;

private:
    void evaluateConfirm();
    void rebuildScreenshots();

    ReportData _data;
    ResourceManager::Services _services;
    int _chosen = 0;
    QStringList _screenshots;
    bool _committing = false;
    bool _picking = false;
    QList<StableBtn *> _reasonBoxes;
    QPlainTextEdit *_description = nullptr;
    StableBtn *_addButton = nullptr;
    QWidget *_shotRow = nullptr;
    QList<QWidget *> _shotViews;
};
