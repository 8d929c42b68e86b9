/*
 * Script module for toasts. Its target is static and shared by all instances.
 */
#pragma once

#include "module/write/engine/engine_module.h"

#include <QString>

#include <memory>

class ToastAction;

// "_Toast": short messages of the frame.
class ModuleToast : public EngineModule
{
public:
    ModuleToast();

    static QString declareStatement();
    static QString help();
    QString getDeclareStatement() const override { return declareStatement(); }
    std::shared_ptr<hetu::ExternalClass> getBinding() const override;
    void unbindAction() override;

    // Takes a shared pointer, where the outline and panel modules take a plain one: this module
    // keeps its target alive until unbindAction or the next bind.
    static void bindAction(std::shared_ptr<ToastAction> action);
    // Raises "_Toast未初始化" when none is bound.
    static ToastAction &toastAction();

    static void showInfo(const QString &msg);
    static void showFailure(const QString &msg);
};
