/*
 * Runs a program once undisturbed, records its exit code, outputs and duration, then starts it
 * again and again and signals each start at a random moment within about that duration. Before
 * each run the folder is reset to the same earlier files, and after it the folder is compared by
 * name and text with those files and with the recorded whole run. Runs go in rounds of parallel
 * lanes, and a round is reaped and judged in full before the next one reuses its folders.
 * Deviations collect as text lines in the result, which a separate function shortens for a test's
 * message.
 */
#include "testsupport/signal_storm.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "testsupport/silent_start.h"
#include "testsupport/test_support.h"

namespace testsupport {

namespace {

namespace fs = std::filesystem;

void reset_folder(const std::string& folder, const std::map<std::string, std::string>& files) {
  for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
  for (const auto& [name, text] : files) {
    // Names may hold subfolders, and write_file does not create them, so the parent path has to
    // exist first.
    fs::create_directories(fs::path(folder + "/" + name).parent_path());
    write_file(folder + "/" + name, text);
  }
}

bool same_as_whole(const std::string& text, const std::string& whole, const signal_storm& storm) {
  if (text == whole) return true;
  const std::string a = storm.normalise ? storm.normalise(text) : text;
  const std::string b = storm.normalise ? storm.normalise(whole) : whole;
  // Bytes are compared position by position, so texts of different length cannot match whatever
  // time_bytes allows. With time_bytes 4, four differing bytes still pass and the fifth ends the
  // loop and fails.
  if (a.size() != b.size()) return false;
  int differ = 0;
  for (size_t i = 0; i < a.size() && differ <= storm.time_bytes; ++i) differ += a[i] != b[i];
  return differ <= storm.time_bytes;
}

// The run's outputs with its folder's path taken out of their texts, so that runs in
// different folders compare.
std::map<std::string, std::string> outputs_apart_from(const std::string& folder) {
  std::map<std::string, std::string> out = run_outputs(folder);
  // The search resumes at the "@" just written rather than after the old path, because the text
  // has become shorter there.
  for (auto& [name, text] : out)
    for (size_t at = 0; (at = text.find(folder, at)) != std::string::npos;) text.replace(at, folder.size(), "@");
  return out;
}

// What a run left that neither the earlier folder nor a whole run holds; empty when none.
std::string leftover(const std::map<std::string, std::string>& now, const std::map<std::string, std::string>& earlier,
                     const std::map<std::string, std::string>& whole, const signal_storm& storm) {
  // A file passes if it is byte for byte the earlier one or matches the whole run's within the
  // tolerance. A name known to neither side is "left"; a known name with some other text, such as
  // a half-written output, is "changed".
  for (const auto& [name, text] : now) {
    auto e = earlier.find(name), w = whole.find(name);
    const bool as_whole = w != whole.end() && same_as_whole(text, w->second, storm);
    if ((e == earlier.end() || e->second != text) && !as_whole)
      return (e == earlier.end() && w == whole.end() ? "left " : "changed ") + name + " (" +
             std::to_string(text.size()) + " bytes)";
  }
  // A missing earlier file counts as lost only if a whole run keeps it, since a whole run may
  // itself delete an input.
  for (const auto& [name, text] : earlier)
    if (!now.count(name) && whole.count(name)) return "lost " + name;
  return "";
}

}  // namespace

std::map<std::string, std::string> run_outputs(const std::string& folder) {
  std::map<std::string, std::string> out = folder_snapshot(folder);
  // Finding the prefix at position 0 means "starts with". Keys are relative paths, so only names
  // at the top of the folder are dropped; "sub/qvcprogress1" stays.
  for (auto it = out.begin(); it != out.end();)
    it = it->first.rfind("qvcprogress", 0) == 0 || it->first.rfind("qv_confirm", 0) == 0 ? out.erase(it) : std::next(it);
  return out;
}

std::string storm_faults(const signal_storm_result& r) {
  if (r.faults.empty()) return "";
  std::string text = std::to_string(r.faults.size()) + " of " + std::to_string(r.runs) + " runs:\n";
  for (size_t i = 0; i < r.faults.size() && i < 10; ++i) text += r.faults[i].substr(0, 300) + "\n";
  return text;
}

std::string without_times(const std::string& text) {
  std::string t = text;
  const long long now = static_cast<long long>(std::time(nullptr));
  auto near = [now](long long v) { return v > now - 3600 && v < now + 3600; };
  // Tests the ten characters at each offset, so a time is found inside longer text too. Only
  // values less than an hour from now are zeroed, which leaves other ten-digit numbers comparable.
  for (size_t i = 0; i + 10 <= t.size(); ++i) {
    long long v = 0;
    size_t k = 0;
    for (; k < 10 && t[i + k] >= '0' && t[i + k] <= '9'; ++k) v = v * 10 + (t[i + k] - '0');
    if (k == 10 && near(v)) t.replace(i, 10, 10, '0');
  }
  for (size_t i = 0; i + 4 <= t.size(); ++i) {
    // The step through unsigned char keeps bytes of 0x80 and above from turning negative and
    // spoiling the combined word.
    const auto b = [&](size_t k) { return static_cast<long long>(static_cast<unsigned char>(t[i + k])); };
    if (near(b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3))) t.replace(i, 4, 4, '\0');
  }
  return t;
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
  // Without a whole run that exited by itself there is no reference to judge by, so the storm ends
  // with this one fault and no runs counted.
  if (first < 0 || waitpid(first, &st, 0) != first || !WIFEXITED(st)) {
    r.faults.push_back("the whole run did not end by itself");
    return r;
  }
  const long long span = std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - t0).count();
  r.whole_code = WEXITSTATUS(st);
  r.whole = outputs_apart_from(dir.path);
  if (!storm.confirm_file.empty()) r.whole_confirm = read_lines(dir.path + "/" + storm.confirm_file);

  // One stopped run: how it ended, what its folder holds, its confirm line.
  auto judge = [&](const std::string& folder, int status, int sig, const std::string& at) {
    // Death by the signal that was sent is accepted; death by another one, such as SIGSEGV, is a
    // fault. A run that exits must give the whole run's code or one in more_codes.
    if (WIFSIGNALED(status)) {
      if (WTERMSIG(status) != sig) r.faults.push_back(at + "ended by signal " + std::to_string(WTERMSIG(status)));
    } else if (WEXITSTATUS(status) != r.whole_code && !storm.more_codes.count(WEXITSTATUS(status))) {
      r.faults.push_back(at + "exit code " + std::to_string(WEXITSTATUS(status)));
    }
    const std::map<std::string, std::string> now = outputs_apart_from(folder);
    const std::string left = leftover(now, storm.earlier, r.whole, storm);
    if (!left.empty()) r.faults.push_back(at + left);
    // Leftover files are already a fault, and with them the output is neither earlier nor whole,
    // so no confirm line could be expected.
    if (storm.confirm_file.empty() || !left.empty()) return;
    const std::vector<std::string> lines = read_lines(folder + "/" + storm.confirm_file);
    // Every file as a whole run leaves it, and not all as they were before.
    const bool whole_output = leftover(now, {}, r.whole, storm).empty() && now.size() == r.whole.size() &&
                              !leftover(now, storm.earlier, {}, storm).empty();
    // If a whole run changes nothing in the folder, the output counts as earlier, not whole, and
    // the interrupted line is what is expected.
    std::vector<std::string> want = whole_output ? r.whole_confirm : std::vector<std::string>{};
    // A run the signal ended itself (before its handler was in place) writes no line.
    if (!whole_output && !storm.interrupted_line.empty() && !WIFSIGNALED(status)) want = {storm.interrupted_line};
    if (lines != want) {
      std::string got;
      for (const std::string& l : lines) got += " \"" + l + "\"";
      r.faults.push_back(at + (whole_output ? "whole output, " : "earlier output, ") + "confirm lines:" + got);
    }
  };

  // Runs side by side, each in a folder of its own, each signalled at its own moment.
  const int lanes = storm.lanes > 1 ? storm.lanes : 1;
  std::vector<std::unique_ptr<scratch_dir>> folders;
  for (int k = 0; k < lanes; ++k) folders.push_back(std::make_unique<scratch_dir>());
  struct lane_run {
    pid_t pid;
    int sig;
    long long wait_us;
    int index;
    const scratch_dir* folder;
  };
  std::mt19937 random(storm.seed);
  const auto start = clock::now();
  for (int i = 0; i < storm.runs; i += lanes) {
    // The time is checked between rounds only, so a round already begun is finished. With 10 runs
    // and 4 lanes the rounds hold 4, 4 and 2 runs.
    if (std::chrono::duration<double>(clock::now() - start).count() > storm.seconds) break;
    std::vector<lane_run> round;
    for (int k = 0; k < lanes && i + k < storm.runs; ++k) {
      const scratch_dir& folder = *folders[static_cast<size_t>(k)];
      reset_folder(folder.path, storm.earlier);
      const int index = i + k;
      // The range reaches a fifth past the whole run's time so that some signals come after the
      // work is done: a span of 1000000 us gives waits of 0 to 1200000. The added 1 keeps the
      // divisor above zero.
      const long long wait_us = static_cast<long long>(random() % static_cast<unsigned long long>(span + span / 5 + 1));
      round.push_back({-1, index % 2 ? SIGTERM : SIGINT, wait_us, index, &folder});
    }
    const auto round_start = clock::now();
    for (lane_run& l : round) l.pid = start_silently_in(l.folder->path, storm.argv, scratch_environment(l.folder->path, storm.env));
    std::vector<lane_run*> by_moment;
    for (lane_run& l : round) by_moment.push_back(&l);
    // One thread sends all signals, so they are sorted by moment; in lane order a long wait would
    // delay the shorter ones behind it.
    std::sort(by_moment.begin(), by_moment.end(), [](const lane_run* a, const lane_run* b) { return a->wait_us < b->wait_us; });
    for (lane_run* l : by_moment) {
      std::this_thread::sleep_until(round_start + std::chrono::microseconds(l->wait_us));
      // A pid of -1 from a failed start must not reach kill, which would then signal every process
      // it may. A child that has already ended is still unreaped here, so its pid cannot belong to
      // another process.
      if (l->pid > 0) kill(l->pid, l->sig);
    }
    // Reaping starts only after the last signal of the round, which is what keeps those pids
    // reserved.
    for (lane_run& l : round) {
      if (l.pid < 0) {
        r.faults.push_back("no run started");
        continue;
      }
      waitpid(l.pid, &st, 0);
      ++r.runs;
      judge(l.folder->path, st, l.sig, "run " + std::to_string(l.index) + " (signal " + std::to_string(l.sig) + " after " +
                                    std::to_string(l.wait_us) + " us): ");
    }
  }
  return r;
}

}  // namespace testsupport
