/*
 * Script module for the outline of the writing page. Its target is static, so unbindAction on one
 * instance empties it for all of them.
 */
#pragma once

#include "module/write/engine/engine_module.h"

#include <QCoroTask>

#include <cstdint>

class OutlineActionDelegate;

// "_Outline": switching the open outline.
class ModuleOutline : public EngineModule
{
public:
    ModuleOutline();

    static QString declareStatement();
    static QString help();
    QString getDeclareStatement() const override { return declareStatement(); }
    std::shared_ptr<hetu::ExternalClass> getBinding() const override;
    void unbindAction() override;

    static void bindAction(OutlineActionDelegate *delegate);
    // Raises "_Outline未初始化" when none is bound.
    static OutlineActionDelegate &outlineAction();

    // A coroutine: its failures, an unbound target included, reach the caller when the task is
    // awaited.
    static QCoro::Task<void> switchOutline(std::int64_t outlineId);
    static void showOutlineInfo();
};
