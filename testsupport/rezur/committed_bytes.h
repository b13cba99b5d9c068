#pragma once
// Test-only: files committed beside the tests (the bundled sample part, the fuzz seeds) that
// must stay the bytes the fixture writer makes. Header-only.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace rezur_fixture {

// [in] path: a committed file; built: the bytes the fixture writer makes for it. With
// REZUR_WRITE_SAMPLE set in the environment the file is first rewritten from built.
// [out] file: its bytes. Returns 0, or -1 when it cannot be read (file left untouched).
inline int read_committed_bytes(const std::string& path, const std::vector<unsigned char>& built,
                                std::vector<unsigned char>* file) {
  if (std::getenv("REZUR_WRITE_SAMPLE")) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(built.data()), static_cast<std::streamsize>(built.size()));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  file->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return 0;
}

}  // namespace rezur_fixture
