// A backend's operation table: every backend defines its operations under the field names in
// its own namespace ns, and builds its table with this.
#pragma once

// Expands to a braced initializer, not a declaration, so the code using it supplies the table
// object and needs every named function declared by then. With ns given as platform::x11, the pump
// entry becomes .pump = platform::x11::pump; a name the namespace lacks stops the build. The
// qualification also keeps open and close apart from the POSIX functions of those names. C++ wants
// designated initializers in the order the structure declares its fields, so reorder both
// together. A field left out here silently takes its default value instead of failing to compile.
#define WINDOW_SYSTEM_TABLE(label, ns)                                                      \
  {                                                                                         \
    .name = label, .open = ns::open, .close = ns::close, .screen_size = ns::screen_size,    \
    .create_window = ns::create_window, .destroy_window = ns::destroy_window,               \
    .set_user_data = ns::set_user_data, .user_data = ns::user_data, .show = ns::show,       \
    .hide = ns::hide, .set_title = ns::set_title, .move = ns::move, .resize = ns::resize,   \
    .raise = ns::raise, .frame_position = ns::frame_position,                               \
    .client_to_screen = ns::client_to_screen, .screen_to_client = ns::screen_to_client,     \
    .present = ns::present, .flush = ns::flush, .set_capture = ns::set_capture,             \
    .release_capture = ns::release_capture, .pointer_position = ns::pointer_position,       \
    .key_down = ns::key_down, .key_toggled = ns::key_toggled, .tick_ms = ns::tick_ms,       \
    .pump = ns::pump, .wait = ns::wait, .wake = ns::wake, .intern = ns::intern,             \
    .atom_name = ns::atom_name, .max_request_bytes = ns::max_request_bytes,                 \
    .change_property = ns::change_property, .get_property = ns::get_property,               \
    .delete_property = ns::delete_property, .watch_properties = ns::watch_properties,       \
    .set_selection_owner = ns::set_selection_owner, .selection_owner = ns::selection_owner, \
    .convert_selection = ns::convert_selection,                                             \
    .send_selection_notify = ns::send_selection_notify,                                     \
  }
