// Feeds mutated GCO files (either form) to kestrow's road: the file read as kestrow reads it,
// the entity report, then the Parasolid part writer into a scratch folder, as one
// translation of kestrow with one of a few keyword sets (chosen by the input's own bytes,
// so a run is the same for the same input). Any crash, overrun, leak or undefined
// behaviour is a finding, and so is an id that the reader kept as data and the write leg
// used without checking it; a failed read or write is not. Run with -timeout.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "fuzz_temp_file.h"
#include "programs/kestrow/kestrow.h"

namespace {

// Larger files add nothing but time per input.
constexpr size_t kMaxInput = 24 * 1024;

std::string g_dir;
std::string g_out;

// The keyword sets: kestrow's defaults as the NX writer starts it, the wire and face-by-face
// writers, the preparation passes of the B-rep road, the fixed open-solid writer and
// assemblies.
const std::vector<std::vector<const char*>> kKeywordSets = {
    {},
    {"create_wire", "split_brep"},
    {"brep_prep", "ps_fix_small", "validate_solid", "fix_pdegen", "vertex_check", "pssimp"},
    {"ps_fix_osol", "ps_assy", "create_wire", "heal"},
};

void remove_outputs() {
  for (const char* suffix : {".xmt_txt", "-01.xmt_txt", "-02.xmt_txt"})
    ::unlink((g_out + suffix).c_str());
}

}  // namespace

// Undefined behaviour is a finding here too: the first report ends the run.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const char* v : {"QV_DONT_FREE_BLOCK", "QVC_PS_MAX_SIZE", "QVC_PS_JOURNAL", "QVC_PS_ROLL_SIZE",
                        "QV_PROGRESS", "DEBUG_FIX_SOLID", "QV_DEBUG_FIX_SOLID", "QVL_DEBUG"})
    unsetenv(v);
  install_layer_services();
  init_translator_identity();
  g_dir = "/tmp/gco_to_ps_fuzz_" + std::to_string(static_cast<long long>(getpid()));
  g_out = g_dir + "/out";
  ::mkdir(g_dir.c_str(), 0755);
  std::atexit([] {
    remove_outputs();
    ::rmdir(g_dir.c_str());
  });
  return 0;
}

// Half of the mutations of a text form file replace one of its numbers by a value that is a
// likely bad id (past the block, negative, at a 16- or 32-bit edge), since the ids inside
// records are what the write leg follows; the rest are libFuzzer's own.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned seed) {
  static const char kText[] = "QVC GCO ";
  std::minstd_rand rng(seed);
  if (size < sizeof kText - 1 || std::memcmp(data, kText, sizeof kText - 1) != 0 || rng() % 2)
    return LLVMFuzzerMutate(data, size, max_size);
  // The integers of the file: whole fields of digits, with their sign (reals left alone).
  auto digit = [&](size_t i) { return data[i] >= '0' && data[i] <= '9'; };
  auto edge = [&](size_t i) { return i >= size || data[i] == ',' || data[i] == '\n'; };
  std::vector<std::pair<size_t, size_t>> numbers;
  for (size_t i = sizeof kText - 1; i < size;) {
    if (!digit(i)) {
      ++i;
      continue;
    }
    const size_t b = data[i - 1] == '-' ? i - 1 : i;
    while (i < size && digit(i)) ++i;
    if (edge(b - 1) && edge(i)) numbers.push_back({b, i});
  }
  if (numbers.empty()) return LLVMFuzzerMutate(data, size, max_size);
  const auto [b, e] = numbers[rng() % numbers.size()];
  // The entity count stands in the first line: ids at and past it name no slot.
  const std::string head(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64));
  long long count = 0;
  std::sscanf(head.c_str() + sizeof kText - 1, ",%*d,%lld", &count);
  count = std::clamp(count, 0LL, 1LL << 24);
  const long long values[] = {-1, 0, 1, count - 1, count, count + 1, 5 * count, 32767, 32768,
                              65535, 100000, 2147483647LL, -2147483647LL - 1};
  const std::string v = std::to_string(values[rng() % (sizeof values / sizeof values[0])]);
  if (size - (e - b) + v.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
  std::string out(reinterpret_cast<const char*>(data), b);
  out += v;
  out.append(reinterpret_cast<const char*>(data) + e, size - e);
  std::memcpy(data, out.data(), out.size());
  return out.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const char* in = write_fuzz_temp_file("GCO_TO_PS_FUZZ_INPUT", "/tmp/gco_to_ps_fuzz_XXXXXX", data, size);
  if (!in) return 0;

  unsigned sum = 0;
  for (size_t i = 0; i < size; ++i) sum += data[i];
  std::vector<const char*> argv = {"kestrow371", in, g_out.c_str()};
  for (const char* k : kKeywordSets[sum % kKeywordSets.size()]) argv.push_back(k);
  argv.push_back(nullptr);

  reset_run_state();
  reset_masks();
  std::string mask_file;
  if (parse_kestrow_options(static_cast<int>(argv.size()) - 1, const_cast<char**>(argv.data()), mask_file) != 0)
    std::abort();
  // The keyword defaults turn the screen copy back on; the run log goes nowhere.
  progress_log.screenprint = 0;
  if (!progress_log.file) progress_log.file = std::fopen("/dev/null", "w");
  remove_outputs();
  kestrow::translate_gco_file(in, g_out.c_str(), "28.1.001");
  remove_outputs();
  return 0;
}
