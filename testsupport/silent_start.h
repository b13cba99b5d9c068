#pragma once
// Starting a program without waiting for it, for tests that stop or signal it on the way.

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// Starts `argv` (argv[0] a path) in `folder` with exactly `env`, its output thrown away. The
// child's pid, for the caller to wait for; -1 when it could not be forked.
pid_t start_silently_in(const std::string& folder, std::vector<std::string> argv, std::vector<std::string> env);

}  // namespace testsupport
