/*
 * The program's plug-in interface: what a plug-in library gets from the host runner when it is
 * registered. Plain C, so that a plug-in built by another compiler (a DLL made with mingw-w64, a
 * shared object made with GCC) can talk to the program.
 *
 * Every function below is called on the host's platform thread (the thread of the program's window
 * and its event loop), and every callback of a plug-in is made on that thread, one at a time.
 *
 * Method calls and their answers travel over named channels as byte strings in CBOR (RFC 8949):
 *
 *   call     a CBOR array of two items: [method name (text string), argument (any value; null when
 *            there is none)].
 *   answer   success: an array of one item  [result]
 *            error:   an array of three items [code (text), message (text), details (any, or null)]
 *            not implemented: an empty byte string (length 0).
 *
 * Values are null, booleans, integers (major types 0 and 1, any width up to 64 bits), floating-point
 * numbers, text strings (UTF-8), arrays and maps with text keys. Undefined, tags and byte strings are
 * not used. A receiver that cannot decode a call answers an error, and so does one whose call passes
 * the limits checked by corvane_plugin_message_check.h (size, nesting, integers below -2^63, texts
 * that are not UTF-8); the host refuses such an answer the same way.
 */
#ifndef CORVANE_PLUGIN_HOST_H
#define CORVANE_PLUGIN_HOST_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this interface; the host puts it into every registrar. */
#define CORVANE_PLUGIN_API_VERSION 1u

/* Identifies one call waiting for its answer. Opaque; valid until it has been answered. */
typedef struct CorvanePluginResponseHandle CorvanePluginResponseHandle;

typedef struct CorvanePluginMessenger CorvanePluginMessenger;

/*
 * Receives one call of a channel. `message` (of `message_size` bytes) is only valid during the
 * callback. The receiver answers through `send_response` exactly once, during the callback or later
 * on the same thread.
 */
typedef void (*CorvanePluginMessageHandler)(CorvanePluginMessenger *messenger, const uint8_t *message,
    size_t message_size, CorvanePluginResponseHandle *response, void *user_data);

/* Delivers calls of named channels to the plug-ins and carries their answers back. */
struct CorvanePluginMessenger
{
    void *host_data;

    /*
     * Sets the receiver of the channel (a UTF-8 name), replacing any earlier one; a NULL handler
     * removes it. The host never frees `user_data`. The registration lasts until the host tears
     * the messenger down, which happens before any plug-in is destroyed.
     */
    void (*set_message_handler)(CorvanePluginMessenger *messenger, const char *channel,
        CorvanePluginMessageHandler handler, void *user_data);

    /* Answers a call. A handle that was answered already, or that the host does not know, is ignored. */
    void (*send_response)(CorvanePluginMessenger *messenger, CorvanePluginResponseHandle *response,
        const uint8_t *data, size_t size);
};

/* The program's view: the client area of its top-level window. */
typedef struct CorvanePluginView
{
    void *host_data;

    /* The native window of the view (an HWND on Windows), or NULL while it has none. */
    void *(*native_window)(struct CorvanePluginView *view);

    /*
     * Hands the rectangle of the text being composed to the program's own input-method support,
     * which moves the input method's windows there. Physical pixels relative to the top-left corner
     * of the view; right and bottom are the rectangle's edges.
     */
    void (*set_input_method_rect)(
        struct CorvanePluginView *view, int32_t left, int32_t top, int32_t right, int32_t bottom);
} CorvanePluginView;

/* What the host gives a plug-in at registration. */
typedef struct CorvanePluginRegistrar
{
    /* CORVANE_PLUGIN_API_VERSION of the host. */
    uint32_t api_version;
    void *host_data;

    CorvanePluginMessenger *(*messenger)(struct CorvanePluginRegistrar *registrar);

    /* The program's view, or NULL for a host without a window. */
    CorvanePluginView *(*view)(struct CorvanePluginRegistrar *registrar);

    /*
     * Hands a plug-in object to the registrar, which calls `destroy_plugin(plugin)` once when the host
     * tears the registrar down (after the messenger stopped delivering calls).
     */
    void (*add_plugin)(
        struct CorvanePluginRegistrar *registrar, void *plugin, void (*destroy_plugin)(void *plugin));
} CorvanePluginRegistrar;

typedef CorvanePluginRegistrar *CorvanePluginRegistrarRef;

/* The signature of a plug-in library's registration function. */
typedef void (*CorvanePluginRegisterFunction)(CorvanePluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
