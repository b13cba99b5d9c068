/*
 * Moves dittos into the frame of the reference set they are used through. For each struct_part
 * record it first checks whether any ditto needs this, then brings up the part, and then looks up
 * each ditto's set and rewrites its transform. The part must be displayed before the lookup, which
 * searches the current part. Transforms are changed in place, so a second call would apply the
 * same frames again.
 */
#include "dbio/src/UG/RD_UG/assembly/ug_refset_transforms.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/assembly/ug_part_lists.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/assembly/ug_refset_lookup.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_parts.h"

namespace {

bool debugging() { return std::getenv("QVL_DEBUG") != nullptr; }

// The ditto record of gco id `id`, null for an id outside the block or another entity.
gco::ditto* ditto_at(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  // A record begins with its entity type as a 32-bit integer, so the type can be tested before the
  // cast to a ditto.
  if (!s || !s->record || *static_cast<const int32_t*>(s->record) != GCO_DITTO) return nullptr;
  return static_cast<gco::ditto*>(s->record);
}

// The reference set the ditto is used through: its INSTANCEREFSETNAME, else the record's.
// [out] from_attr: whether the attribute gave it.
std::string ditto_refset(gco_block* block, int id, const ug_struct_part& record, bool* from_attr) {
  *from_attr = false;
  int index = -1;
  if (find_attr_by_code(block, id, ATTR_CODE_INSTANCE_REFSET, &index) == 0) {
    int n = 8;
    std::vector<std::string> texts;
    if (get_attr_texts(block, id, index, &n, texts) == 0 && !texts.empty()) {
      *from_attr = true;
      // A text that is present but empty still counts as given: the ditto is then left unmoved
      // instead of falling back to the record's reference set.
      return texts[0];
    }
  }
  return record.refset_name;
}

// "Entire Part" is the whole part, no reference set object: nothing to look up.
bool names_a_set(const std::string& name) {
  return !name.empty() && name != "Empty" && name != "Entire Part";
}

// Entries 0 to 8 are the matrix, row by row, and 9 to 11 the translation; move_into_frame relies
// on the same layout.
void log_twelve(const double t[12]) {
  for (int r = 0; r < 4; ++r)
    progress_debug(" (%d) %f (%d) %f (%d) %f\n", 3 * r, t[3 * r], 3 * r + 1, t[3 * r + 1], 3 * r + 2,
                   t[3 * r + 2]);
}

void log_fail_text(int status) {
  char text[NXK_TEXT_BUFSIZE];
  progress_error("%s\n", uf_fail_text(status, text));
}

// The part of the record: loaded, else opened; made the displayed part. 0 when none, with
// [out] failure the status of the failed open (0 when none failed).
tag_t part_of(const ug_struct_part& record, int* failure) {
  const char* name = record.part_name.c_str();
  tag_t part = 0;
  *failure = 0;
  const int loaded = UF_PART_is_loaded(name);
  // Only the value 1 counts as loaded; every other answer goes through UF_PART_open.
  if (loaded == 1) {
    part = UF_PART_ask_part_tag(name);
  } else {
    progress_info("INFO : part '%s' is_loaded = %d\n", name, loaded);
    nx_load_status status;
    const int s = UF_PART_open(name, &part, &status);
    // The load status is freed before the result is tested, so the failure path releases it too.
    UF_PART_free_load_status(&status);
    if (s != 0) {
      report_uf_error("UF_PART_open", s);
      *failure = s;
      part = 0;
    }
  }
  if (part == 0) return 0;
  // The display is switched only when another part is shown, which spares a needless change for a
  // part that is already up.
  const tag_t shown = UF_PART_ask_display_part();
  if (shown != part) {
    progress_info("INFO : disp_part = %d, part_tag_ins = %d\n", static_cast<int>(shown),
                  static_cast<int>(part));
    report_uf_error("UF_PART_set_display_part A", UF_PART_set_display_part(part));
  }
  return part;
}

// Moves one ditto into the frame of reference set `set`. own, parent: the unit factors.
void move_into_frame(gco::ditto* d, tag_t set, const std::string& name,
                     const std::string& instance_set, double own, double parent, bool debug) {
  double o[3], r[9];
  const int s = UF_ASSEM_ask_orientation(set, o, r);
  if (s != 0) {
    // Values NX did not give would wipe the placement: the ditto stays as it was.
    progress_error("Error %d obtaining transform data for ref set\n", s);
    return;
  }
  if (debug) {
    progress_debug("Refset '%s'\n", name.c_str());
    progress_debug("Instance Refset '%s'\n", instance_set.c_str());
    progress_debug("Ref Origin = %f %f %f\n", o[0], o[1], o[2]);
    progress_debug("Ref tra = :\n");
    for (int k = 0; k < 3; ++k)
      progress_debug(" (%d) %f (%d) %f (%d) %f\n", 3 * k, r[3 * k], 3 * k + 1, r[3 * k + 1], 3 * k + 2,
                     r[3 * k + 2]);
  }
  bool identity = true;
  // Each of the nine entries may differ from the unit matrix by up to 1e-6.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      identity = identity && std::fabs(r[3 * i + j] - (i == j ? 1.0 : 0.0)) <= 1e-6;
  const double l = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
  if (debug) {
    if (identity) progress_debug("Refset rotation is NULL\n");
    progress_debug("Refset translation magnitude is %f\n", l);
  }
  // A frame neither turned nor shifted leaves the ditto exactly as it was, without rounding noise.
  // With a parent factor of 25.4 the limit for the origin is 0.000254, with 1.0 it is 0.00001.
  if (identity && l <= 1e-5 * parent) return;
  if (debug) {
    progress_debug("tra (before transforming) = :\n");
    log_twelve(d->transform);
  }
  // The product is built in a separate array because each new entry needs three entries of the old
  // matrix.
  double m[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      // The index 3 * k + i reads r by columns, which gives the transpose. If r has the rows
      // (0,1,0), (-1,0,0), (0,0,1) and the ditto's matrix is the unit matrix, m gets the rows
      // (0,-1,0), (1,0,0), (0,0,1).
      for (int k = 0; k < 3; ++k) sum += r[3 * k + i] * d->transform[3 * k + j];
      m[3 * i + j] = sum;
    }
  // The origin is in the part's units, the ditto's translation in the run's.
  const double to_run = own / ug_read_state.unit_factor;
  for (int j = 0; j < 3; ++j) {
    // The origin goes through the new matrix m, not the old one still held in the ditto. With the
    // m of the rotation above, an origin of (2,0,0) and a unit ratio of 1, v is (0,-2,0), so the
    // translation grows by 2 in its second coordinate.
    const double v = (o[0] * m[j] + o[1] * m[3 + j] + o[2] * m[6 + j]) * to_run;
    d->transform[9 + j] -= v;
  }
  for (int k = 0; k < 9; ++k) d->transform[k] = m[k];
  if (debug) {
    progress_debug("tra (after transforming) = :\n");
    log_twelve(d->transform);
  }
}

}  // namespace

int apply_ref_set_transforms(gco_block* block) {
  const bool debug = debugging();
  if (debug) {
    progress_debug("POST PROCESSING dittos for reference set transforms \n");
    print_part_processing_summary_rd();
  }
  const bool struct_read = read_options.struct_read != 0;
  // Part tags from the earlier read do not survive this, which is why part_of finds each part by
  // its file name.
  if (struct_read) UF_PART_close_all();
  nx_assem_options options;
  // The current options are read first so that setting them back changes only the two members
  // assigned below.
  int s = UF_ASSEM_ask_assem_options(&options);
  if (s != 0) {
    log_fail_text(s);
    progress_error("Error in asking Assembly Options - %d\n", s);
  }
  options.load_wave_parents = 0;  // the ninth and tenth members
  options.emphasize = 0;
  s = UF_ASSEM_set_assem_options(&options);
  if (s != 0) {
    log_fail_text(s);
    progress_error("Error in setting Assembly Options - %d\n", s);
  }

  for (const ug_struct_part& record : ug_read_state.struct_part) {
    // Scanning the dittos first avoids opening a part, which can be slow, when none of its dittos
    // names a reference set.
    bool work = false;
    for (int id : record.ditto_ids) {
      bool from_attr = false;
      work = work || (ditto_at(block, id) && names_a_set(ditto_refset(block, id, record, &from_attr)));
    }
    if (!work) continue;
    int failure = 0;
    const tag_t part = part_of(record, &failure);
    if (part == 0) {
      report_uf_error("Opening part", failure);
      progress_error("ERROR : Opening part %s\n", record.part_name.c_str());
      continue;
    }
    if (debug) {
      progress_debug("INFO : Units of part %d = %d\n", static_cast<int>(part), record.units);
      progress_debug("INFO : Partname (%s) has tag (%d) and ref_set (%s) \n", record.part_name.c_str(),
                     static_cast<int>(part), record.refset_name.c_str());
    }
    const double own = record.units == 1 ? 1.0 : 25.4;
    // A negative parent_units falls back to the run's own factor; otherwise 1 gives 1.0 and any
    // other value 25.4, as for the part itself.
    const double parent = record.parent_units < 0 ? ug_read_state.unit_factor
                                                  : (record.parent_units == 1 ? 1.0 : 25.4);
    for (int id : record.ditto_ids) {
      gco::ditto* d = ditto_at(block, id);
      if (!d) continue;
      bool from_attr = false;
      // The name is determined per ditto, because the attribute can give two dittos of one record
      // different reference sets.
      const std::string name = ditto_refset(block, id, record, &from_attr);
      if (from_attr && debug)
        progress_debug("Ditto %d Detail %d (%d) Part Name %s Ref Set %s instance ref set %s\n", id,
                       d->detail_id, record.gco_detail_id, record.part_name.c_str(),
                       record.refset_name.c_str(), name.c_str());
      if (!names_a_set(name)) continue;
      const tag_t set = find_reference_set_by_name(name.c_str());
      if (set == 0) continue;
      move_into_frame(d, set, name, from_attr ? name : "", own, parent, debug);
    }
    // Closed only after the last ditto of the record, since the set tags belong to the open part.
    // In other reads the part stays loaded.
    if (struct_read) report_uf_error("UF_PART_close", UF_PART_close(part, 0, 1));
  }
  return 0;
}
