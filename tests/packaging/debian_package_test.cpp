// The Debian package as a user gets it: built by scripts/package.sh from an optimised build,
// unpacked with dpkg -x into a fresh root, and its programs and documents used from there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace {

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Builds the package (again) and gives its path; empty after a failure.
std::string built_package() {
  ProgramRun build =
      run_program({"bash", TWINSIFT_SOURCE_DIR "/scripts/package.sh", TWINSIFT_PACKAGE_BUILD_DIR});
  EXPECT_EQ(build.status, 0) << build.err;
  std::string deb = trimmed(build.out);
  EXPECT_TRUE(std::filesystem::is_regular_file(deb)) << deb;
  return build.status == 0 ? deb : "";
}

// Unpacks the package into `root` the way dpkg -x does for a user without installing it.
bool unpack(const std::string& deb, const TempDir& root) {
  ProgramRun run = run_program({"dpkg", "-x", deb, root.path()});
  EXPECT_EQ(run.status, 0) << run.err;
  return run.status == 0;
}

// The unpacked program with a PATH that holds no archiver and no ZOLVO_BIN.
ProgramRun run_unpacked(const TempDir& root, const std::vector<std::string>& args,
                        const std::string& cwd, const std::string& path = "/nonexistent") {
  std::vector<std::string> argv = {root / "usr/bin/twinsift"};
  argv.insert(argv.end(), args.begin(), args.end());
  ProgramOptions options;
  options.env = {{"DISPLAY", std::nullopt}, {"ZOLVO_BIN", std::nullopt}, {"PATH", path}};
  options.cwd = cwd;
  return run_program(argv, options);
}

// The value of `key` in a desktop entry's text; empty when the key is missing.
std::string desktop_value(const std::string& entry, const std::string& key) {
  size_t at = entry.find("\n" + key + "=");
  if (at == std::string::npos) return "";
  at += key.size() + 2;
  return entry.substr(at, entry.find('\n', at) - at);
}

}  // namespace

TEST(DebianPackage, UnpackedProgramRunsItsSelftestAndNamesThePackageVersion) {
  std::string deb = built_package();
  TempDir root;
  ASSERT_TRUE(!deb.empty() && unpack(deb, root));
  ProgramRun selftest = run_unpacked(root, {"--selftest"}, root.path());
  EXPECT_EQ(selftest.status, 0) << selftest.err;
  EXPECT_EQ(selftest.out, "selftest OK: 1 duplicate group, 3 files, unique file excluded\n");
  ProgramRun field = run_program({"dpkg-deb", "-f", deb, "Version"});
  ProgramRun version = run_unpacked(root, {"--version"}, root.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "twinsift " + field.out);
}

TEST(DebianPackage, UnpackedProgramFindsItsStandInArchiverAfterThePath) {
  std::string deb = built_package();
  TempDir root;
  ASSERT_TRUE(!deb.empty() && unpack(deb, root));
  struct stat st;
  ASSERT_EQ(stat((root / "usr/lib/twinsift/zolvo").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u);
  EXPECT_FALSE(std::filesystem::exists(root / "usr/bin/zolvo"));  // never on everyone's PATH

  TempDir work;
  work.write("photos/a.txt", "same content here");
  ProgramRun create =
      run_unpacked(root, {"--zolvo", "create", "photos", "photos.zolvo"}, work.path());
  EXPECT_EQ(create.status, 0) << create.err;
  ProgramRun test = run_unpacked(root, {"--zolvo", "test", "photos.zolvo"}, work.path());
  EXPECT_EQ(test.status, 0) << test.err;
  EXPECT_NE(test.out.find("test OK: photos.zolvo\n"), std::string::npos) << test.out;

  // An archiver on PATH comes before the stand-in.
  std::string other = work.write("bin/zolvo", "#!/bin/sh\necho other archiver\n");
  chmod(other.c_str(), 0755);
  ProgramRun list =
      run_unpacked(root, {"--zolvo", "list", "photos.zolvo"}, work.path(), work / "bin");
  EXPECT_EQ(list.out, "other archiver\n");
}

TEST(DebianPackage, ManualPageCompletionAndMenuEntryAreFoundWhereTheToolsLook) {
  std::string deb = built_package();
  TempDir root;
  ASSERT_TRUE(!deb.empty() && unpack(deb, root));
  ProgramOptions man_options;
  man_options.env = {{"MANPATH", root / "usr/share/man"}, {"MANWIDTH", "80"}};
  ProgramRun man = run_program({"man", "-P", "cat", "twinsift"}, man_options);
  EXPECT_EQ(man.status, 0) << man.err;
  EXPECT_NE(man.out.find("twinsift - find duplicate files by content"), std::string::npos);

  // bash-completion loads a command's completion on first use from every data directory it
  // searches (/usr/local/share and /usr/share unless XDG_DATA_DIRS says otherwise).
  ProgramOptions bash_options;
  bash_options.env = {{"XDG_DATA_DIRS", root / "usr/share"},
                      {"BASH_COMPLETION_USER_DIR", "/nonexistent"}};
  ProgramRun bash = run_program(
      {"bash", "-c",
       "source /usr/share/bash-completion/bash_completion && __load_completion twinsift && "
       "complete -p twinsift"},
      bash_options);
  EXPECT_EQ(bash.status, 0) << bash.err;
  EXPECT_EQ(bash.out, "complete -F _twinsift twinsift\n");

  // The menu starts the packaged program, without arguments, and shows its icon.
  std::string entry = read_file(root / "usr/share/applications/twinsift.desktop");
  EXPECT_EQ(desktop_value(entry, "Exec"), "twinsift");
  EXPECT_TRUE(std::filesystem::is_regular_file(root / "usr/bin/twinsift"));
  std::string icon = desktop_value(entry, "Icon");
  ASSERT_FALSE(icon.empty());
  for (const char* size : {"48x48", "128x128"}) {
    std::string png = read_file(
        root / ("usr/share/icons/hicolor/" + std::string(size) + "/apps/" + icon + ".png"));
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << size;
  }
}

TEST(DebianPackage, LintianFindsNoError) {
  std::string deb = built_package();
  ASSERT_FALSE(deb.empty());
  ProgramRun lintian =
      run_program({"lintian", "--fail-on", "error", "--no-tag-display-limit", deb});
  EXPECT_EQ(lintian.status, 0) << lintian.out << lintian.err;
}
