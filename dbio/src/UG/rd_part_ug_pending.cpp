// Stages of the NX read that are not in this build: each says so and fails.
#include "dbio/src/UG/RD_UG/ug_assembly_struct.h"
#include "dbio/src/UG/RD_UG/ug_assembly_tag.h"
#include "dbio/src/UG/RD_UG/ug_ref_set_transforms.h"
#include "dbio/src/UG/RD_UG/ug_solid_table.h"
#include "dbio/src/UG/RD_UG/ug_valid_refsets.h"
#include "framework/run_log.h"

namespace {
// Shared by the routines below: each logs its own name and hands back -1 without touching its
// arguments, so output pointers keep whatever the caller put there.
int not_built(const char* routine) {
  progress_error("ERROR: %s - not available in this build\n", routine);
  return -1;
}
}  // namespace

int build_solid_table_ug(tag_t, int*) { return not_built("build_solid_table_ug"); }
int collect_valid_refsets(tag_t) { return not_built("collect_valid_refsets"); }
int process_assembly_struct(tag_t, int*, gco_slot**, int*, const char*) {
  return not_built("process_assembly_struct");
}
// With no return value the -1 is dropped, so the log line is the only sign of the failure.
void print_part_struc() { not_built("print_part_struc"); }
int process_assembly_tag(const char*, tag_t, tag_t, int*, gco_slot**, int*, const char*, const char*, tag_t) {
  return not_built("process_assembly_tag");
}
int apply_ref_set_transforms(gco_block*) { return not_built("apply_ref_set_transforms"); }
