#pragma once

// The stores that only the UI thread may touch (the settings, the UI side's databases, the page
// models) check their caller in builds configured with CORVANE_THREAD_CHECKS (the tests' and debug
// builds): a call from another thread ends the process with a message naming the store. Other
// builds compile the check out.
namespace ui_thread {

// Ends the process when an application exists and the calling thread is not its thread.
void require(const char *store);

} // namespace ui_thread

#ifdef CORVANE_THREAD_CHECKS
#define CORVANE_UI_THREAD_ONLY(store) ::ui_thread::require(store)
#else
#define CORVANE_UI_THREAD_ONLY(store) static_cast<void>(0)
#endif
