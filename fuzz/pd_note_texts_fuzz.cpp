// The product definition text writers on arbitrary attributes: the first byte picks the
// type, then value groups split at line feeds and strings at tabs. Every writer answers 0
// and leaves a well-formed text block; a surface finish block holds seven positions of at
// most 49 characters; the symbol parser and the ANSI conversion stay within their input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/pd_note_texts.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/standin.h"

namespace {

void check(const gco::dimension2* d) {
  for (int i = 0; i < d->ntext; ++i) {
    const gco::Gco_char_block2* t = d->text[i];
    if (!t || t->nstxt < 0 || (t->nstxt > 0 && !t->stxt)) __builtin_trap();
    for (int j = 0; j < t->nstxt; ++j)
      if (!t->stxt[j] || !t->stxt[j]->string || t->stxt[j]->string->nchars < 0) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  // The stand-in logs every call it answers; a fresh session keeps that log to one input's.
  nxk_reset();
  const int type = data[0] % 20;
  std::vector<std::vector<std::string>> groups(1, std::vector<std::string>(1));
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == '\n') groups.emplace_back(1);
    else if (data[i] == '\t') groups.back().emplace_back();
    else groups.back().back().push_back(static_cast<char>(data[i]));
  }
  std::vector<std::vector<char*>> ptrs(groups.size());
  std::vector<nx_pd_text> texts(groups.size());
  std::string title = "T";
  for (size_t g = 0; g < groups.size(); ++g) {
    for (std::string& s : groups[g]) ptrs[g].push_back(s.data());
    texts[g].title = title.data();
    texts[g].num_strings = static_cast<int>(ptrs[g].size());
    texts[g].strings = ptrs[g].data();
  }
  nx_pd_value value;
  value.type = data[0] % 6;
  value.title = groups[0][0].data();
  value.string = groups.back().back().data();
  nx_pd_attribute a;
  a.num_value_datas = static_cast<int>(texts.size());
  a.value_datas = texts.data();
  a.num_values = 1;
  a.values = &value;

  gco::dimension2* d = create_dimension2(0);
  std::string notice;
  if (add_product_def_text_to_dim2(d, &a, type, &notice) != 0) __builtin_trap();
  if (add_pd_attribute_values_to_dim2(d, &a) != 0) __builtin_trap();
  if (add_jis_surface_finish_text_to_dim2(d, &a) != 0 || add_ansi_surface_finish_text_to_dim2(d, &a) != 0 ||
      add_surface_finish_text_to_dim2(d, &a) != 0)
    __builtin_trap();
  check(d);
  for (int i = d->ntext - 3; i < d->ntext; ++i) {
    if (i < 0 || d->text[i]->nstxt != 7) __builtin_trap();
    for (int j = 0; j < 7; ++j)
      if (d->text[i]->stxt[j]->string->nchars > 49) __builtin_trap();
  }
  free_dimension2(&d);

  for (const std::vector<std::string>& g : groups)
    for (const std::string& s : g) {
      int standard = -1;
      const int code = parse_surface_finish_symbol(s.c_str(), &standard);
      if (code < -1 || code > 33 || standard < -1 || standard > 4) __builtin_trap();
      const std::string plain = convert_ansi_surfin_string(s.c_str());
      if (!plain.empty() && (plain.back() != 'X' || plain.size() > s.size() + 1)) __builtin_trap();
    }
  return 0;
}
