// Process-wide render mode and the toolkit's caches.
#pragma once

namespace xf {

// 0 immediate, 1 dirty, 2 retained; first use reads ORVANE_RENDER_MODE (unset or unknown: 2).
int& render_mode_state();

// Set by the option parser when prerendering is asked for.
bool& prerender_state();

// -1 until decided, then 1 (caching off) or 0; tests may set it.
int& no_cache();

// Whether the caches are switched off: the first call reads ORVANE_NO_CACHE ("1" or "on": off),
// later calls never read it again.
bool caching_off();

}  // namespace xf
