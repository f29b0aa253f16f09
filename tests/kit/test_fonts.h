// The fonts the tests draw with. Text must look and measure the same on every machine, whatever
// fonts it has installed, so every test binary points fontconfig at a private configuration that
// names only the project's own fonts; the programs the tests start inherit it.
#pragma once

#include <optional>
#include <string>
#include <vector>

// A font configuration of the tests' own: the directories fontconfig scans and the families that
// "monospace" and "sans-serif" name.
struct FontChoice {
  std::vector<std::string> dirs;
  std::string monospace;
  std::string sans;
};

// The project's fonts: the directories of the font packages the build and the tests install,
// with DejaVu Sans Mono and DejaVu Sans; characters those two lack come from the others.
FontChoice project_fonts();

// Writes DIR/fonts.conf for the choice, with fontconfig's cache under DIR; returns its path, or
// an empty string when it cannot be written.
std::string write_font_config(const std::string& dir, const FontChoice& choice);

// Points FONTCONFIG_FILE at a private configuration of the project's fonts, for this process and
// every program it starts; false with the reason when that cannot be done.
bool use_project_fonts(std::string& error);
// Gives FONTCONFIG_FILE back its value from before and removes the private configuration.
void restore_machine_fonts();

struct InstalledFace {
  std::string family;
  std::string file;
};

// The first face that the machine's own font configuration (the one in force before
// use_project_fonts) offers for "monospace" and that is none of the project's fonts.
std::optional<InstalledFace> other_monospace_face();
