#pragma once

#if defined(_WIN32)

#include "caretmend_plugin/src/caret_backend.h"

namespace caretmend {

// Moves the input-method windows and the system caret of the program's top-level window with the
// input-method manager; answers the Windows version.
class WindowsCaretBackend : public CaretBackend
{
public:
    explicit WindowsCaretBackend(CorvanePluginRegistrar *registrar);

    void setCompositionWindow(const CaretRect &rect) override;
    std::string platformVersion() override;

private:
    CorvanePluginRegistrar *_registrar;
};

} // namespace caretmend

#endif
