// Every tool runs from an argument vector on paths inside one private directory under /tmp, and
// that directory is removed on every path out of cmd_convert.
#include "archive/convert.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/locate_run.h"
#include "archive/stop_signals.h"

namespace zolvowrap {

namespace {

std::string lowered(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The output's base name without its ".zolvo".
std::string zolvo_stem(const std::string& out) {
  std::string name = base_name(out);
  return name.substr(0, name.size() - 6);
}

bool is_tar_gz(const std::string& lower) {
  return ends_with(lower, ".tar.gz") || ends_with(lower, ".tgz");
}

// A single compressed file: ".gz" that is not a compressed tar.
bool is_single_gz(const std::string& lower) { return ends_with(lower, ".gz") && !is_tar_gz(lower); }

// The input's base name without its ".gz": the name of the one file it holds.
std::string gz_stem(const std::string& in) {
  std::string name = base_name(in);
  return name.substr(0, name.size() - 3);
}

bool dots_only(const std::string& name) { return name.find_first_not_of('.') == std::string::npos; }

// The formats the other direction can write, by the output's lowered name.
bool is_supported_output(const std::string& lower) {
  return is_tar_gz(lower) || ends_with(lower, ".tar") || ends_with(lower, ".zip") ||
         ends_with(lower, ".gz");
}

bool is_real_directory(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names in a directory, sorted, each as "./name" so that none can pass for an option.
std::vector<std::string> top_level_names(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back("./" + name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The regular files of a tree and the count of entries that are neither files nor directories.
std::vector<std::string> regular_files(const std::string& root, int& others) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  others = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    fs::file_status st = it->symlink_status(ec);
    if (fs::is_regular_file(st))
      files.push_back(it->path().string());
    else if (!fs::is_directory(st))
      others++;
  }
  return files;
}

int unpack_into_stage(const std::string& in, const std::string& lower, const std::string& stage) {
  if (is_tar_gz(lower)) return run_argv({"tar", "-xzf", in, "-C", stage});
  if (ends_with(lower, ".tar")) return run_argv({"tar", "-xf", in, "-C", stage});
  if (ends_with(lower, ".zip")) {
    return run_argv({"unzip", "-q", "-o", as_operand(in), "-d", stage});
  }
  std::string target = stage + "/" + gz_stem(in);
  return run_argv({"sh", "-c", "gzip -dc -- \"$1\" > \"$2\"", "sh", in, target});
}

// Packs the tree at `root` into `built` in the format the output's lowered name asks for.
int pack_tree(const std::string& root, const std::string& lower_out, const std::string& out,
              const std::string& built, const std::string& in) {
  std::vector<std::string> names = top_level_names(root);
  if (ends_with(lower_out, ".tar") || is_tar_gz(lower_out)) {
    // -T /dev/null lets an empty tree become an empty archive instead of an error.
    std::vector<std::string> argv = {
        "tar", is_tar_gz(lower_out) ? "-czf" : "-cf", built, "-C", root, "-T", "/dev/null", "--"};
    argv.insert(argv.end(), names.begin(), names.end());
    return run_argv(argv);
  }
  if (ends_with(lower_out, ".zip")) {
    if (names.empty()) {
      std::fprintf(stderr, "zolvo-wrap: %s holds nothing to put in %s\n", in.c_str(), out.c_str());
      return 2;
    }
    std::vector<std::string> argv = {"zip", "-q", "-r", "-y", built};
    argv.insert(argv.end(), names.begin(), names.end());
    return run_argv_in(root, argv);
  }
  int others = 0;
  std::vector<std::string> files = regular_files(root, others);
  if (files.size() != 1 || others != 0) {
    std::fprintf(stderr,
                 "zolvo-wrap: %s must hold exactly one regular file to become %s "
                 "(it holds %zu files and %d other entries)\n",
                 in.c_str(), out.c_str(), files.size(), others);
    return 2;
  }
  return run_argv({"sh", "-c", "gzip -c -- \"$1\" > \"$2\"", "sh", files[0], built});
}

int to_zolvo(const std::string& zolvo, const std::string& in, const std::string& out,
             const std::string& tmp, const std::string& stage) {
  std::string lower_in = lowered(in);
  if (!is_tar_gz(lower_in) && !ends_with(lower_in, ".tar") && !ends_with(lower_in, ".zip") &&
      !ends_with(lower_in, ".gz")) {
    std::fprintf(
        stderr, "zolvo-wrap: unsupported convert input %s (.tar/.tar.gz/.tgz/.zip/.gz -> .zolvo)\n",
        in.c_str());
    return 2;
  }
  int rc = unpack_into_stage(in, lower_in, stage);
  if (rc != 0) return rc;
  // The archive names its top directory after the output; that name goes into a directory of its
  // own, so it can neither meet "stage" nor lead out of the private directory.
  std::string holder = tmp + "/packed";
  std::string packed = holder + "/" + zolvo_stem(out);
  mkdir(holder.c_str(), 0700);
  rc = run_argv({"mv", "-T", "--", stage, packed});
  if (rc != 0) return rc;
  return run_argv({zolvo, "-c", "-6", "-e", "4", "-y", packed, as_operand(out)});
}

// The other direction adds one directory named after the output around the tree, so a tree
// that is a single directory is unwrapped again: tar -> zolvo -> tar gives back the same tree.
int from_zolvo(const std::string& zolvo, const std::string& in, const std::string& out,
               const std::string& tmp, const std::string& stage) {
  int rc = run_argv({zolvo, "-d", "-y", as_operand(in), stage});
  if (rc != 0) return rc;
  std::string root = stage;
  std::vector<std::string> names = top_level_names(stage);
  if (names.size() == 1 && is_real_directory(stage + "/" + names[0])) {
    root = stage + "/" + names[0].substr(2);
  }
  std::string built = tmp + "/converted.part";  // a bare name would make zip append ".zip"
  rc = pack_tree(root, lowered(out), out, built, in);
  if (rc != 0) return rc;
  // -T: an existing directory named like the output is an error, not a place to move into.
  return run_argv({"mv", "-f", "-T", "--", built, out});
}

}  // namespace

int cmd_convert(const std::string& in, const std::string& out) {
  struct stat st;
  if (stat(in.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "zolvo-wrap: convert input %s is not a file\n", in.c_str());
    return 2;
  }
  bool in_zolvo = ends_with(lowered(in), ".zolvo");
  bool out_zolvo = ends_with(lowered(out), ".zolvo");
  if (in_zolvo == out_zolvo) {
    std::fprintf(stderr, "zolvo-wrap: convert needs exactly one .zolvo side (got %s -> %s)\n",
                 in.c_str(), out.c_str());
    return 2;
  }
  // A name of dots alone cannot name the tree inside the archive, nor the file unpacked from a
  // .gz: it would be the staging directory itself or its parent.
  if (out_zolvo && dots_only(zolvo_stem(out))) {
    std::fprintf(stderr, "zolvo-wrap: convert output %s needs a name before .zolvo\n", out.c_str());
    return 2;
  }
  if (out_zolvo && is_single_gz(lowered(in)) && dots_only(gz_stem(in))) {
    std::fprintf(stderr, "zolvo-wrap: convert input %s needs a name before .gz\n", in.c_str());
    return 2;
  }
  if (!may_write_output(out)) return 2;
  if (in_zolvo && !is_supported_output(lowered(out))) {
    std::fprintf(
        stderr,
        "zolvo-wrap: unsupported convert output %s (.zolvo -> .tar/.tar.gz/.tgz/.zip/.gz)\n",
        out.c_str());
    return 2;
  }
  std::string zolvo;
  if (need_zolvo(zolvo) != 0) return 2;

  catch_stop_signals();
  char tmpl[] = "/tmp/zolvo-convert-XXXXXX";
  if (!mkdtemp(tmpl)) {
    std::perror("mkdtemp");
    restore_stop_signals(ignore_stop_signals());
    return 2;
  }
  std::string tmp = tmpl;
  std::string stage = tmp + "/stage";
  mkdir(stage.c_str(), 0700);
  int rc = in_zolvo ? from_zolvo(zolvo, in, out, tmp, stage) : to_zolvo(zolvo, in, out, tmp, stage);
  int signal = ignore_stop_signals();
  rm_rf(tmp);
  restore_stop_signals(signal);
  if (rc == 0) std::printf("converted %s -> %s\n", in.c_str(), out.c_str());
  return rc;
}

}  // namespace zolvowrap
