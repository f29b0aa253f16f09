// A backend's operation table: every backend defines its operations under the field names,
// in its own unnamed namespace, and builds its table with this.
#pragma once

#define WINDOW_SYSTEM_TABLE(label) \
  { \
    .name = label, \
    .open = open, \
    .close = close, \
    .screen_size = screen_size, \
    .create_window = create_window, \
    .destroy_window = destroy_window, \
    .set_user_data = set_user_data, \
    .user_data = user_data, \
    .show = show, \
    .hide = hide, \
    .set_title = set_title, \
    .move = move, \
    .resize = resize, \
    .raise = raise, \
    .frame_position = frame_position, \
    .client_to_screen = client_to_screen, \
    .screen_to_client = screen_to_client, \
    .present = present, \
    .flush = flush, \
    .set_capture = set_capture, \
    .release_capture = release_capture, \
    .pointer_position = pointer_position, \
    .key_down = key_down, \
    .key_toggled = key_toggled, \
    .tick_ms = tick_ms, \
    .pump = pump, \
    .wait = wait, \
  }
