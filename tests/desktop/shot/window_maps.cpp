#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <xcb/res.h>
#include <xcb/xcb.h>

// Watches the screen of $DISPLAY until it is ended, one line each on stdout as it happens:
//   "mapped <window> pid <pid> class <class>"  a window mapped under the root, with the pid of the
//       client that made it (-1: that client is gone) and its WM_CLASS, both read when the map is
//       heard, so a window gone since still names its owner;
//   "property <atom>"  a property of the root changed (the marks a script sets to know what was heard).
// Prints "watching" once it listens.

namespace {

[[noreturn]] void fail(const char *why)
{
    std::fprintf(stderr, "window_maps: %s\n", why);
    std::exit(1);
}

// The pid of the client whose connection made `window`, as the X server knows it from the connection.
long ownerPid(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_res_client_id_spec_t spec {window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_res_query_client_ids_reply_t *reply
        = xcb_res_query_client_ids_reply(connection, xcb_res_query_client_ids(connection, 1, &spec), nullptr);
    long pid = -1;
    if (reply) {
        for (auto ids = xcb_res_query_client_ids_ids_iterator(reply); ids.rem;
             xcb_res_client_id_value_next(&ids)) {
            if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && ids.data->length == 4)
                pid = long(*xcb_res_client_id_value_value(ids.data));
        }
    }
    std::free(reply);
    return pid;
}

// The class part of WM_CLASS ("-" when the window has none or is gone).
std::string className(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
    std::string name = "-";
    if (reply && reply->format == 8) {
        const auto *text = static_cast<const char *>(xcb_get_property_value(reply));
        const std::string both(text, size_t(xcb_get_property_value_length(reply)));
        const size_t instanceEnd = both.find('\0');
        if (instanceEnd != std::string::npos && instanceEnd + 1 < both.size())
            name = both.c_str() + instanceEnd + 1;
    }
    std::free(reply);
    return name;
}

std::string atomName(xcb_connection_t *connection, xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t *reply
        = xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr);
    std::string name = reply
        ? std::string(xcb_get_atom_name_name(reply), size_t(xcb_get_atom_name_name_length(reply)))
        : std::to_string(atom);
    std::free(reply);
    return name;
}

} // namespace

int main()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        fail("no X server");
    const xcb_query_extension_reply_t *res = xcb_get_extension_data(connection, &xcb_res_id);
    if (!res || !res->present)
        fail("the X server has no X-Resource extension");
    xcb_res_query_version_reply_t *version
        = xcb_res_query_version_reply(connection, xcb_res_query_version(connection, 1, 2), nullptr);
    if (!version || version->server_major < 1 || (version->server_major == 1 && version->server_minor < 2))
        fail("the X server's X-Resource extension is older than 1.2");
    std::free(version);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_generic_error_t *error = xcb_request_check(
        connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
    if (error)
        fail("the root's events could not be selected");
    std::printf("watching\n");
    std::fflush(stdout);
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            const long pid = ownerPid(connection, map->window);
            std::printf("mapped 0x%x pid %ld class %s\n", unsigned(map->window), pid,
                className(connection, map->window).c_str());
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (change->window == root)
                std::printf("property %s\n", atomName(connection, change->atom).c_str());
        }
        std::fflush(stdout);
        std::free(event);
    }
    return 0;
}
