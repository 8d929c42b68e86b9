#pragma once

#include "caretmend_plugin/include/corvane_plugin_host.h"
#include "caretmend_plugin/src/caret_rect.h"

#include <memory>
#include <string>

namespace caretmend {

// What the plug-in does on one platform. Backends keep nothing between calls.
class CaretBackend
{
public:
    virtual ~CaretBackend() = default;

    // Moves the input method's composition and candidate windows (and the caret, where the platform
    // has one) to the rectangle.
    virtual void setCompositionWindow(const CaretRect &rect) = 0;

    // "Windows …" or "Linux …".
    virtual std::string platformVersion() = 0;
};

// The backend of the platform the library was built for, working on the registrar's view.
std::unique_ptr<CaretBackend> createCaretBackend(CorvanePluginRegistrar *registrar);

} // namespace caretmend
