// Sketches: plane, text height, geometry, update and status.
#include "dbio/src/UG/features/ug_sketches.h"

#include <cmath>
#include <string>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/drafting/ug_pmi_data.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/sketch.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/transforms/gco_transform.h"
#include "platform/nxopen/uf.h"

namespace {

bool feat_diags() { return write_options.feat_diags != 0; }

// Null stands alike for a missing slot, a negative slot id, another entity type and a sketch
// without a record, so callers need to test just the pointer before they read it.
const gco::sketch* sketch_of(gco_block* block, int sketch_id) {
  const gco_slot* s = gco_slot_at(block, sketch_id);
  if (!s || s->id < 0 || !s->header || s->header->type != GCO_SKETCH) return nullptr;
  return static_cast<const gco::sketch*>(s->record);
}

const char* status_name(int status) {
  switch (status) {
    case 1: return "Not evaluated";
    case 2: return "Under constrained";
    case 3: return "Well constrained";
    case 4: return "Over constrained";
    case 5: return "Inconsistently constrained";
    default: return "Unknown";
  }
}

// The text height of the sketch's first dimension: its first text's first sub-text; false
// when it has none.
bool dimension_text_height(gco_block* block, const gco::sketch& sk, double* height) {
  if (sk.no_of_dim2s < 1 || !sk.dim2_ids) return false;
  const gco_slot* d = gco_slot_at(block, sk.dim2_ids[0]);
  if (!d || d->id < 0 || !d->header || d->header->type != GCO_DIMENSION2 || !d->record) return false;
  const auto* dim = static_cast<const gco::dimension2*>(d->record);
  if (dim->ntext < 1 || !dim->text || !dim->text[0]) return false;
  const gco::Gco_char_block2* t = dim->text[0];
  if (t->nstxt < 1 || !t->stxt || !t->stxt[0]) return false;
  *height = t->stxt[0]->params.height;
  return true;
}

// A failed query gives an empty name. build_sketch_ug compares the names from before and after the
// add, so an object whose name cannot be read either time counts as not added.
std::string object_name(tag_t tag) {
  char name[NXK_TEXT_BUFSIZE] = "";
  if (const int s = UF_OBJ_ask_name(tag, name)) {
    report_uf_error("Failure to ask sketch geometry name", s);
    return "";
  }
  return name;
}

}  // namespace

// A result of 0 tells collect_sketch_geometry_ug that the NX object fits no gco type, which makes
// it write the entity again. Circles and conics both map to GCO_CONIC, so a conic written as
// either keeps its NX object.
int sketch_object_gco_type(int type, int subtype) {
  switch (type) {
    case UF_point_type: return GCO_POINT;
    case UF_line_type: return GCO_STRING;
    case UF_circle_type:
    case UF_conic_type: return GCO_CONIC;
    case UF_spline_type: return GCO_PCURVE;
    case UF_solid_type:
      return subtype == UF_solid_edge_subtype   ? GCO_EDGE
             : subtype == UF_solid_face_subtype ? GCO_FACE
                                                : GCO_BSOLID;
    default:
      progress_warn("WARNING : Unexpected object type %d sub_type %d - cannot process ", type,
                    subtype);
      return 0;
  }
}

double sketch_char_size(gco_block* block, int sketch_id) {
  // The box starts inverted, minimum above maximum, so that the first extents merged into it
  // replace both corners.
  double box[6] = {100000, 100000, 100000, -100000, -100000, -100000};
  extent_sketch(block, sketch_id, box);
  if (feat_diags()) {
    progress_debug("<FEAT> : Sketch min extents : %f, %f, %f", box[0], box[1], box[2]);
    progress_debug("<FEAT> : Sketch max extents : %f, %f, %f", box[3], box[4], box[5]);
  }
  double diagonal = 0;
  vec_distance(box, box + 3, &diagonal);
  // A flat sketch of 30 by 40 has a diagonal of 50 and so gets a size of 50 / 56, about 0.89.
  const double size = diagonal / 56;
  if (feat_diags())
    progress_debug("<FEAT> : Sketch diagonal length %f, implies char size %f", diagonal, size);
  return size;
}

int collect_sketch_geometry_ug(gco_block* block, int count, int sketch_id, std::vector<tag_t>* tags) {
  tags->clear();
  const gco::sketch* sk = sketch_of(block, sketch_id);
  if (!sk) return -1;
  // The ids are copied: writing an entity may grow the block and move the records.
  const std::vector<int> ids(sk->geom_ids, sk->geom_ids + (sk->geom_ids ? std::max(sk->no_of_geoms, 0) : 0));
  const gco_transform identity;
  for (int id : ids) {
    gco_slot* s = id < count ? gco_slot_at(block, id) : nullptr;
    if (!s || s->id < 0 || !s->header) {
      progress_warn("WARNING Sketch Geometry curve %d being ignored", id);
      continue;
    }
    // A positive second id is the tag of an NX object written earlier. It is reused only if NX can
    // still tell its type and that type matches the entity's; a failed query leaves gco_type at 0
    // and so leads to a rewrite.
    bool write = s->second_id <= 0;
    if (!write) {
      int type = 0, subtype = 0;
      const int st = UF_OBJ_ask_type_and_subtype(static_cast<tag_t>(s->second_id), &type, &subtype);
      if (st != 0 && feat_diags()) report_uf_error("Failure to ask type of sketch geometry object", st);
      const int gco_type = st == 0 ? sketch_object_gco_type(type, subtype) : 0;
      if (gco_type == 0 || gco_type != s->header->type) {
        write = true;
        if (feat_diags())
          progress_warn("WARNING Sketch Geometry curve %d UG tag %d being reprocessed", id, s->second_id);
      }
    }
    if (write) {
      // The old tag is cleared so that the test after the call sees only what this write produced.
      // With a stale tag left in place, a rewrite that stored nothing could pass for a good one.
      s->header->subordinate = 'n';
      s->second_id = -1;
      const int st = process_entity("", block, count, id, 1.0, &identity);
      s = gco_slot_at(block, id);  // the block may have grown
      s->header->subordinate = 'g';
      if (st != 0 || s->second_id <= 0) {
        progress_warn("WARNING Sketch Geometry curve %d being ignored", id);
        continue;
      }
    }
    tags->push_back(static_cast<tag_t>(s->second_id));
  }
  return 0;
}

int build_sketch_ug(gco_block* block, int count, int sketch_id) {
  const gco::sketch* sk = sketch_of(block, sketch_id);
  if (!sk || sketch_id >= count) {
    progress_error("ERROR : gco id %d is no sketch\n", sketch_id);
    return -1;
  }
  tag_t wcs = 0;
  int status = UF_CSYS_ask_wcs(&wcs);
  if (status != 0) report_uf_error("Failure to ask current CSYS", status);
  const bool wcs_saved = status == 0;
  std::string name;
  std::string tag_text;
  // Cleaning works in place on a C string, hence the writable copy with its own terminator. If the
  // attribute is missing or cleaning leaves nothing, the id makes the name: sketch 12 becomes
  // SKETCH_12.
  if (get_tag_attr(block, sketch_id, tag_text) == 0 && !tag_text.empty()) {
    std::vector<char> buf(tag_text.begin(), tag_text.end());
    buf.push_back('\0');
    clean_name_ug(buf.data());
    name = buf.data();
  }
  if (name.empty()) name = util_format("SKETCH_%d", sketch_id);
  tag_t sketch = 0;
  bool active = false;
  status = UF_SKET_initialize_sketch(name.c_str(), &sketch);
  if (status != 0) report_uf_error("Failure to initialise sketch", status);
  active = status == 0;
  if (status == 0) {
    // The plane's triples are rotated for NX, whose matrix lists the X, Y and Z axes in turn:
    // values 3 to 5 become X, 6 to 8 become Y, and 0 to 2 become Z, the sketch normal.
    const double matrix[9] = {sk->cpln[3], sk->cpln[4], sk->cpln[5], sk->cpln[6], sk->cpln[7],
                              sk->cpln[8], sk->cpln[0], sk->cpln[1], sk->cpln[2]};
    const tag_t objects[2] = {0, 0};
    const int reference[2] = {0, 0};
    status = UF_SKET_create_sketch(name.c_str(), 2, matrix, objects, reference, 0, &sketch);
    if (status != 0) report_uf_error("Failure to create sketch", status);
  }
  if (status == 0) {
    nx_sket_preferences prefs;
    const int ps = UF_SKET_ask_preferences(&prefs);
    // Preference calls have their own result codes and leave status alone, so a sketch whose text
    // height cannot be set is still filled and updated.
    if (ps != 0) {
      report_uf_error("Failure to ask sketch preferences", ps);
    } else {
      double height = 0;
      // Re-read: nothing has written entities since the sketch record was taken.
      if (!dimension_text_height(block, *sk, &height)) height = sketch_char_size(block, sketch_id);
      prefs.text_height = height;
      if (const int s = UF_SKET_set_preferences(&prefs))
        report_uf_error("Failure to set sketch preferences", s);
    }
    std::vector<tag_t> tags;
    // Do not read sk past this call, because writing geometry can move the records. Curves that
    // could not be written are just absent from tags, and the sketch is built from the rest.
    collect_sketch_geometry_ug(block, count, sketch_id, &tags);
    std::vector<std::string> before;
    // Names are taken before the add because a change of name is the sign that the sketch took the
    // object; the loop below counts only those whose name differs afterwards.
    for (tag_t t : tags) before.push_back(object_name(t));
    status = UF_SKET_add_objects(sketch, static_cast<int>(tags.size()), tags.data());
    if (status != 0) report_uf_error("Failure to add objects to sketch", status);
    int added = 0;
    for (size_t i = 0; i < tags.size(); ++i) {
      const std::string after = object_name(tags[i]);
      const int t = static_cast<int>(tags[i]);
      if (after != before[i]) {
        ++added;
        if (feat_diags())
          progress_debug("SKETCH : Geometry tag %d name %s added to sketch %s as %s ", t,
                         before[i].c_str(), name.c_str(), after.c_str());
      } else {
        progress_warn("WARNING : Geometry tag %d name %s not added to sketch %s ", t,
                      before[i].c_str(), name.c_str());
      }
    }
    progress_info("INFO : %d Geometry entities out of %d successfully added to sketch %s", added,
                  static_cast<int>(tags.size()), name.c_str());
    status = UF_SKET_update_sketch(sketch);
    if (status != 0) report_uf_error("Failure to update sketch", status);
  }
  if (status == 0) {
    int constraint_status = 0, needed = 0;
    status = UF_SKET_ask_sketch_status(sketch, &constraint_status, &needed);
    if (status != 0) {
      report_uf_error("Failure to ask sketch status", status);
    } else {
      progress_debug("SKETCH %s STATUS (1) : %s - %d constraints required", name.c_str(),
                     status_name(constraint_status), needed);
      // The slot is looked up afresh, as the geometry written above may have moved the block. The
      // tag is stored only after the status query has worked.
      gco_slot_at(block, sketch_id)->second_id = static_cast<int>(sketch);
      report_created_object(sketch_id, sketch, 0, "Sketch");
    }
  }
  if (active) {
    // Ended on every path once active: a sketch left active would refuse the next one.
    const int s = UF_SKET_terminate_sketch();
    if (s != 0) report_uf_error("Failure to terminate sketch", s);
    // The first failure is the one returned. A later failure to end the sketch or to reset the
    // coordinate system is reported but does not replace it.
    if (status == 0) status = s;
  }
  if (wcs_saved) {
    const int s = UF_CSYS_set_wcs(wcs);
    if (s != 0) report_uf_error("Failure to reset CSYS", s);
    if (status == 0) status = s;
  }
  return status;
}

int wr_sketch_ug(gco_block* block, int count, int sketch_id) {
  const gco_slot* s = gco_slot_at(block, sketch_id);
  // NX puts new objects on the work layer, so the layer has to be set before the build. A bad id
  // is let through here and reported by build_sketch_ug.
  if (s && s->header) set_work_layer_ug(s->header->layer);
  return build_sketch_ug(block, count, sketch_id);
}
