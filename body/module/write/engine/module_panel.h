#pragma once

#include "module/write/engine/engine_module.h"
#include "module/write/panel_name.h"

#include <QCoroTask>

class WritePageAction;

// "_Panel": the panels of the writing page and its rebuild.
class ModulePanel : public EngineModule
{
public:
    ModulePanel();

    static QString declareStatement();
    static QString help();
    QString getDeclareStatement() const override { return declareStatement(); }
    // Scripts name a panel by its name's text ("search"): showPanel and hidePanel take it.
    QString scriptDeclaration() const override;
    std::shared_ptr<hetu::ExternalClass> getBinding() const override;
    void unbindAction() override;

    static void bindAction(WritePageAction *page);
    // Raises "_Panel未初始化" when none is bound.
    static WritePageAction &pageAction();

    static void showPanel(PanelName name);
    static QCoro::Task<void> hidePanel(PanelName name);
    static void updatePanel();
};
