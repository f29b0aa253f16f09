// How the window answers an expose: by redrawing everything or from a retained copy.
#pragma once

#include <string_view>

namespace xf {

// Any value other than immediate and dirty behaves as retained.
enum class RenderMode : int {
  immediate = 0,  // every expose redraws the window
  dirty = 1,      // an expose copies back only its rectangle of the retained scene
  retained = 2,   // an expose copies back the whole retained scene
};

// The one reading of a mode's name, for the command line and ORVANE_RENDER_MODE alike:
// "immediate", "dirty", "retained", and "prerender" (retained, with prerendering asked for).
// False, with the outputs untouched, for any other text.
bool parse_render_mode(std::string_view name, RenderMode& mode, bool& prerender);

// First use reads ORVANE_RENDER_MODE, where any text that is not a mode's name (or no
// variable) gives retained; the option parser may overwrite it afterwards.
RenderMode& render_mode_state();

// Set by the option parser when prerendering is asked for.
bool& prerender_state();

}  // namespace xf
