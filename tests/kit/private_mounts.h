// Mounts for one test in a mount namespace of their own, so that nothing outside sees them and
// none outlives the test: a holder process makes them there, keeps the namespace while the test
// runs and takes them down when the test ends, also when it ends by a crash (its input closes).
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

class PrivateMounts {
 public:
  // Runs the shell commands `setup` in a new mount namespace (the environment `env` set); when
  // they fail, nothing is mounted and refusal() says why. `cleanup` runs at the end.
  PrivateMounts(const std::string& setup, const std::string& cleanup,
                const std::map<std::string, std::string>& env);
  ~PrivateMounts();
  PrivateMounts(const PrivateMounts&) = delete;
  PrivateMounts& operator=(const PrivateMounts&) = delete;

  bool ready() const { return ready_; }
  const std::string& refusal() const { return refusal_; }

  // `argv` run inside the namespace.
  std::vector<std::string> inside(const std::vector<std::string>& argv) const;
  // An absolute path as seen inside the namespace, reached from this process.
  std::string seen(const std::string& path) const;

 private:
  pid_t pid_ = -1;
  int input_ = -1;  // closing it tells the holder to take the mounts down
  bool ready_ = false;
  std::string refusal_;
};
