#pragma once
// The fuzz input as a part file of a fresh NX stand-in session, for the targets that run the
// stand-in's reads on every object of a part.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"

// Resets the session, writes the input to <a folder of this process>/in.prt and opens it.
// [out] part: the part when it opened. The open's status (0 opened).
inline int open_fuzz_part(const uint8_t* data, size_t size, tag_t* part) {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/nx_fuzz_part_XXXXXX";
    if (!mkdtemp(tmpl)) __builtin_trap();
    dir = tmpl;
  }
  nxk_reset();
  if (UF_initialize() != 0) __builtin_trap();
  const std::string in = dir + "/in.prt";
  std::ofstream(in, std::ios::binary | std::ios::trunc)
      << std::string(reinterpret_cast<const char*>(data), size);
  *part = 0;
  nx_load_status st;
  const int opened = UF_PART_open(in.c_str(), part, &st);
  UF_PART_free_load_status(&st);
  return opened;
}
