#pragma once

#include "assembly/app_assembly.h"
#include "lifecycle/desktop_app_lifecycle.h"
#include "testkit/services/services_test.h"

#include <QCoreApplication>

#include <memory>

// The program's services in the test's home, installed as the program starts: the life cycle fills
// the frame's own steps, the assembly the rest.
class AssemblyFixture : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        _lifecycle = std::make_unique<DesktopAppLifecycle>();
        _lifecycle->construct();
        AppAssembly::install(_lifecycle.get());
    }
    void TearDown() override
    {
        QCoreApplication::processEvents();
        AppAssembly::shutdown();
        _lifecycle.reset();
        ServicesTest::TearDown();
    }

    std::unique_ptr<DesktopAppLifecycle> _lifecycle;
};
