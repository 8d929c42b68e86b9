#pragma once

#include "module/write/engine/engine_module.h"

#include <QString>

#include <optional>

class EditActions;

// "_Composing": the layout settings and the one-key layout of the page's editor.
class ModuleComposing : public EngineModule
{
public:
    ModuleComposing();

    static QString declareStatement();
    static QString help();
    QString getDeclareStatement() const override { return declareStatement(); }
    std::shared_ptr<hetu::ExternalClass> getBinding() const override;
    void unbindAction() override;

    static void bindAction(EditActions *controller);
    // Raises "_Composing未初始化" when none is bound.
    static EditActions &composingController();

    static bool isIndent();
    static bool isSingleSpace();
    static int getKeepLine();
    // Lays out the content (the active content when none) and shows "排版完成".
    static void format(std::optional<QString> content = {});
};
