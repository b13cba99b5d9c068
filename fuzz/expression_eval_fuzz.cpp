// Shape parameter expressions on arbitrary part-file text: one evaluation of the whole
// input, then one of each piece between '=' and ',' as the keyword parsers hand them over.
#include <cstddef>
#include <cstdint>
#include <string>

#include "brep/shapes/expression_eval.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int status = 0;
  evaluate_expression(text.c_str(), &status);
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '=' || text[i] == ',') {
      const std::string piece = text.substr(start, i - start);
      evaluate_expression(piece.c_str(), &status);
      start = i + 1;
    }
  }
  return 0;
}
