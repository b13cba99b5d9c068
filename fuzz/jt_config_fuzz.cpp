// strake's configuration file and its keyword scan on arbitrary file contents.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/jt_config.h"
#include "framework/keyword_strake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kJtConfigMaxBytes) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words = {"strake", "in.gco", "out"};
  parse_jt_config_text(text, "tess.config", words);
  std::string mask;
  reset_options_strake();
  parse_options_strake(words, mask);
  return 0;
}
