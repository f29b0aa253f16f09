/*
 * Keeps one process-wide backend table and message handler, published together by a successful
 * open and withdrawn together by close, with the loss reason held separately so it outlives the
 * close.
 */
#include "winx11/platform/window_system.h"

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

const WindowSystem* g_open = nullptr;
WsHandler g_handler = nullptr;
std::string g_lost;

const WindowSystem* choose(std::string& error) {
  const char* chosen = std::getenv("ORVANE_WINDOW_SYSTEM");
  // Set but empty counts as unset, so DISPLAY then decides.
  if (chosen && *chosen) {
    if (std::strcmp(chosen, "headless") == 0) return &kHeadlessWindowSystem;
    if (std::strcmp(chosen, "x11") == 0) return &kX11WindowSystem;
    error = std::string("unknown window system \"") + chosen + "\" (expected headless or x11)";
    return nullptr;
  }
  const char* display = std::getenv("DISPLAY");
  return display && *display ? &kX11WindowSystem : &kHeadlessWindowSystem;
}

}  // namespace

bool ws_open(WsHandler handler, std::string& error) {
  // While a backend is open, a further call succeeds but its handler is ignored.
  if (g_open) return true;
  const WindowSystem* backend = choose(error);
  g_lost.clear();
  if (!backend || !backend->open(error)) return false;
  // Published only after open succeeds, so a failed attempt leaves nothing to close and can be
  // retried.
  g_open = backend;
  g_handler = handler;
  return true;
}

void ws_close() {
  if (!g_open) return;
  // Runs before the globals are cleared, so ws() still names this backend during teardown.
  g_open->close();
  g_open = nullptr;
  g_handler = nullptr;
}

bool ws_is_open() { return g_open != nullptr; }

const WindowSystem& ws() { return g_open ? *g_open : kHeadlessWindowSystem; }

WsHandler ws_handler() { return g_handler; }

void ws_report_lost(const std::string& reason) { g_lost = reason; }

const std::string& ws_lost_reason() { return g_lost; }

}  // namespace platform
