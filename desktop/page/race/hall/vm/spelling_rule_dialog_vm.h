#pragma once

#include "entity/dto/spelling_rule_dto.h"
#include "page/base_view_model.h"

#include <optional>
#include <vector>

class SpellingApi;

// "规则说明": the rule texts with the service's current figures; "x" placeholders and no reward rows
// until the rules arrive.
class SpellingRuleDialogVm : public BaseViewModel
{
    Q_OBJECT

public:
    // One reward or penalty of the 灵石 panel.
    struct LingRow
    {
        QString title;
        QString text;
        bool reward = true;
    };

    // The program's race service when none is given.
    explicit SpellingRuleDialogVm(SpellingApi *api = nullptr, QObject *parent = nullptr);

    void ready() override;
    void refresh() override;
    QCoro::Task<> load();

    const std::optional<SpellingRuleDto> &rule() const { return _rule; }
    const QString &prepareHours() const { return _prepareHours; }
    const QString &runningHours() const { return _runningHours; }
    const QString &halfPercentText() const { return _halfPercentText; }

    QString basicRuleText() const;
    QString otherRuleText() const;
    static QString lingIntroText();
    static QString typingRuleText();
    // The rows of the loaded rules, none before.
    std::vector<LingRow> lingRows() const;

signals:
    void changed();

private:
    SpellingApi &api() const;
    QCoro::Task<> loadRule();

    SpellingApi *_api;
    std::optional<SpellingRuleDto> _rule;
    QString _prepareHours = QStringLiteral("x");
    QString _runningHours = QStringLiteral("x");
    QString _halfPercentText = QStringLiteral("x%");
};
