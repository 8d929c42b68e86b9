#pragma once

#include "desktop/page/home/write/space/vm/chapters_conflict_dialog_vm.h"
#include "util/text_diff.h"
#include "widget/dialog/base_dialog.h"

#include <QPointer>

#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextBrowser;

// The two versions of a chapter in a multi-device conflict, side by side in two tabs, optionally as
// a marked difference against the other tab; "保留…" keeps the shown one after a confirmation.
class ChapterConflictDialog : public BaseDialog
{
    Q_OBJECT

public:
    static constexpr int width = 480;
    static constexpr int height = 632;

    explicit ChapterConflictDialog(std::int64_t chapterId, QWidget *parent = nullptr);
    ~ChapterConflictDialog() override;

    ChaptersConflictDialogVm *vm() const { return typedVm<ChaptersConflictDialogVm>(); }

    // Whether the first tab ("本地版本") is shown.
    bool localShown() const { return _localShown; }
    void selectTab(int index);
    // The setting the difference check box shows and stores.
    static bool showDiff();
    void setShowDiff(bool on);

    // Asks for the confirmation, then keeps the shown version.
    void resolveConflict();

    QString timeText() const;
    QString titleText() const;
    QString contentText() const;
    QString contentHtml() const;
    QPushButton *keepButton() const { return _keep; }
    QCheckBox *diffBox() const { return _diff; }

    // The difference from `other` to `shown` (any thread), and as rich text.
    static QList<TextDiffPart> diffParts(const QString &other, const QString &shown);
    static QString diffHtml(const QList<TextDiffPart> &parts);
    // How many marked differences have been shown.
    int diffsShown() const { return _diffsShown; }

protected:
    BaseViewModel *createVM() override { return new ChaptersConflictDialogVm(_chapterId); }
    std::type_index vmType() const override { return typeid(ChaptersConflictDialogVm); }
    const char *vmTypeName() const override { return "ChaptersConflictDialogVm"; }
    QWidget *createChild() override;
    void initState() override;
    void applyTheme() override;

private:
    static QCoro::Task<> confirmAndResolve(QPointer<ChapterConflictDialog> dialog, bool keepLocal);
    // Works out both differences off the UI thread and shows them unless a newer job began.
    static QCoro::Task<> showDiffOf(QPointer<ChapterConflictDialog> dialog, int job, QString otherTitle,
        QString title, QString otherContent, QString content);
    void showValues();

    std::int64_t _chapterId;
    bool _localShown = true;
    QPushButton *_localTab = nullptr;
    QPushButton *_cloudTab = nullptr;
    QWidget *_box = nullptr;
    QLabel *_time = nullptr;
    QTextBrowser *_title = nullptr;
    QTextBrowser *_content = nullptr;
    QCheckBox *_diff = nullptr;
    QLabel *_hint = nullptr;
    QPushButton *_keep = nullptr;
    int _diffJob = 0;
    int _diffsShown = 0;
};
