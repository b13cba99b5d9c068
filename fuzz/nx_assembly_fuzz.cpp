// The NX stand-in's part file reader on assemblies: the input is up to eight part texts, the
// k-th written as p<k>.prt (each text after a line "=== p<k>.prt"), so instances can place
// each other, themselves or long chains. Opening p0.prt either refuses it (990006 with its
// reason, nothing left loaded) or gives a part whose occurrence tree is finite and within
// the stand-in's bounds.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"

namespace {

// Counts the part occurrences below `occ`, depth first; false past the bounds.
bool walk(tag_t occ, int depth, long* count) {
  if (depth > NXK_MAX_ASSEMBLY_DEPTH) return false;
  tag_t* kids = nullptr;
  const int n = UF_ASSEM_ask_part_occ_children(occ, &kids);
  bool ok = n >= 0;
  for (int i = 0; ok && i < n; ++i) ok = ++*count <= NXK_MAX_OCCURRENCES && walk(kids[i], depth + 1, count);
  UF_free(kids);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool in_dir = [] {
    char tmpl[] = "/tmp/nx_assembly_fuzz_XXXXXX";
    return mkdtemp(tmpl) && chdir(tmpl) == 0;
  }();
  if (!in_dir) __builtin_trap();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts(1);
  size_t at = 0;
  while (at <= text.size()) {
    const size_t nl = text.find('\n', at);
    const std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at + 1);
    if (line.rfind("=== p", 0) == 0) {
      if (parts.size() == 8) break;
      parts.emplace_back();
    } else {
      parts.back() += line;
    }
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  for (size_t k = 0; k < 8; ++k) {
    const std::string name = "p" + std::to_string(k) + ".prt";
    if (k < parts.size())
      std::ofstream(name, std::ios::binary | std::ios::trunc) << parts[k];
    else
      unlink(name.c_str());
  }
  nxk_reset();
  if (UF_initialize() != 0) __builtin_trap();
  tag_t part = 0;
  nx_load_status st;
  const int s = UF_PART_open("p0.prt", &part, &st);
  if (s != 0) {
    char why[NXK_TEXT_BUFSIZE];
    if (s != NXK_ERR_BAD_PART_FILE || part != 0 || UF_get_fail_message(s, why) != 0 ||
        std::strncmp(why, "Part file is not valid - ", 25) != 0)
      __builtin_trap();
    for (size_t k = 0; k < parts.size(); ++k)
      if (UF_PART_is_loaded(("p" + std::to_string(k) + ".prt").c_str())) __builtin_trap();
  } else {
    long count = 0;
    const tag_t root = UF_ASSEM_ask_root_part_occ(part);
    if (root && !walk(root, 0, &count)) __builtin_trap();
    UF_PART_free_load_status(&st);
  }
  nxk_reset();
  return 0;
}
