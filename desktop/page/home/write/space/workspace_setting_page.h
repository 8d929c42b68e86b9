#pragma once

#include "desktop/page/home/write/space/vm/workspace_setting_page_vm.h"
#include "widget/page/base_state.h"

class ModalBtn;
class OutlineBtn;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QTabWidget;
class QToolButton;

// The workspace layout over the writing page: which features stand at the right end of its top bar
// (7 places) and of its bottom bar (8 places). A picked feature is placed by tapping a place;
// "保存" stores both bars, "取消" and the close button leave them as they were.
class WorkspaceSettingPage : public StateOf<WorkspaceSettingPageVm>
{
    Q_OBJECT

public:
    static inline const QString route = QStringLiteral("/workspace_setting");

    explicit WorkspaceSettingPage(QWidget *parent = nullptr);
    ~WorkspaceSettingPage() override;

    // Opens the page (also over itself) and completes when it is left.
    static QCoro::Task<> goTo();

    // The place's button: its feature's icon (its name as the tooltip), or "+" for a free place.
    QToolButton *slotButton(DisplayArea area, int index) const;
    // The mark at the top right of a filled place: "×" (a tap removes the feature) or, while a
    // feature is picked, "⇄" (a tap puts the picked one there); hidden on a free place.
    QLabel *slotMark(DisplayArea area, int index) const;
    // The picker's button of the feature.
    QToolButton *featureButton(const QString &id) const;
    OutlineBtn *cancelButton() const { return _cancel; }
    ModalBtn *saveButton() const { return _save; }

protected:
    // Builds the feature registry first: the view model reads it.
    BaseViewModel *createVM() override;
    void initState() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildBar(DisplayArea area, const QString &caption);
    QWidget *buildPicker();
    void showValues();

    QWidget *_panel = nullptr;
    QList<QToolButton *> _headerSlots;
    QList<QToolButton *> _footerSlots;
    QMap<QToolButton *, QLabel *> _marks;
    QMap<QString, QToolButton *> _features;
    QTabWidget *_tabs = nullptr;
    OutlineBtn *_cancel = nullptr;
    ModalBtn *_save = nullptr;
};
