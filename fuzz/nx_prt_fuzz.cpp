// The NX stand-in's part file reader on arbitrary input: a text it refuses answers 990006
// with a fault and no records, and opens as no part; a text it takes opens, saves to a text
// that it reads again, and that text opens and saves to the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"

namespace {

std::string g_dir;

std::string read(const std::string& file) {
  std::ifstream f(file, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Opens `text` as a part and saves it under `out`; false when the open refused it.
bool open_and_save(const std::string& text, const std::string& out, std::string* saved) {
  const std::string in = g_dir + "/in.prt";
  std::ofstream(in, std::ios::binary | std::ios::trunc) << text;
  std::remove(out.c_str());
  tag_t part = 0;
  nx_load_status st;
  const int s = UF_PART_open(in.c_str(), &part, &st);
  if (s) {
    if (s != NXK_ERR_BAD_PART_FILE || part != 0 || !st.failed || UF_PART_ask_display_part() != 0)
      __builtin_trap();
    return false;
  }
  if (UF_PART_save_as(out.c_str()) != 0) __builtin_trap();
  if (UF_PART_close_all() != 0) __builtin_trap();
  *saved = read(out);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) {
    char tmpl[] = "/tmp/nx_prt_fuzz_XXXXXX";
    if (!mkdtemp(tmpl)) __builtin_trap();
    g_dir = tmpl;
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  nxk_reset();
  if (UF_initialize() != 0) __builtin_trap();
  std::vector<nxk_prt_record> records;
  std::string fault;
  const int s = nxk_read_part_text(text, &records, &fault);
  if (s != 0 && (s != NXK_ERR_BAD_PART_FILE || !records.empty() || fault.empty())) __builtin_trap();
  std::string first, second;
  const bool opened = open_and_save(text, g_dir + "/a.prt", &first);
  if (opened != (s == 0)) __builtin_trap();
  if (opened) {
    if (nxk_read_part_text(first, &records, &fault) != 0) __builtin_trap();
    if (!open_and_save(first, g_dir + "/b.prt", &second) || second != first) __builtin_trap();
  }
  nxk_reset();
  return 0;
}
