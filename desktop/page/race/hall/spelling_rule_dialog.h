#pragma once

#include "desktop/page/race/hall/vm/spelling_rule_dialog_vm.h"
#include "widget/dialog/standard_dialog.h"

class QLabel;
class QVBoxLayout;

// "规则说明": the rules with the service's current figures and the 灵石 rewards and penalties.
class SpellingRuleDialog : public StandardDialog
{
    Q_OBJECT

public:
    explicit SpellingRuleDialog(QWidget *parent = nullptr);
    ~SpellingRuleDialog() override;

    SpellingRuleDialogVm *vm() const { return typedVm<SpellingRuleDialogVm>(); }
    QLabel *basicText() const { return _basic; }
    QLabel *otherText() const { return _other; }
    // "title：text" of each reward and penalty row shown.
    QStringList lingRowTexts() const;

protected:
    BaseViewModel *createVM() override { return new SpellingRuleDialogVm; }
    std::type_index vmType() const override { return typeid(SpellingRuleDialogVm); }
    const char *vmTypeName() const override { return "SpellingRuleDialogVm"; }
    QWidget *createBody() override;
    void initState() override;

private:
    void refresh();

    QLabel *_basic = nullptr;
    QLabel *_other = nullptr;
    QVBoxLayout *_lingRows = nullptr;
    QStringList _lingRowTexts;
};
