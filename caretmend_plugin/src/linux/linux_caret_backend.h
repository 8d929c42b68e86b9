#pragma once

#if !defined(_WIN32)

#include "caretmend_plugin/src/caret_backend.h"

namespace caretmend {

// Hands the rectangle to the program's own input-method support, which moves the input method's
// windows; answers the kernel release.
class LinuxCaretBackend : public CaretBackend
{
public:
    explicit LinuxCaretBackend(CorvanePluginRegistrar *registrar);

    void setCompositionWindow(const CaretRect &rect) override;
    std::string platformVersion() override;

private:
    CorvanePluginRegistrar *_registrar;
};

} // namespace caretmend

#endif
