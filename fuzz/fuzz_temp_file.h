// One temp file per fuzz run, named to the reader through an environment variable, that
// takes each input's bytes in turn.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Writes data[0, size) over the run's temp file and returns its path.
// [in] env_name: variable set to the path when the file is made (first call only);
// [in] path_template: mkstemp pattern ending in "XXXXXX" (first call only);
// [in] data, size: the bytes. Returns nullptr when the file cannot be made or opened;
// the file is removed at exit.
inline const char* write_fuzz_temp_file(const char* env_name, const char* path_template, const uint8_t* data,
                                        size_t size) {
  static std::string path;
  static const bool ready = [&] {
    std::string name = path_template;
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    close(fd);
    path = name;
    setenv(env_name, path.c_str(), 1);
    std::atexit([] { std::remove(path.c_str()); });
    return true;
  }();
  if (!ready) return nullptr;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return nullptr;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  return path.c_str();
}
