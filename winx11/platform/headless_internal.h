// What the headless backend's units share: the lock, the message queue and the window records'
// existence, and the property unit's operations. Private to winx11/platform.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "winx11/platform/window_system.h"

namespace platform::headless {

// Guards the windows, the message queue and the properties and selections.
extern std::mutex g_lock;

// The following need g_lock held.
bool has_window(WsWindow window);
void post(const WsMessage& message);  // queued for the next pump
uint32_t now();                       // the tick count
void forget_window(WsWindow window);  // its properties and the selections it owns
void forget_properties();             // every window's, and every selection owner

// Properties and selections between the headless windows (headless_properties.cpp); each takes
// g_lock itself.
WsAtom intern(const char* name);
bool atom_name(WsAtom atom, std::string& name);
uint32_t max_request_bytes();
bool change_property(WsWindow window, WsAtom property, WsAtom type, int format, WsPropertyMode mode,
                     const void* data, uint32_t items);
WsPropertyError get_property(WsWindow window, WsAtom property, WsAtom type, uint32_t long_offset,
                             uint32_t long_length, bool remove, WsProperty& out);
bool delete_property(WsWindow window, WsAtom property);
void watch_properties(WsWindow foreign, bool on);
void set_selection_owner(WsAtom selection, WsWindow owner, uint32_t time);
WsWindow selection_owner(WsAtom selection);
bool convert_selection(WsAtom selection, WsAtom target, WsAtom property, WsWindow requestor,
                       uint32_t time);
bool send_selection_notify(WsWindow requestor, WsAtom selection, WsAtom target, WsAtom property,
                           uint32_t time);

}  // namespace platform::headless
