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

namespace testsupport {

// Runs `argv` in `folder` with exactly `env` and "progress_file /dev/fd/3" after its
// arguments, its files unable to grow past `limit` bytes (as `ulimit -f` makes them) with
// SIGXFSZ at its default, as a shell leaves it. The run log goes to a pipe, which the limit
// does not reach. [out] log: its lines. The wait status; -1 when it could not be run.
int run_with_file_size_limit(const std::string& folder, std::vector<std::string> argv, std::vector<std::string> env,
                             long limit, std::vector<std::string>* log);

}  // namespace testsupport
