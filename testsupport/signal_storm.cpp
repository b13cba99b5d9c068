#include "testsupport/signal_storm.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "testsupport/silent_start.h"
#include "testsupport/test_support.h"

namespace testsupport {

namespace {

namespace fs = std::filesystem;

void reset_folder(const std::string& folder, const std::map<std::string, std::string>& files) {
  for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
  for (const auto& [name, text] : files) write_file(folder + "/" + name, text);
}

// What a run left that neither the earlier folder nor a whole run holds; empty when none.
std::string leftover(const std::map<std::string, std::string>& now, const std::map<std::string, std::string>& earlier,
                     const std::map<std::string, std::string>& whole, const signal_storm& storm) {
  for (const auto& [name, text] : now) {
    auto e = earlier.find(name), w = whole.find(name);
    const bool as_whole = w != whole.end() && (w->second == text || (storm.normalise && storm.normalise(w->second) == storm.normalise(text)));
    if ((e == earlier.end() || e->second != text) && !as_whole)
      return (e == earlier.end() && w == whole.end() ? "left " : "changed ") + name;
  }
  for (const auto& [name, text] : earlier)
    if (!now.count(name) && whole.count(name)) return "lost " + name;
  return "";
}

}  // namespace

std::map<std::string, std::string> run_outputs(const std::string& folder) {
  std::map<std::string, std::string> out = folder_snapshot(folder);
  for (auto it = out.begin(); it != out.end();)
    it = it->first.rfind("qvcprogress", 0) == 0 || it->first.rfind("qv_confirm", 0) == 0 ? out.erase(it) : std::next(it);
  return out;
}

signal_storm_result run_signal_storm(const signal_storm& storm) {
  signal_storm_result r;
  scratch_dir dir;
  const std::vector<std::string> env = scratch_environment(dir.path, storm.env);
  using clock = std::chrono::steady_clock;

  // A whole run: what it leaves and how long it takes.
  reset_folder(dir.path, storm.earlier);
  const auto t0 = clock::now();
  const pid_t first = start_silently_in(dir.path, storm.argv, env);
  int st = 0;
  if (first < 0 || waitpid(first, &st, 0) != first || !WIFEXITED(st)) {
    r.faults.push_back("the whole run did not end by itself");
    return r;
  }
  const long long span = std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - t0).count();
  r.whole_code = WEXITSTATUS(st);
  r.whole = run_outputs(dir.path);

  std::mt19937 random(storm.seed);
  const auto start = clock::now();
  for (int i = 0; i < storm.runs; ++i) {
    if (std::chrono::duration<double>(clock::now() - start).count() > storm.seconds) break;
    reset_folder(dir.path, storm.earlier);
    const int sig = i % 2 ? SIGTERM : SIGINT;
    const long long wait_us = static_cast<long long>(random() % static_cast<unsigned long long>(span + span / 5 + 1));
    const pid_t pid = start_silently_in(dir.path, storm.argv, env);
    if (pid < 0) {
      r.faults.push_back("no run started");
      break;
    }
    const struct timespec pause = {static_cast<time_t>(wait_us / 1000000), static_cast<long>(wait_us % 1000000) * 1000};
    nanosleep(&pause, nullptr);
    kill(pid, sig);
    waitpid(pid, &st, 0);
    ++r.runs;
    const std::string at = "run " + std::to_string(i) + " (signal " + std::to_string(sig) + " after " +
                           std::to_string(wait_us) + " us): ";
    if (WIFSIGNALED(st)) {
      if (WTERMSIG(st) != sig) r.faults.push_back(at + "ended by signal " + std::to_string(WTERMSIG(st)));
      else ++r.signalled;
    } else if (WEXITSTATUS(st) != r.whole_code && !storm.more_codes.count(WEXITSTATUS(st))) {
      r.faults.push_back(at + "exit code " + std::to_string(WEXITSTATUS(st)));
    }
    const std::string left = leftover(run_outputs(dir.path), storm.earlier, r.whole, storm);
    if (!left.empty()) r.faults.push_back(at + left);
  }
  return r;
}

}  // namespace testsupport
