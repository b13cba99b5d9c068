// PMI attribute map file: loading, matching and the user attribute of a listed note on
// arbitrary file contents.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "fuzz/fuzz_temp_file.h"
#include "gco/attributes.h"
#include "gco/records/dimension2.h"
#include "jt/pmi/pmi_attr_map.h"
#include "jt/pmi/pmi_kind_writers.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The report forces the screen on: keep it off the fuzzer's output.
  static FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  const char* path = write_fuzz_temp_file("PMI_ATTR_MAP_FUZZ", "/tmp/pmi_attr_map_fuzz_XXXXXX", data, size);
  if (!path) return 0;
  reset_options();
  resetPMIAttrMap();
  run_status = run_status_rec();
  jt_options.pmi_attr_map_file = path;
  jt_options.pmi_attr_map_file_set = true;
  jt_options.pmi_attr_split = 1;
  jt_options.pmi_attr_width = 1 + (size ? data[0] % 16 : 0);
  loadPMIAttrMap();
  const int n = pmiAttrMapCount();
  if (n > kPMIAttrMapMaxEntries) __builtin_trap();
  for (int k = 0; k < n; ++k) {
    const pmi_attr_map_entry* e = pmiAttrMapEntry(k);
    if (!e || e->name.empty() || e->tag.find(';') != std::string::npos ||
        e->tag.size() + e->name.size() > kPMIAttrMapReadSize)
      __builtin_trap();
  }
  // A file without entries is always worth a warning.
  if (n == 0 && run_status.write_warning != 1) __builtin_trap();

  // The first entry's TAG on a note whose UTF-8 text is the file's first bytes.
  if (n > 0 && !pmiAttrMapEntry(0)->tag.empty()) {
    attribute tag;
    tag.code = 1001;
    tag.kind = 't';
    tag.count = 1;
    std::string text = pmiAttrMapEntry(0)->tag;
    attribute_value value;
    value.t = text.data();
    tag.values = &value;
    attributes list;
    list.count = 1;
    list.items = &tag;
    const int entry = findPMIAttrMapEntry(&list);
    list.items = nullptr;
    tag.values = nullptr;
    if (entry < 0 || entry >= n || pmiAttrMapEntry(entry)->tag != text) __builtin_trap();
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = 9;
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    gco::stxt* s = create_dim2_text(0);
    s->nline = 1 + (size > 1 ? data[1] % 4 : 0);
    std::string body(reinterpret_cast<const char*>(data), size < 200 ? size : 200);
    set_stxt_utf8(s, body.c_str());
    append_dim2_stxt(t, s);
    append_dim2_text(d, t);
    jtk_reset();
    JtkPart* part = JtkEntityFactory::createPart("p", 0);
    if (writeNoteAsUserAttributes(part, d, entry) != 0) __builtin_trap();
    free_dimension2(&d);
    jtk_reset();
  }
  resetPMIAttrMap();
  return 0;
}
