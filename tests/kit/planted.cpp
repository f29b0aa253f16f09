/*
 * Plants filesystem objects for a program to be pointed at, and turns a directory tree into text
 * that can be compared before and after a run. plant_targets() fills the given directory and
 * returns a path and an expected reason for each target; tree_snapshot() walks a tree through the
 * recursive describe(). Links are examined but not followed, so a planted link cannot lead the
 * walk out of the tree.
 */
#include "tests/kit/planted.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

constexpr uid_t kNobody = 65534;

void describe(const std::string& root, const std::string& relative, std::string& out) {
  const std::string path = relative.empty() ? root : root + "/" + relative;
  struct stat st {};
  // A path that does not exist adds no line, so a missing root gives an empty snapshot.
  if (lstat(path.c_str(), &st) != 0) return;
  // The mode is printed in decimal with the file-type bits in it: a regular file of mode 0600
  // shows as 33152.
  out += (relative.empty() ? "." : relative) + " mode " + std::to_string(st.st_mode) + " owner " +
         std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
  // Only regular files are opened: opening a FIFO to read it would wait for a writer.
  if (S_ISREG(st.st_mode)) {
    const std::string content = read_file(path);
    out += " size " + std::to_string(st.st_size) + " content ";
    // Up to 64 bytes appear as they are; longer content is hashed to keep the line short.
    out += content.size() <= 64 ? content
                                : "hash " + std::to_string(std::hash<std::string>{}(content));
  } else if (S_ISLNK(st.st_mode)) {
    std::error_code ec;
    out += " -> " + std::filesystem::read_symlink(path, ec).string();
  }
  out += "\n";
  if (!S_ISDIR(st.st_mode)) return;
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path, ec))
    names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so the names are sorted to make equal trees give equal
  // text.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    describe(root, relative.empty() ? name : relative + "/" + name, out);
}

}  // namespace

bool running_as_root() { return geteuid() == 0; }

std::vector<PlantedTarget> plant_targets(const TempDir& dir) {
  const std::string victim = dir.write("secret", "root only");
  chmod(victim.c_str(), 0600);
  std::vector<PlantedTarget> targets;
  auto planted_link = [&](const std::string& name, const std::string& to) {
    const std::string link = dir / name;
    EXPECT_EQ(symlink(to.c_str(), link.c_str()), 0) << link;
    if (running_as_root()) {
      // lchown changes the link itself; chown would follow it to the victim, or fail on the
      // dangling one.
      EXPECT_EQ(lchown(link.c_str(), kNobody, kNobody), 0) << link;
    }
    return link;
  };
  targets.push_back({"link to a file", planted_link("link", victim), "Is a symbolic link"});
  targets.push_back(
      {"dangling link", planted_link("dangling", dir / "made-through-link"), "Is a symbolic link"});
  const std::string fifo = dir / "fifo";
  EXPECT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  targets.push_back({"FIFO", fifo, "Is a FIFO"});
  const std::string directory = dir / "directory";
  EXPECT_EQ(mkdir(directory.c_str(), 0755), 0);
  targets.push_back({"directory", directory, "Is a directory"});
  // A device node of our own (the null device's numbers): a program that wrongly replaced or
  // wrote to it must not harm the machine's /dev/null. Only root may make one.
  const std::string device = dir / "device";
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    targets.push_back({"device", device, "Is a character device"});
  return targets;
}

std::string tree_snapshot(const std::string& root) {
  std::string out;
  describe(root, "", out);
  return out;
}
