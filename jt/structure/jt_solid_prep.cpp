/*
 * Rewrites the solids of a block in place, ahead of the JT tree. Both passes walk the slots by
 * index while appending new solids to the same block, and take a solid out by setting its slot id
 * to -1, which later tests for live slots skip. In the fix-up a solid first loses its bad faces,
 * is then copied to a scratch block and validated, and on failure its one-face replacements are
 * cut from that copy and appended. The replacements reach the tree writer through the detail's
 * member list and the split-solid lists. Problems are reported and counted, and the pass goes on
 * with the next solid.
 */
#include "jt/structure/jt_solid_prep.h"

#include <cmath>
#include <vector>

#include "brep/check/topology_edit.h"
#include "brep/check/validate_faces.h"
#include "brep/check/vertex_refit.h"
#include "brep/faces/face_boundary.h"
#include "brep/facet/face_extraction.h"
#include "brep/shapes/fsol_brep.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block_copy.h"
#include "gco/brep_ops.h"
#include "gco/colour.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "jt/structure/jt_materials.h"
#include "jt/structure/jt_run_values.h"

namespace {

constexpr int32_t kMpartnameCode = 21001;
constexpr int32_t kTagCode = 1001;

// Stricter than a test for a live id, because the callers go on to read the record.
bool live(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->id >= 0 && s->header && s->record;
}

bool solid_type(int t) { return t == GCO_BSOLID || t == GCO_OSOLID; }

// A live B-rep or open solid with its own record.
gco::bsolid* solid_at(gco_block* block, int id) {
  // The header tells B-rep from open solids, but both must carry a GCO_BSOLID record, which is why
  // one cast serves the two types.
  if (!live(block, id) || !solid_type(block->slots[id].header->type)) return nullptr;
  if (gco_record_rec_type(block, id) != GCO_BSOLID) return nullptr;
  return static_cast<gco::bsolid*>(block->slots[id].record);
}

// The ids are copied out so that extract_solid_faces can loop over them while it appends to the
// block that holds the solid.
std::vector<int> face_ids(const gco::bsolid* s) {
  std::vector<int> ids;
  const int n = bsolid_face_count(s);
  for (int k = 0; k < n; ++k) ids.push_back(s->faceid[k]);
  return ids;
}

// A unit factor of 25.4 gives 0.001 / 25.4, about 0.00004; a factor of 0 or 0.005 gives plain
// 0.001, which keeps a tiny divisor from blowing the tolerance up.
double unit_tol() {
  const double uf = run_options.units_factor;
  return std::fabs(uf) > 0.01 ? 0.001 / uf : 0.001;
}

// Sets a flag rather than a number, so repeated calls leave it at 1; the tally is kept apart in
// *failures.
void count_error() { run_status.write_status = 1; }

// The messages of the fix-up come in two forms: without and with the solid's name.
struct named {
  // A reference, so the string has to outlive this object; the users declare both side by side in
  // the same scope.
  const std::string& name;
  // The plain format takes one %d, the other a %d followed by a %s, in that order.
  void warn(const char* plain, const char* with, int id) const {
    if (name.empty())
      progress_warn(plain, id);
    else
      progress_warn(with, id, name.c_str());
  }
  void error(const char* plain, const char* with, int id) const {
    if (name.empty())
      progress_error(plain, id);
    else
      progress_error(with, id, name.c_str());
  }
};

// Step 3 of the fix-up: faces whose boundary cannot be built leave the solid. true when the
// solid keeps a corrupt face.
bool omit_invalid_faces(gco_block* block, int solid_id, const named& msg) {
  // k moves on only past a face that stays. With faces {11, 12, 13} and 12 deleted at k = 1, face
  // 13 slides to index 1 and is tested next; raising k there would skip it.
  bool corrupt = false;
  int k = 0;
  for (;;) {
    // Looked up again on each pass, since a deletion changes the face list and its count. If the
    // solid can no longer be read, the loop ends with the result so far.
    gco::bsolid* s = solid_at(block, solid_id);
    if (!s || k >= bsolid_face_count(s)) break;
    const int face = s->faceid[k];
    // An id of 0 or below names no face slot, so it is passed over without counting as corrupt.
    if (face <= 0) {
      ++k;
      continue;
    }
    bool invalid = false;
    gco_slot* fs = gco_slot_at(block, face);
    // A dead face is not handed to the boundary generator, but it still goes through the deletion
    // below so that the solid stops listing it.
    if (!fs || fs->id < 0) {
      progress_error("Skipping Corrupt Face [%d]\n", face);
      count_error();
      invalid = true;
    } else if (generate_face_edge_data_unit(block, face) != 0) {
      invalid = true;
    }
    if (!invalid) {
      ++k;
      continue;
    }
    if (delete_face_from_solid(block, face) == 0) {
      // The next face now stands at k.
      msg.warn("Invalid Face omitted - GCO ID [%d]\n", "Invalid Face omitted - GCO ID [%d] [%s] \n", face);
    } else {
      // The face is still in the list, so k has to move past it or the loop would meet it forever.
      msg.warn("Unable to Omit invalid Face - GCO ID [%d]\n", "Unable to Omit invalid Face - GCO ID [%d] [%s] \n",
               face);
      corrupt = true;
      ++k;
    }
    count_error();
  }
  return corrupt;
}

// The first live solid of the copy with more than one shell or face; [out] any_solid.
int multi_face_solid(gco_block* copy, bool* any_solid) {
  *any_solid = false;
  // any_solid lets the caller tell a copy that holds only one-face solids from one that holds no
  // solid, as both return -1.
  for (int i = 0; i < copy->count; ++i) {
    gco::bsolid* s = solid_at(copy, i);
    if (!s) continue;
    *any_solid = true;
    if (s->nshells > 1 || (s->nshells == 1 && s->nfaces && s->nfaces[0] > 1)) return i;
  }
  return -1;
}

}  // namespace

// solid_id serves as a number to look up in member lists, so it works although fix_solids_for_jt
// has already set that slot's id to -1. The steps up to the append work on copy, so a failure
// there leaves the block's slots as they were.
int replace_solid_by_face_solids(gco_block* block, int solid_id, gco_block* copy, int* failures) {
  const std::string name = get_solid_detail_name(block, solid_id);
  const named msg{name};
  bool any = false;
  const int found = multi_face_solid(copy, &any);
  if (found < 0) {
    if (any) {
      if (msg.name.empty())
        progress_warn("Face processing failure - single face omitted\n");
      else
        progress_warn("Face processing failure - single face omitted from [%s]\n", msg.name.c_str());
    } else {
      msg.warn("Failed to extract faces of solid [%d] \n", "Failed to extract faces of solid [%d] [%s] \n", solid_id);
    }
    ++*failures;
    count_error();
    return -1;
  }
  if (extract_solid_faces(copy, found) != 0) {
    msg.warn("Failed to extract solid [%d]\n", "Failed to extract solid [%d] [%s]\n", solid_id);
    ++*failures;
    count_error();
    return -1;
  }
  // The solid that gave up its faces is retired in the copy, so the loop below handles just the
  // solids that remain live.
  copy->slots[found].id = -1;
  for (int i = 0; i < copy->count; ++i) {
    gco::bsolid* s = solid_at(copy, i);
    if (s && bsolid_face_count(s) > 0) generate_face_edge_data(copy, s->faceid[0], unit_tol(), 1);
  }
  // Marks where the appended slots begin: with 120 slots before and 123 after, slots 120 to 122
  // are searched for solids.
  const int before = block->count;
  if (copy_gco_block(copy, block) != 0) {
    msg.error("Failed to copy fixed solid [%d] \n", "Failed to copy fixed solid [%d] [%s] \n", solid_id);
    ++*failures;
    count_error();
    return -1;
  }
  std::vector<int> sheets;
  for (int i = before; i < block->count; ++i)
    if (block->slots[i].header && solid_type(block->slots[i].header->type)) sheets.push_back(i);
  // The split lists let the tree writer put the pieces of one solid back into a shared region; at
  // collapse mode 2 and above they are not filled here.
  const bool collapse = jt_options.collapse_mode >= 2;
  if (!collapse) store_split_solid_faces(solid_id, static_cast<int>(sheets.size()), sheets.data());
  progress_info("...valid faces of solid will be created as separate tsurfs\n");
  for (int d = 0; d < block->count; ++d) {
    if (!live(block, d) || block->slots[d].header->type != GCO_DETAIL) continue;
    // detail_lists_entity answers 0 for found, so a nonzero result means this detail does not hold
    // the solid.
    if (detail_lists_entity(block, d, solid_id) != 0) continue;
    if (!collapse) store_split_solid_in_detail(solid_id);
    auto* det = static_cast<gco::detail*>(block->slots[d].record);
    // Members {5, 40, 7} with solid 40 replaced by 120 and 121 become {5, 7, 120, 121}.
    std::vector<int32_t> members;
    for (int k = 0; k < det->num_ents; ++k)
      if (det->ent_ids[k] != solid_id) members.push_back(det->ent_ids[k]);
    for (int id : sheets) {
      members.push_back(id);
      // The mark keeps the sheet out of the root-level list of build_jt_product, so it is written
      // through its detail.
      block->slots[id].header->subordinate = 'g';
    }
    // The new record is made before the old one is freed, so a failed creation leaves the detail
    // with its old member list.
    gco::detail* rebuilt = create_detail(2700, static_cast<int>(members.size()), members.data());
    if (rebuilt) {
      free_detail(&det);
      block->slots[d].record = rebuilt;
    } else {
      progress_error("Failed to list the faces of solid [%d] in detail [%d]\n", solid_id, d);
      count_error();
    }
    break;
  }
  return 0;
}

// rgb is written only after both the lookup and the conversion succeed; on a 0 result the caller's
// values stand.
int get_fsol_rgb(gco_block* block, int fsol_id, double rgb[3]) {
  int32_t system = 0, number = 0;
  if (get_colour_attr(block, fsol_id, &system, &number) != 0) return 0;
  double r = 0, g = 0, b = 0;
  if (convert_colour(system, number, &r, &g, &b) == -1) return 0;
  rgb[0] = r;
  rgb[1] = g;
  rgb[2] = b;
  return 1;
}

int convert_fsols_to_brep(gco_block* block, int slot_limit, int start_slot) {
  if (start_slot < 0) {
    progress_debug("Converting FSOL -> BREP ...\n");
    start_slot = -1;
  }
  // start_slot is exclusive: 9 begins at slot 10, and -1 at slot 0. The loop appends to the block
  // it walks, so a slot_limit equal to the count at the start keeps it off the new slots.
  for (int i = start_slot + 1; i < slot_limit && i < block->count; ++i) {
    gco_slot* s = &block->slots[i];
    if (!s->header || s->id < 0 || s->header->type != GCO_FSOL || gco_record_rec_type(block, i) != GCO_FSOL) continue;
    double rgb[3] = {0, 0, 0};
    const int coloured = get_fsol_rgb(block, i, rgb);
    gco_block brep;
    // Leaves before the slot is retired, so a solid that cannot be built stays live.
    if (build_brep_from_fsol(s, &brep) != 0) continue;
    const int before = block->count;
    const bool appended = copy_gco_block(&brep, block) == 0;
    release_scratch_block(&brep);
    if (appended) {
      const int detail = find_detail_of_entity(block, i);
      for (int j = before; j < block->count; ++j) {
        // The append can bring slots of other types; only the B-rep solids among them join the
        // detail and take the colour.
        if (!block->slots[j].header || block->slots[j].header->type != GCO_BSOLID) continue;
        if (detail >= 0 && add_detail_member(block, detail, j) == 0) block->slots[j].header->subordinate = 'g';
        if (coloured) add_rgb_colour_attr(block, j, rgb[0], rgb[1], rgb[2]);
      }
    }
    block->slots[i].id = -1;
    progress_debug("FSOL [%d] REMOVED he-id = -1\n", i);
  }
  return 0;
}

std::string get_solid_detail_name(gco_block* block, int solid_id) {
  if (solid_id < 0) return "";
  // Keeps overwriting, so the last listing detail gives the name, whereas the replacement above
  // edits the first one. An empty MPARTNAME text falls through to the TAG.
  int last = -1;
  for (int d = 0; d < block->count; ++d)
    if (live(block, d) && block->slots[d].header->type == GCO_DETAIL && detail_lists_entity(block, d, solid_id) == 0)
      last = d;
  if (last < 0) return "";
  std::string text;
  if (get_text_attribute(block, last, kMpartnameCode, text) == 0 && !text.empty()) return text;
  if (get_text_attribute(block, last, kTagCode, text) == 0) return text;
  return "";
}

int detail_lists_entity(gco_block* block, int detail_id, int gco_id) {
  gco::detail* d = gco_record_of<gco::detail>(block, detail_id, GCO_DETAIL);
  if (!d || !d->ent_ids) return -1;
  for (int k = 0; k < d->num_ents; ++k)
    if (d->ent_ids[k] == gco_id) return 0;
  return -1;
}

int try_extract_face(gco_block* block, int face_id, int* solid_id) {
  const int before = block->count;
  const int r = extract_face_as_solid(block, face_id, 1, block, solid_id);
  if (r == 0) return 0;
  // The block is both source and target of the extraction, so a partial result sits at its end.
  // The slots are cleared while the count still covers them, then the count is put back.
  for (int i = before; i < block->count; ++i) delete_gco_entity(block->slots, i);
  block->count = before;
  return r;
}

int refit_face_vertices(gco_block* block, int face_id) {
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return -1;
  const int uses = face_edge_use_count(f);
  const double tol = unit_tol();
  for (int k = 0; k < uses; ++k) {
    const int e = f->edgeptr[k];
    if (e <= 0) continue;
    gco::edge* edge = gco_record_of<gco::edge>(block, e, GCO_EDGE);
    if (!edge) continue;
    // A use that runs against its edge starts at the edge's second vertex, so the sign of the
    // direction picks the end.
    const int v = f->direction[k] >= 0 ? edge->vertid[0] : edge->vertid[1];
    refit_vertex_edges(block, v, tol);
    // A refit may give the face's slot a fresh block: read it again.
    f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
    if (!f) break;
  }
  return 0;
}

int extract_solid_faces(gco_block* block, int solid_id) {
  gco::bsolid* s = solid_at(block, solid_id);
  if (!s) return -1;
  for (int face : face_ids(s)) {
    const int before = block->count;
    int made = -1;
    if (try_extract_face(block, face, &made) != 0) {
      progress_error("Error in extract - cannot extract face id %d of solid\n", face);
      for (int i = before; i < block->count; ++i) delete_gco_entity(block->slots, i);
      block->count = before;
      return -1;
    }
    // The refit needs a solid whose first shell has exactly one face; any other result is left as
    // extracted.
    gco::bsolid* one = gco_record_by_rec_type<gco::bsolid>(block, made, GCO_BSOLID);
    if (one && block->slots[made].header && one->nshells >= 1 && one->nfaces && one->nfaces[0] == 1)
      refit_face_vertices(block, one->faceid[0]);
  }
  return 0;
}

int fix_solids_for_jt(gco_block* block, int* failures) {
  if (!jt_options.fixup || jt_options.source_system != 0) {
    progress_info("User has selected to omit the fixup phase\n");
    return 1;
  }
  int dummy = 0;
  if (!failures) failures = &dummy;
  progress_info("Start of Fix\n");
  int end = block->count;
  for (int i = 0; i < end; ++i) {
    if (!solid_at(block, i)) continue;
    const std::string name = get_solid_detail_name(block, i);
    const named msg{name};
    if (omit_invalid_faces(block, i, msg)) {
      ++*failures;
      block->slots[i].id = -1;
      msg.warn("solid [%d] has corrupt Face\n", "solid [%d] [%s] has corrupt Face\n", i);
      continue;
    }
    gco_block copy;
    // The copy is taken after the bad faces have left and before validation, since a replacement
    // is cut from it. When copying fails the solid stays live and goes on unvalidated.
    if (copy_brep_block(block, i, &copy) != 0) {
      msg.error("Failed to copy solid [%d] \n", "Failed to copy solid [%d] [%s] \n", i);
      count_error();
      ++*failures;
      continue;
    }
    // Read before this solid can be replaced, so its own one-face solids are not yet inside the
    // limit. They enter the pass if a later solid reaches this line.
    end = block->count;
    if (validate_solid_faces_block(block, i) != 0) {
      // Counted here and once more inside replace_solid_by_face_solids if that fails too, so such
      // a solid adds 2.
      ++*failures;
      block->slots[i].id = -1;
      msg.warn("solid [%d] is not acceptably defined\n", "solid [%d] [%s] is not acceptably defined\n", i);
      replace_solid_by_face_solids(block, i, &copy, failures);
    }
    release_scratch_block(&copy);
  }
  progress_info("End of Fix\n");
  return 0;
}
