/*
 * Writes a fontconfig configuration for the project's fonts, switches the process to it through
 * the environment, and undoes that later. use_project_fonts stores the earlier value and the
 * private directory in two globals; restore_machine_fonts and other_monospace_face depend on them,
 * so it has to run first. The search for a machine font loads that earlier configuration into a
 * separate FcConfig and picks from its sorted fonts one that lies outside the project's
 * directories.
 */
#include "tests/kit/test_fonts.h"

#include <fontconfig/fontconfig.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// What FONTCONFIG_FILE was before use_project_fonts (nullopt: unset), and the private directory.
std::optional<std::string> g_machine_config;
// Empty while there is no directory to remove.
std::string g_private_dir;

// Makes text fit for XML content, so a directory named a&b is written as a&amp;b.
std::string xml_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The "same" binding gives the preferred family the strength of the name it stands in for. Only
// `family` is escaped, so `generic` must be plain XML text already.
std::string alias(const std::string& generic, const std::string& family) {
  return "  <alias binding=\"same\"><family>" + generic + "</family><prefer><family>" +
         xml_text(family) + "</family></prefer></alias>\n";
}

// The added slash keeps /fonts/a from matching /fonts/ab/x.ttf, and searching at position 0 alone
// makes this a prefix test.
bool in_project_dirs(const std::string& file) {
  for (const std::string& dir : project_fonts().dirs)
    if (file.rfind(dir + "/", 0) == 0) return true;
  return false;
}

// The pattern owns the string it hands out, so a copy is returned that outlives it. An index past
// the last value gives "", which ends the family loop in first_other.
std::string string_of(FcPattern* pattern, const char* object, int index = 0) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || !value) return "";
  return reinterpret_cast<const char*>(value);
}

// The machine's configuration file: the one FONTCONFIG_FILE named, or fontconfig's default.
std::string machine_config_file() {
  // A variable that was set but empty is treated like an unset one.
  if (g_machine_config && !g_machine_config->empty()) return *g_machine_config;
  // The name is given explicitly because a null name would make fontconfig consult
  // FONTCONFIG_FILE, which by now may point at the private configuration.
  FcChar8* path = FcConfigGetFilename(nullptr, reinterpret_cast<const FcChar8*>("fonts.conf"));
  std::string out = path ? reinterpret_cast<const char*>(path) : "";
  FcStrFree(path);
  return out;
}

// The first font of the sorted set that is a monospace family of the machine and not the project's.
std::optional<InstalledFace> first_other(FcPattern* request, FcFontSet* sorted) {
  // Substitution lists the families the configuration prefers for "monospace" before the
  // generic name itself.
  std::vector<std::string> monospace;
  // For a request that lists A, B, monospace, C, only A and B are collected.
  for (int i = 0;; ++i) {
    std::string family = string_of(request, FC_FAMILY, i);
    if (family.empty() || family == "monospace") break;
    monospace.push_back(family);
  }
  // The order of the sorted set decides, not the order of the collected families. Fonts that are
  // not scalable, have no file or belong to the project are passed over.
  for (int i = 0; sorted && i < sorted->nfont; ++i) {
    FcPattern* font = sorted->fonts[i];
    const std::string family = string_of(font, FC_FAMILY), file = string_of(font, FC_FILE);
    FcBool scalable = FcFalse;
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    if (!scalable || file.empty() || in_project_dirs(file)) continue;
    for (const std::string& name : monospace)
      if (name == family) return InstalledFace{family, file};
  }
  return std::nullopt;
}

}  // namespace

FontChoice project_fonts() {
  FontChoice choice{{}, "DejaVu Sans Mono", "DejaVu Sans"};
  std::istringstream dirs(TWINSIFT_FONT_DIRS);
  // Empty pieces are dropped, so "a::b" gives the two directories a and b.
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty()) choice.dirs.push_back(dir);
  return choice;
}

// Nothing of the machine's own configuration is included: its rules and user directories differ
// from one machine to the next.
std::string write_font_config(const std::string& dir, const FontChoice& choice) {
  const std::string path = dir + "/fonts.conf";
  std::ofstream out(path);
  out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
         "<fontconfig>\n";
  for (const std::string& font_dir : choice.dirs)
    out << "  <dir>" << xml_text(font_dir) << "</dir>\n";
  out << "  <cachedir>" << xml_text(dir + "/cache") << "</cachedir>\n"
      << alias("monospace", choice.monospace) << alias("sans-serif", choice.sans)
      << "</fontconfig>\n";
  // Closing flushes the stream, so a write that fails only at that point still shows in the state
  // tested next.
  out.close();
  return out ? path : "";
}

bool use_project_fonts(std::string& error) {
  const char* before = getenv("FONTCONFIG_FILE");
  g_machine_config = before ? std::optional<std::string>(before) : std::nullopt;
  std::string pattern = (std::filesystem::temp_directory_path() / "twinsift-fonts-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    error = "no private directory for the font configuration";
    return false;
  }
  // Recorded before the configuration is written, so that restore_machine_fonts can remove the
  // directory even if the writing fails.
  g_private_dir = pattern;
  const std::string config = write_font_config(g_private_dir, project_fonts());
  if (config.empty()) {
    error = "the font configuration cannot be written in " + g_private_dir;
    return false;
  }
  // The environment changes only after every step that can fail has succeeded.
  setenv("FONTCONFIG_FILE", config.c_str(), 1);
  return true;
}

// An unset variable is unset again, not set to an empty string. Clearing the directory name makes
// a second call skip the removal.
void restore_machine_fonts() {
  if (g_machine_config)
    setenv("FONTCONFIG_FILE", g_machine_config->c_str(), 1);
  else
    unsetenv("FONTCONFIG_FILE");
  if (g_private_dir.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(g_private_dir, ignored);
  g_private_dir.clear();
}

std::optional<InstalledFace> other_monospace_face() {
  const std::string file = machine_config_file();
  FcConfig* config = FcConfigCreate();
  if (!config) return std::nullopt;
  std::optional<InstalledFace> face;
  if (!file.empty() &&
      FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) &&
      FcConfigBuildFonts(config)) {
    FcPattern* request = FcPatternCreate();
    FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
    FcPatternAddInteger(request, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(request, FC_SLANT, FC_SLANT_ROMAN);
    // Substitution puts the preferred families into the request; the sort ranks by them, and
    // first_other reads them back from the same request.
    FcConfigSubstitute(config, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    // Trimming is off, since it would drop fonts that add no characters beyond those of earlier
    // ones, possibly the very one sought.
    FcFontSet* sorted = FcFontSort(config, request, FcFalse, nullptr, &result);
    face = first_other(request, sorted);
    // The face holds its own copies of the strings, so the font set and the request can go.
    if (sorted) FcFontSetDestroy(sorted);
    FcPatternDestroy(request);
  }
  FcConfigDestroy(config);
  return face;
}
