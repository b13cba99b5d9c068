// Feeds arbitrary bytes to the assembly database layer as a `_db` file: the open (header,
// directory, free-space map, id table), a scan of every record set, and for each record
// the link, placement, attribute and reference-information look-ups that the assembly
// reader makes. Any crash, overrun, undefined behaviour or a walk that does not end (a
// timeout) is a finding; a refused file is not.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbio/src/rezur/assembly/assembly_db.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.screenprint = 0;
  if (!std::freopen("/dev/null", "w", stdout)) return 0;  // the layer's load messages
  g_path = "/tmp/assembly_db_fuzz_" + std::to_string(static_cast<long long>(getpid())) + "_db";
  std::atexit([] { ::unlink(g_path.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(g_path.c_str(), "wb");
  if (!f) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  reset_run_state();
  if (open_assembly_db(g_path.c_str()) != 0) return 0;
  begin_db_read();
  unsigned char rec[760];
  for (int set = 0; set < 45; ++set) {
    int id = -1, tag = 0;
    // The reader stops a scan after 100000 records; a fuzz input needs far fewer.
    for (int n = 0; n < 300 && next_db_record(set, 748, rec, &id, &tag) == 0; ++n) {
      std::string text;
      db_string_text(rec + 4, 164, 100, text);
      int value = 0, kind = 0;
      find_db_attribute(db_word(rec, 176), "#mat_mpart", "#mat_mpartname", &value, &kind);
      find_db_attribute(db_word(rec, 4), "#mat_orientation", "#mat_translation", &value, &kind);
      if (set == DB_SET_COMPONENT_INSTANCE || set == DB_SET_REF_INSTANCE) {
        db_link link;
        if (read_instance_link(db_word(rec, set == 2 ? 176 : 172), &link) == 0) {
          gco_transform t;
          read_instance_placement(link.placement_id, &t);
        }
        std::string name, assembly;
        read_ref_assembly_info(db_word(rec, 184), name, assembly);
        unsigned char comp[188];
        read_db_record(db_word(rec, 200), 188, comp, &tag);
      }
    }
  }
  close_assembly_db();
  return 0;
}
