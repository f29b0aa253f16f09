// Process-wide render mode and the toolkit's caches.
#pragma once

namespace xf {

// 0 immediate, 1 dirty, 2 retained; first use reads ORVANE_RENDER_MODE (unset or unknown: 2).
int& render_mode_state();

// Set by the option parser when prerendering is asked for.
bool& prerender_state();

}  // namespace xf
