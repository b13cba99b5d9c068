// Tabular notes of a part text stroked cell by cell through a vehicle note of its own: every
// table gives 0 with a dimension2 in its slot or -1 with none, and the vehicle keeps its
// matrix.

#include <cstdint>
#include <string>

#include "dbio/src/UG/RD_UG/drafting/tabular_note_stroke.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "fuzz/nx_fuzz_part.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  progress_log.debug = 0;
  tag_t part = 0;
  if (open_fuzz_part(data, size, &part) == 0 && UF_PART_set_display_part(part) == 0) {
    reset_ug_read_state();
    std::string row = "V";
    char* rows[] = {row.data()};
    const double at[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t vehicle = 0, own = 0;
    if (UF_DRF_create_note(1, rows, at, 0, &vehicle) == 0 && UF_CSYS_create_matrix(m, &own) == 0 &&
        UF_CSYS_edit_matrix_of_object(vehicle, own) == 0) {
      default_text_tag = vehicle;
      int guard = 0;
      for (tag_t t = 0; !UF_OBJ_cycle_objs_in_part(part, UF_tabular_note_type, &t) && t && guard < 64; ++guard) {
        gco_slot slots[2];
        // The slot's header is the caller's; with it the record is freed below.
        slots[1].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
        int index = 1;
        const int r = RD_tabular_note_stroke_UG(t, 0, slots, &index);
        if (index != 1 || (r == 0) != (slots[1].record != nullptr) || (r != 0 && r != -1)) __builtin_trap();
        tag_t now = 0;
        if (UF_CSYS_ask_matrix_of_object(vehicle, &now) != 0 || now != own) __builtin_trap();
        delete_gco_entity(slots, 1);
      }
    }
    reset_ug_read_state();
  }
  nxk_reset();
  return 0;
}
