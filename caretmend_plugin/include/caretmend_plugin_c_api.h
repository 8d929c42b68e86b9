/*
 * The caret plug-in library. Its one export registers the method channel "caretmend":
 *
 *   "setCompositionWindow"  argument: a map {"left", "top", "right", "bottom"}, each an integer in
 *                           the signed 32-bit range: the rectangle of the text being composed (or of
 *                           the caret), in physical pixels relative to the top-left corner of the
 *                           program's view. Answer: true. Any other argument (not a map, a key
 *                           missing, a value that is not such an integer) is answered with the error
 *                           "bad_arguments", and nothing is moved.
 *                           Windows: the system caret and the input-method composition window go to
 *                           (left, bottom); the candidate window goes to (left, bottom) and keeps out
 *                           of the rectangle. Elsewhere: the rectangle goes to the program's own
 *                           input-method support (CorvanePluginView.set_input_method_rect).
 *   "getPlatformVersion"    argument ignored. Answer: a text, "Windows " followed by "10+", "8", "7"
 *                           or nothing; elsewhere "Linux " followed by the kernel release.
 *   any other method        the not-implemented answer.
 *
 * The encoding of calls and answers is described in corvane_plugin_host.h.
 */
#ifndef CARETMEND_PLUGIN_C_API_H
#define CARETMEND_PLUGIN_C_API_H

#include "corvane_plugin_host.h"

#if defined(_WIN32)
#if defined(CARETMEND_PLUGIN_BUILDING)
#define CARETMEND_PLUGIN_EXPORT __declspec(dllexport)
#else
#define CARETMEND_PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define CARETMEND_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Registers the plug-in with the host. Called once by the host runner at start. */
CARETMEND_PLUGIN_EXPORT void CaretmendPluginCApiRegisterWithRegistrar(CorvanePluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
