#include "winx11/platform/x11_compose.h"

#include <xkbcommon/xkbcommon-compose.h>

#include <cstdlib>
#include <initializer_list>

namespace platform::x11 {
namespace {

xkb_compose_table* g_table = nullptr;
xkb_compose_state* g_state = nullptr;

// The locale as the C library would take it from the environment; the program itself never
// calls setlocale.
const char* user_locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "C";
}

}  // namespace

void open_compose(xkb_context* context) {
  close_compose();
  g_table = xkb_compose_table_new_from_locale(context, user_locale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (g_table) g_state = xkb_compose_state_new(g_table, XKB_COMPOSE_STATE_NO_FLAGS);
}

void close_compose() {
  xkb_compose_state_unref(g_state);
  xkb_compose_table_unref(g_table);
  g_state = nullptr;
  g_table = nullptr;
}

// A cancelled sequence swallows the key that cancelled it, as X users know it.
Composed compose(uint32_t keysym, char* text, std::size_t size) {
  if (!g_state || xkb_compose_state_feed(g_state, keysym) == XKB_COMPOSE_FEED_IGNORED)
    return Composed::own_text;
  switch (xkb_compose_state_get_status(g_state)) {
    case XKB_COMPOSE_NOTHING: return Composed::own_text;
    case XKB_COMPOSE_COMPOSING: return Composed::nothing;
    case XKB_COMPOSE_CANCELLED: xkb_compose_state_reset(g_state); return Composed::nothing;
    case XKB_COMPOSE_COMPOSED: break;
  }
  xkb_compose_state_get_utf8(g_state, text, size);
  xkb_compose_state_reset(g_state);
  return Composed::text;
}

}  // namespace platform::x11
