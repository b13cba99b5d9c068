// Both NX text code parsers on arbitrary text: the flat converter on the input split at
// its NUL bytes, the GD&T parser on the whole input with its length. Neither reads past
// its input; both answer 0 and leave well-formed records.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/pmi_text_codes.h"
#include "gco/records/dimension2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) parts.emplace_back();
    else parts.back().push_back(static_cast<char>(data[i]));
  }
  std::vector<char*> texts;
  for (std::string& p : parts) texts.push_back(p.data());
  char* out = nullptr;
  if (convert_nx_text_codes(texts.data(), static_cast<int>(texts.size()), nullptr, 0, 0, &out) != 0 || !out)
    __builtin_trap();
  delete[] out;

  // The input in a buffer of its own size, so a read past the length is caught.
  std::vector<char> buf(data, data + size);
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  gco::stxt* s = create_dim2_text(0);
  s->params.height = s->params.width = 2.5;
  append_dim2_stxt(t, s);
  if (parse_gdt_text_codes(t, buf.data(), static_cast<int>(size), 1, 1, 0.0, 2.5, 2.5, 1.0, 1.0) != 0) __builtin_trap();
  if (t->nstxt < 1) __builtin_trap();
  for (int i = 0; i < t->nstxt; ++i)
    if (!t->stxt[i] || (t->stxt[i]->string && t->stxt[i]->string->nchars < 0)) __builtin_trap();
  free_dim2_texts(&t);
  return 0;
}
