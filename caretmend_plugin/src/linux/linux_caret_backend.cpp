/*
 * Built for every target but Windows, this backend passes the rectangle to the host's view and
 * reports the kernel release.
 */
#if !defined(_WIN32)

#include "caretmend_plugin/src/linux/linux_caret_backend.h"

#include <sys/utsname.h>

namespace caretmend {

std::unique_ptr<CaretBackend> createCaretBackend(CorvanePluginRegistrar *registrar)
{
    return std::make_unique<LinuxCaretBackend>(registrar);
}

LinuxCaretBackend::LinuxCaretBackend(CorvanePluginRegistrar *registrar)
    : _registrar(registrar)
{ }

void LinuxCaretBackend::setCompositionWindow(const CaretRect &rect)
{
    // A host without a window has no view; the rectangle is then dropped without an error.
    CorvanePluginView *view = _registrar->view != nullptr ? _registrar->view(_registrar) : nullptr;
    if (view == nullptr || view->set_input_method_rect == nullptr)
        return;
    view->set_input_method_rect(view, rect.left, rect.top, rect.right, rect.bottom);
}

std::string LinuxCaretBackend::platformVersion()
{
    std::string text = "Linux ";
    struct utsname name
    {
    };
    // When uname() fails, the answer stays "Linux " with no release.
    if (uname(&name) == 0)
        text += name.release;
    return text;
}

} // namespace caretmend

#endif
