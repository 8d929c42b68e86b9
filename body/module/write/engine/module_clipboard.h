#pragma once

#include "module/write/engine/engine_module.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class ClipboardAction;

// "_Clipboard": plain text on the system clipboard.
class ModuleClipboard : public EngineModule
{
public:
    ModuleClipboard();

    static QString declareStatement();
    static QString help();
    QString getDeclareStatement() const override { return declareStatement(); }
    std::shared_ptr<hetu::ExternalClass> getBinding() const override;
    void unbindAction() override;

    static void bindAction(std::shared_ptr<ClipboardAction> action);
    // Raises "_Clipboard未初始化" when none is bound.
    static ClipboardAction &clipboardAction();

    static QCoro::Task<void> setText(QString text);
    // Host only.
    static QCoro::Task<std::optional<QString>> getText();
};
