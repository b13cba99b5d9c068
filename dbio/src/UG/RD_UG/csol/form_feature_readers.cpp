// Bosses, instance sets, pads, pockets, slots and chamfers.
#include "dbio/src/UG/RD_UG/csol/form_feature_readers.h"

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/boolean_history.h"
#include "dbio/src/UG/RD_UG/csol/feature_reader_frame.h"
#include "dbio/src/UG/RD_UG/csol/feature_refs.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"
#include "dbio/src/UG/RD_UG/features/datum_planes.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/face_id_range.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "geometry/blocks/block_transform.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"

namespace {

// One dimension: the text NX gave (null when none) and its value.
struct dim {
  // Owned by the dim and freed by its destructor, so the early returns of the readers release it.
  // A dim must not be copied once text is set, or both copies would free the same string.
  char* text = nullptr;
  double value = 0.0;
  ~dim() { UF_free(text); }
  // Must run after NX has filled text; until then value is 0. A dimension the feature does not
  // have keeps a null text and evaluates to 0.
  void eval() { value = text ? evaluate_parameter_expression(text) : 0.0; }
  std::string stored() const { return text_or_zero(text); }
  // Cuts towards zero and does not round: 3.7 gives 3 and 2.9999 gives 2.
  int count() const { return static_cast<int>(std::trunc(value)); }
};

// Prints nothing for a null text, so a reader can trace each dimension it knows and only those the
// feature has appear.
void trace_dim(const char* format, const dim& d) {
  if (feature_trace_on() && d.text) progress_debug(format, d.text, d.value);
}

// `next` is the slot about to be used: with a capacity of 100, 99 still has room and 100 has not.
// The error is printed here, so callers just refuse the feature.
bool no_room(int next, int capacity) {
  if (next < capacity) return false;
  progress_error("<FEAT> - ERROR - no slot left for the primitive (%d slots)\n", capacity);
  return true;
}

// A failed query is reported and gives an empty string, which the readers then refuse as an
// unrecognised type.
std::string feature_type(tag_t tag) {
  char* type = nullptr;
  report_uf_error("Failure to ask feature type", UF_MODL_ask_feat_type(tag, &type));
  const std::string t = type ? type : "";
  UF_free(type);
  return t;
}

const double kZero[3] = {0, 0, 0};

// Vectors not given stay zero.
gco::feature_info* placed_info(const std::vector<int>& faces, const std::vector<int>& flags, const double* location,
                               const double* dir_x, const double* dir_y) {
  // Readers whose feature has no second direction pass null. faces and flags must have the same
  // length, since one count, taken from faces, goes with both.
  if (!dir_y) dir_y = kZero;
  const std::vector<int32_t> f(faces.begin(), faces.end()), g(flags.begin(), flags.end());
  return create_feature_info(2600, 0, 0, nullptr, static_cast<int>(f.size()), f.data(), g.data(), location, dir_x,
                             dir_y, 0, nullptr, 0, nullptr);
}

// The placement face (pass 0) and, for passes 1 and 2, the through faces of feat[index],
// the feature suppressed meanwhile; a placement that is no face falls back to the feature's
// DATUM_PLANE parent. Found entries only, flag 1 each.
struct face_search {
  // ids and flags run in parallel. errors is raised when neither a face nor a datum plane gives
  // the placement; a through face that is not found does not raise it.
  std::vector<int> ids, flags;
  int errors = 0;
};

void search_parent_faces(int layer, int index, feat_struc* feat, int count, int passes, gco_slot* slots,
                         int* next_gco_id, int capacity, face_search* out) {
  read_suppression sup;
  feature_refs refs;
  // The suppression done here is undone by restore_after_read below. There is no return in
  // between, and none should be added without restoring first.
  suppress_and_ask_refs(feat, index, true, &sup, &refs);
  if (feature_trace_on()) progress_debug("<FEAT> - num_ref_parents = %d\n", static_cast<int>(refs.tags.size()));
  const std::vector<const char*> names = refs.name_ptrs();
  int n_found = 0;
  for (int k = 0; k < passes; ++k) {
    int id = -1, found = 0;
    if (!refs.tags.empty())
      read_ref_face_of_kind(slots, next_gco_id, capacity, static_cast<int>(refs.tags.size()), names.data(),
                            refs.tags.data(), k == 0 ? PARENT_PLANAR_FACE : PARENT_TRIM_FACE, k == 0 ? 1 : k,
                            &n_found, &id, &found);
    // Just the placement has this fallback; a missing through face is left out of the result.
    if (id == -1 && k == 0) {
      gco_block block;
      block.slots = slots;
      block.count = *next_gco_id;
      block.capacity = capacity;
      // The block is a view on the same slots, not a copy of them.
      block.fixed = 1;
      int n = 0;
      read_feature_datum_plane(&block, layer, &n, &id, feat, count, index);
      *next_gco_id = block.count;
      if (n == 0) id = -1, ++out->errors;
    }
    if (id != -1) out->ids.push_back(id), out->flags.push_back(1);
  }
  if (feature_trace_on()) progress_debug("<FEAT> -   num_parent_faces = %d\n", static_cast<int>(out->ids.size()));
  restore_after_read(feat, index, &sup);
  if (feature_trace_on() && !out->ids.empty() && out->errors == 0)
    for (int id : out->ids) progress_debug("<FEAT> -   SURface type (parent_face_id) = %d\n", id);
}

// A chamfer made by a mirror set whose own faces could not be read: the single face of the
// chamfer it mirrors, with the entities it uses, copied and mirrored; the copied face's ids
// moved onto the copies. Its gco id, or -1 when there is nothing to copy.
int mirror_chamfer_face(tag_t tag, const feat_struc* feat, int count, gco_slot* slots, int* next_gco_id,
                        int capacity) {
  tag_t parent = 0;
  // Both tags are needed: the set gives the transform, the parent is the chamfer whose face is
  // copied.
  const tag_t set = find_mirror_set_of(tag, &parent);
  if (!set || !parent) return -1;
  // Starts as the identity: nine rotation values row by row, then three of translation.
  double m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  int parent_slot = -1;
  get_mirror_set_transform(set, parent, m, &parent_slot, slots, *next_gco_id);
  if (parent_slot < 0 || !feat) return -1;
  const int at = get_feat_index_by_tag(parent, feat, count);
  if (at < 0) return -1;
  const int src = feat[at].gco_id;
  // The mirrored chamfer must have been read before this one, since its primitive is looked up in
  // slots already filled.
  if (src < 0 || src >= *next_gco_id || !slots[src].header || slots[src].header->type != GCO_PSOL) return -1;
  const auto* p = static_cast<const gco::psol*>(slots[src].record);
  // 25 is the number get_chamfer_info stores its primitives under. Testing it is what makes the
  // cast to gco::pchmf below valid.
  if (!p || p->kind != 25 || !p->prim) return -1;
  const gco::feature_info* info = static_cast<const gco::pchmf*>(p->prim)->feature;
  // Just one face can be copied, so a chamfer with none or with several gives -1.
  if (!info || info->n_base_faces != 1 || !info->base_face_ids) return -1;
  const int f = info->base_face_ids[0];
  gco_block block;
  block.slots = slots;
  block.count = *next_gco_id;
  block.capacity = capacity;
  block.fixed = 1;
  int low = f, high = f;
  // Widens low and high from the face alone to the run of ids that holds the entities it uses.
  if (face_id_range(&block, f, &low, &high) != 0) return -1;
  if (feature_trace_on()) progress_debug("<FEAT> - Chamfer parent face %d - gco range (%d - %d)\n", f, low, high);
  gco_transform t;
  for (int r = 0; r < 3; ++r) {
    // Row r of the rotation starts at m[3 * r] and its translation is m[9 + r]; for r = 1 these
    // are m[3] to m[5] and m[10].
    for (int c = 0; c < 3; ++c) t.m[r][c] = m[3 * r + c];
    t.t[r] = m[9 + r];
  }
  const int b = *next_gco_id;
  // Tested before the first copy, so a full table is left unchanged. A range of 40 to 46 needs 7
  // free slots.
  if (capacity - b < high - low + 1) return -1;
  int last = -1;
  for (int id = low; id <= high; ++id) {
    if (copy_gco_data(slots, id, slots, *next_gco_id) != 0) {
      progress_debug("<FEAT> - Error copying ent (gco id %d) for mirrored chamfer\n", id);
      continue;
    }
    slots[*next_gco_id].id = 0;
    // The count must take in the new copy before it is transformed, because the transform reaches
    // the entity through the block.
    block.count = *next_gco_id + 1;
    transform_entity_scaled(&block, *next_gco_id, t);
    last = (*next_gco_id)++;
  }
  // The code relies on the face having the highest id of its range, so the last copy must be the
  // face; anything else is refused.
  if (last < 0 || !slots[last].header || slots[last].header->type != GCO_FACE || !slots[last].record) return -1;
  // The copies still hold the ids of their originals, and d is the distance between the two. With
  // the range 40 to 46 copied to 100 to 106, d is 60 and a surfid of 45 becomes 105.
  const int d = b - low;
  auto* face = static_cast<gco::face*>(slots[last].record);
  face->surfid += d;
  std::vector<int> moved;
  const int uses = face_edge_use_count(face);
  for (int u = 0; u < uses; ++u) {
    int& e = face->edgeptr[u];
    if (e < 0) {
      // The sign is kept and the id behind it moved: with d = 60, -41 becomes -101, where adding d
      // directly would give 19.
      e = -(-e + d);
      continue;
    }
    if (e == 0) continue;
    e += d;
    // An edge used twice (a seam) is moved once.
    bool done = false;
    for (int m2 : moved) done = done || m2 == e;
    // Edges are remembered by their new id. The other tests keep the cast below to slots that
    // really hold an edge.
    if (done || e >= *next_gco_id || !slots[e].header || slots[e].header->type != GCO_EDGE || !slots[e].record) continue;
    moved.push_back(e);
    auto* edge = static_cast<gco::edge*>(slots[e].record);
    edge->curvid += d;
    for (int k = 0; k < 2; ++k) {
      // A negative id names no entity and stays as it is.
      if (edge->faceid[k] >= 0) edge->faceid[k] += d;
      if (edge->vertid[k] >= 0) edge->vertid[k] += d;
    }
  }
  return last;
}

}  // namespace

// When NX refuses the parameters nothing is appended and the record stays as it was; the caller
// gets no status. No placement face is looked up for a boss, so it is placed by location and dir_x
// alone.
void get_boss_info(tag_t tag, int layer, int index, feat_struc* feat, int, const double dir_x[3],
                   const double location[3], gco_slot* slots, int* next_gco_id) {
  dim diam, height, taper;
  if (UF_MODL_ask_boss_parms(tag, 1, &diam.text, &height.text, &taper.text)) {
    progress_debug("<FEAT> - Error obtaining BOSS parameters for entity %d\n", static_cast<int>(tag));
    return;
  }
  diam.eval();
  height.eval();
  taper.eval();
  trace_dim("<FEAT> -   Boss Diameter = %s Value %f\n", diam);
  trace_dim("<FEAT> -   Boss Height = %s Value %f\n", height);
  trace_dim("<FEAT> -   Boss Taper Angle = %s Value %f\n", taper);
  gco::feature_info* info = placed_info({}, {}, location, dir_x, nullptr);
  gco::pboss* b = create_pboss(2600, info, diam.value, diam.stored().c_str(), height.value, height.stored().c_str(),
                               taper.value, taper.stored().c_str());
  // info is input for the create call only and must not be used after this line.
  free_feature_info(&info);
  // The boss keeps the gco_id its summary gave.
  const int keep = feat ? feat[index].gco_id : 0;
  append_feature_prim("boss", tag, layer, index, feat, 20, b, slots, next_gco_id);
  if (feat) feat[index].gco_id = keep;
}

namespace {

// The common end of both instance set readers. append_feature_prim may change the record's gco_id,
// so it is saved before and put back after, as for a boss. tool_ref becomes the tag of the set's
// master, but not in single_feature_mode, and it keeps its value when no master is found.
void finish_iset(tag_t tag, int layer, int index, feat_struc* feat, gco::pinst* p, gco_slot* slots, int* next_gco_id) {
  const int keep = feat ? feat[index].gco_id : 0;
  append_feature_prim("boss", tag, layer, index, feat, 28, p, slots, next_gco_id);
  if (feat) feat[index].gco_id = keep;
  tag_t master = 0;
  if (!single_feature_mode && feat && get_iset_master(tag, &master) == 0) feat[index].tool_ref = static_cast<int>(master);
}

}  // namespace

void get_circular_iset_info(tag_t tag, int layer, int index, feat_struc* feat, int, const double dir_x[3],
                            const double[3], const double location[3], gco_slot* slots, int* next_gco_id) {
  dim radius, number, angle;
  // A failure returns before anything is created, so the record and the slots stay untouched.
  if (UF_MODL_ask_circular_iset_parms(tag, 1, &radius.text, &number.text, &angle.text)) {
    progress_debug("<FEAT> - Error obtaining CIRC_ISET parameters for entity %d\n", static_cast<int>(tag));
    return;
  }
  radius.eval();
  number.eval();
  angle.eval();
  if (feature_trace_on()) {
    progress_debug("<FEAT> -   No of instances = %s Value %d\n", number.stored().c_str(), number.count());
    progress_debug("<FEAT> -   Circ iset radius = %s Value %f\n", radius.stored().c_str(), radius.value);
    trace_dim("<FEAT> -   Circ iset angle = %s Value %f\n", angle);
  }
  gco::feature_info* info = placed_info({}, {}, location, dir_x, nullptr);
  // Subtype 2 is the circular set: number, radius and angle are filled, while the linear counts
  // and offsets get 0 with the text "0.0".
  gco::pinst* p = create_pinst(2600, info, 2, number.count(), number.stored().c_str(), 0, "0.0", 0, "0.0",
                               radius.value, radius.stored().c_str(), angle.value, angle.stored().c_str(), 0.0, "0.0",
                               0.0, "0.0");
  free_feature_info(&info);
  finish_iset(tag, layer, index, feat, p, slots, next_gco_id);
}

void get_linear_iset_info(tag_t tag, int layer, int index, feat_struc* feat, int, const double dir_x[3],
                          const double dir_y[3], const double location[3], gco_slot* slots, int* next_gco_id) {
  dim nx, ny, dx, dy;
  if (UF_MODL_ask_linear_iset_parms(tag, 1, &nx.text, &ny.text, &dx.text, &dy.text)) {
    progress_debug("<FEAT> - Error obtaining LINEAR_ISET parameters for entity %d\n", static_cast<int>(tag));
    return;
  }
  nx.eval();
  ny.eval();
  dx.eval();
  dy.eval();
  if (feature_trace_on()) {
    progress_debug("<FEAT> -   No of X instances = %s Value %d\n", nx.stored().c_str(), nx.count());
    progress_debug("<FEAT> -   No of Y instances = %s Value %d\n", ny.stored().c_str(), ny.count());
    progress_debug("<FEAT> -   X offset dist = %s Value %f\n", dx.stored().c_str(), dx.value);
    progress_debug("<FEAT> -   Y offset dist = %s Value %f\n", dy.stored().c_str(), dy.value);
  }
  // Unlike the circular set, a linear one runs along two directions, so dir_y is stored too.
  gco::feature_info* info = placed_info({}, {}, location, dir_x, dir_y);
  // Subtype 1 is the linear set. nx "3" and ny "2" are stored as counts 3 and 2, each beside its
  // own text; the circular values get 0 with an empty text.
  gco::pinst* p = create_pinst(2600, info, 1, 0, "", nx.count(), nx.stored().c_str(), ny.count(), ny.stored().c_str(),
                               0.0, "", 0.0, "", dx.value, dx.stored().c_str(), dy.value, dy.stored().c_str());
  free_feature_info(&info);
  finish_iset(tag, layer, index, feat, p, slots, next_gco_id);
}

// An unknown type returns -1 without touching the record, while failures after that go through
// feature_refusal. Parameters are asked before faces, so a pad that NX can not describe takes no
// slots.
int get_pad_info(tag_t tag, int layer, int index, feat_struc* feat, int count, const double dir_x[3],
                 const double dir_y[3], const double location[3], gco_slot* slots, int* next_gco_id, int capacity) {
  const std::string t = feature_type(tag);
  if (t != "RECT_PAD") {
    progress_debug("<FEAT> - ERROR - unrecognised pad type '%s'\n", t.c_str());
    return -1;
  }
  dim sizes[3], corner, taper;
  char* s[3] = {nullptr, nullptr, nullptr};
  const int st = UF_MODL_ask_rect_pad_parms(tag, 1, s, &corner.text, &taper.text);
  // The strings are handed to the dims before st is tested, so that they are freed on the failure
  // path as well.
  for (int i = 0; i < 3; ++i) sizes[i].text = s[i];
  if (st) {
    progress_debug("<FEAT> - Error obtaining PAD parameters for entity %d\n", static_cast<int>(tag));
    return feature_refusal(feat, index);
  }
  for (dim& d : sizes) d.eval();
  corner.eval();
  taper.eval();
  if (feature_trace_on()) progress_debug("<FEAT> -   Pad (Rectangular) \n");
  trace_dim("<FEAT> -   - Length = %s Value %f\n", sizes[0]);
  trace_dim("<FEAT> -   - Width = %s Value %f\n", sizes[1]);
  trace_dim("<FEAT> -   - Height = %s Value %f\n", sizes[2]);
  trace_dim("<FEAT> -   - Corner_radius = %s Value %f\n", corner);
  trace_dim("<FEAT> -   - Taper_angle = %s Value %f\n", taper);
  face_search fs;
  if (!single_feature_mode) {
    search_parent_faces(layer, index, feat, count, 1, slots, next_gco_id, capacity, &fs);
    if (feature_trace_on()) progress_debug("<FEAT> -   num_pad_face_errors = %d\n", fs.errors);
  }
  // The room is tested after the face search because the search itself takes slots. In
  // single_feature_mode no faces are looked up, and room is the one condition left.
  if ((!single_feature_mode && (fs.ids.empty() || fs.errors)) || no_room(*next_gco_id, capacity)) {
    progress_debug("\n");
    progress_debug("<FEAT> - Error - unable to get face details for pad\n");
    return feature_refusal(feat, index);
  }
  gco::feature_info* info = placed_info(fs.ids, fs.flags, location, dir_x, dir_y);
  gco::ppad* p = create_ppad(2600, info, 1, sizes[0].value, sizes[0].stored().c_str(), sizes[1].value,
                             sizes[1].stored().c_str(), sizes[2].value, sizes[2].stored().c_str(), corner.value,
                             corner.stored().c_str(), taper.value, taper.stored().c_str());
  free_feature_info(&info);
  append_feature_prim("boss", tag, layer, index, feat, 21, p, slots, next_gco_id);
  return 0;
}

int get_pocket_info(tag_t tag, int layer, int index, feat_struc* feat, int count, const double dir_x[3],
                    const double dir_y[3], const double location[3], gco_slot* slots, int* next_gco_id,
                    int capacity) {
  const std::string t = feature_type(tag);
  // These numbers are stored as the subtype of the primitive and also choose the NX call below; 0
  // stands for a type not known here.
  const int kind = t == "RECT_POCKET" ? 1 : t == "CYL_POCKET" ? 2 : 0;
  if (!kind) {
    progress_debug("<FEAT> - ERROR - unrecognised pocket type '%s'\n", t.c_str());
    return -1;
  }
  // One set of dims serves both kinds. Those a kind does not have keep a null text and are stored
  // as value 0, such as diam for a rectangular pocket or length for a cylindrical one.
  dim diam, length, width, depth, floor, corner, taper;
  int st = 0;
  if (kind == 2) {
    st = UF_MODL_ask_cyl_pocket_parms(tag, 1, &diam.text, &depth.text, &floor.text, &taper.text);
  } else {
    char* s[3] = {nullptr, nullptr, nullptr};
    st = UF_MODL_ask_rect_pocket_parms(tag, 1, s, &corner.text, &floor.text, &taper.text);
    // NX returns the three sizes in the order length, width, depth. They are taken over before st
    // is tested, so a failure still frees them.
    length.text = s[0];
    width.text = s[1];
    depth.text = s[2];
  }
  if (st) {
    progress_debug("<FEAT> - Error obtaining POCKET parameters for entity %d\n", static_cast<int>(tag));
    return feature_refusal(feat, index);
  }
  for (dim* d : {&diam, &length, &width, &depth, &floor, &corner, &taper}) d->eval();
  if (feature_trace_on()) {
    if (kind == 2) {
      progress_debug("<FEAT> -   Pocket (Cylindrical)\n");
      trace_dim("<FEAT> -   - Diam = %s Value %f \n", diam);
      trace_dim("<FEAT> -   - Depth = %s Value %f \n", depth);
      trace_dim("<FEAT> -   - Floor_rad = %s Value %f \n", floor);
      trace_dim("<FEAT> -   - Taper_angle = %s Value %f \n", taper);
    } else {
      progress_debug("<FEAT> -   Pocket (Rectangular) \n");
      progress_debug("<FEAT> -   - Length = %s (%f) Width = %s (%f) Depth = %s (%f)\n", length.stored().c_str(),
                     length.value, width.stored().c_str(), width.value, depth.stored().c_str(), depth.value);
      trace_dim("<FEAT> -   - Corner_radius = %s Value %f\n", corner);
      trace_dim("<FEAT> -   - Floor_radius = %s Value %f\n", floor);
      trace_dim("<FEAT> -   - Taper_angle = %s Value %f\n", taper);
    }
  }
  face_search fs;
  if (!single_feature_mode) search_parent_faces(layer, index, feat, count, 1, slots, next_gco_id, capacity, &fs);
  // A full table refuses the pocket, but a missing placement face does not: it is traced as a
  // warning and the pocket is stored with an empty face list. Pads and slots are stricter.
  if (no_room(*next_gco_id, capacity)) return feature_refusal(feat, index);
  if (!single_feature_mode && fs.ids.empty()) {
    progress_debug("\n");
    progress_debug("<FEAT> - Warning - unable to get face details for pocket\n");
  }
  gco::feature_info* info = placed_info(fs.ids, fs.flags, location, dir_x, dir_y);
  gco::ppock* p = create_ppock(2600, info, kind, diam.value, diam.stored().c_str(), length.value,
                               length.stored().c_str(), width.value, width.stored().c_str(), depth.value,
                               depth.stored().c_str(), floor.value, floor.stored().c_str(), corner.value,
                               corner.stored().c_str(), taper.value, taper.stored().c_str());
  free_feature_info(&info);
  append_feature_prim("boss", tag, layer, index, feat, 19, p, slots, next_gco_id);
  return 0;
}

int get_slot_info(tag_t tag, int layer, int index, feat_struc* feat, int count, const double dir_x[3],
                  const double dir_y[3], const double location[3], gco_slot* slots, int* next_gco_id, int capacity) {
  const std::string t = feature_type(tag);
  // The number is the stored subtype, the choice of NX call and the index into titles, so the
  // three must be changed together.
  const int kind = t == "RECT_SLOT"        ? 1
                   : t == "BALL_END_SLOT"  ? 2
                   : t == "U_SLOT"         ? 3
                   : t == "T_SLOT"         ? 4
                   : t == "DOVE_TAIL_SLOT" ? 5
                                           : 0;
  if (!kind) {
    progress_debug("<FEAT> - ERROR - unrecognised slot type '%s'\n", t.c_str());
    return -1;
  }
  dim width, depth, distance, bottom_width, bottom_depth, radius, angle;
  int through = 0, st = 0;
  // Each call fills just the dims its kind has. A U_SLOT gets width, depth, radius and distance;
  // its bottom_width, bottom_depth and angle stay null and are stored as 0.
  if (kind == 1) st = UF_MODL_ask_rect_slot_parms(tag, 1, &width.text, &depth.text, &distance.text, &through);
  else if (kind == 2) st = UF_MODL_ask_ball_slot_parms(tag, 1, &width.text, &depth.text, &distance.text, &through);
  else if (kind == 3)
    st = UF_MODL_ask_u_slot_parms(tag, 1, &width.text, &depth.text, &radius.text, &distance.text, &through);
  else if (kind == 4)
    st = UF_MODL_ask_t_slot_parms(tag, 1, &width.text, &depth.text, &bottom_width.text, &bottom_depth.text,
                                  &distance.text, &through);
  else
    st = UF_MODL_ask_dovetail_slot_parms(tag, 1, &width.text, &depth.text, &angle.text, &distance.text, &through);
  if (st) {
    progress_debug("<FEAT> - Error obtaining SLOT parameters for entity %d\n", static_cast<int>(tag));
    return feature_refusal(feat, index);
  }
  for (dim* d : {&width, &depth, &distance, &bottom_width, &bottom_depth, &radius, &angle}) d->eval();
  if (feature_trace_on()) {
    // Entry 0 is a filler, since kind is at least 1 here.
    static const char* const titles[] = {"", "<FEAT> -   Slot (Rectangular) \n", "<FEAT> -   Slot (Ball end)\n",
                                         "<FEAT> -   Slot (U)\n", "<FEAT> -   Slot (T)\n", "<FEAT> -   Slot (Dovetail)\n"};
    progress_debug("%s", titles[kind]);
    trace_dim(kind == 4 ? "<FEAT> -   - Top Width = %s Value %f\n" : "<FEAT> -   - Width = %s Value %f\n", width);
    trace_dim(kind == 4 ? "<FEAT> -   - Top Depth = %s Value %f\n" : "<FEAT> -   - Depth = %s Value %f\n", depth);
    trace_dim("<FEAT> -   - Bottom Width = %s Value %f\n", bottom_width);
    trace_dim("<FEAT> -   - Bottom Depth = %s Value %f\n", bottom_depth);
    trace_dim("<FEAT> -   - radius = %s Value %f\n", radius);
    trace_dim("<FEAT> -   - Angle  = %s Value %f\n", angle);
    trace_dim("<FEAT> -   - Dist = %s Value %f\n", distance);
    progress_debug("<FEAT> -   - through_flag = %d\n", through);
  }
  face_search fs;
  if (!single_feature_mode) {
    // A through slot is searched for its placement and two through faces, other slots for the
    // placement alone.
    search_parent_faces(layer, index, feat, count, through ? 3 : 1, slots, next_gco_id, capacity, &fs);
    if (feature_trace_on()) progress_debug("<FEAT> -   num_slot_face_errors = %d\n", fs.errors);
  }
  // Missing through faces do not refuse the slot: with a placement and one trim face, ids holds
  // two entries, errors is 0 and the slot is stored.
  if ((!single_feature_mode && (fs.ids.empty() || fs.errors)) || no_room(*next_gco_id, capacity)) {
    progress_debug("\n");
    progress_debug("<FEAT> - Error - unable to get face details for pad\n");
    return feature_refusal(feat, index);
  }
  gco::feature_info* info = placed_info(fs.ids, fs.flags, location, dir_x, dir_y);
  gco::pslot* p = create_pslot(2600, info, kind, width.value, width.stored().c_str(), depth.value,
                               depth.stored().c_str(), distance.value, distance.stored().c_str(), through,
                               bottom_width.value, bottom_width.stored().c_str(), bottom_depth.value,
                               bottom_depth.stored().c_str(), radius.value, radius.stored().c_str(), angle.value,
                               angle.stored().c_str());
  free_feature_info(&info);
  append_feature_prim("boss", tag, layer, index, feat, 17, p, slots, next_gco_id);
  return 0;
}

// Collects the offsets, their expression texts, the edges the chamfer was made on and its own
// faces. The order matters: edges are asked while the feature is suppressed, faces after it is
// restored.
int get_chamfer_info(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots, int* next_gco_id,
                     int capacity) {
  int subtype = 0;
  dim off1, off2, angle;
  if (UF_MODL_ask_chamfer_parms(tag, 1, &subtype, &off1.text, &off2.text, &angle.text)) {
    progress_debug("<FEAT> - Error obtaining CHAMFER parameters for entity %d\n", static_cast<int>(tag));
    return feature_refusal(feat, index);
  }
  if (feature_trace_on() && subtype != 0) {
    progress_debug("<FEAT> -   Chamfer Sub_type = %d\n", subtype);
    progress_debug("<FEAT> -   Chamfer Offset1 = %s\n", off1.stored().c_str());
    progress_debug("<FEAT> -   Chamfer Offset2 = %s\n", off2.stored().c_str());
    progress_debug("<FEAT> -   Chamfer Theta = %s\n", angle.stored().c_str());
  }
  off1.eval();
  off2.eval();
  angle.eval();
  // These are what gets stored. They start as the parameter texts and are replaced below by the
  // expression strings NX gives; a text whose query fails keeps its first value.
  std::string texts[3] = {off1.stored(), off2.stored(), angle.stored()};
  {
    int n = 0;
    tag_t* exps = nullptr;
    UF_MODL_ask_exps_of_feature(tag, &n, &exps);
    if (feature_trace_on()) progress_debug("<FEAT> -   num_exps = %d\n", n);
    // Expression 0 is the first offset; expression 1 the second offset (type 2) or the angle (type 3).
    const int which[2] = {0, subtype == 2 ? 1 : subtype == 3 ? 2 : -1};
    const char* const what[3] = {"offset 1", "offset 2", "offset angle"};
    const double values[3] = {off1.value, off2.value, angle.value};
    // Looks at no more than two expressions. With subtype 1, which[1] is -1, so the second is
    // skipped and the texts of offset 2 and the angle stay as they are.
    for (int e = 0; e < 2 && exps && e < n; ++e) {
      const int w = which[e];
      if (w < 0) continue;
      const std::string prefix = std::string("Failure to ask expression ") + (e ? "1" : "0");
      char* s = nullptr;
      if (report_uf_error((prefix + " string").c_str(), UF_MODL_ask_exp_tag_string(exps[e], &s)) == 0 && s)
        texts[w] = s;
      UF_free(s);
      double v = 0;
      // The value is used for checking only. If a parameter gives 2.5 and its expression 2.50002,
      // the difference of 0.00002 exceeds the limit and is reported, and 2.5 is stored all the
      // same.
      if (report_uf_error((prefix + " value").c_str(), UF_MODL_ask_exp_tag_value(exps[e], &v))) continue;
      if (std::fabs(v - values[w]) > 1e-5)
        progress_error("<ERROR> -     exp[%d] (%s) string = %s value = %f != %f \n", e, what[w], texts[w].c_str(), v,
                       values[w]);
      else if (feature_trace_on())
        progress_debug("<FEAT> -     exp[%d] (%s) string = %s value = %f\n", e, what[w], texts[w].c_str(), values[w]);
    }
    UF_free(exps);
  }
  if (feature_trace_on())
    progress_debug("<FEAT> -   off1 = %f, off2 = %f, off_angle = %f\n", off1.value, off2.value, angle.value);
  std::vector<int32_t> edges, faces;
  if (!single_feature_mode) {
    read_suppression sup;
    feature_refs refs;
    // With the chamfer suppressed the edges it replaced exist again in the body and can be read.
    suppress_and_ask_refs(feat, index, false, &sup, &refs);
    if (feature_trace_on()) progress_debug("<FEAT> -   num_ref_parents = %d\n", static_cast<int>(refs.tags.size()));
    for (size_t i = 0; i < refs.tags.size(); ++i) {
      const int k = classify_parent_string(refs.names[i].c_str());
      // Both kinds name an edge the chamfer was built on; other references are passed over.
      if (k != PARENT_CHAMFER_DEF_EDGE && k != PARENT_EDGE_REF) continue;
      int id = -1;
      if (read_feature_edge(refs.tags[i], slots, next_gco_id, capacity, &id) == 0 && id != -1) edges.push_back(id);
    }
    // Must come before the faces are asked, because a chamfer's own faces exist only while it is
    // active.
    restore_after_read(feat, index, &sup);
    nx_list_p list = nullptr;
    int n = 0;
    // A failure leaves n at 0, so the loop does not run and the fallback below gets its chance.
    if (UF_MODL_ask_feat_faces(tag, &list) == 0) UF_MODL_ask_list_count(list, &n);
    if (feature_trace_on()) progress_debug("<FEAT> -   No of Faces in Feature = %d tags:\n", n);
    for (int i = 0; i < n; ++i) {
      tag_t f = 0;
      UF_MODL_ask_list_item(list, i, &f);
      if (feature_trace_on()) progress_debug("<FEAT> - Face tag %d\n", static_cast<int>(f));
      int id = -1;
      if (read_feature_face(&f, slots, next_gco_id, capacity, &id, -1) == 0 && id != -1) faces.push_back(id);
    }
    if (list) UF_MODL_delete_list(&list);
    if (feature_trace_on()) progress_debug("\n");
    // Reached when NX gave no readable face, as can happen for a chamfer made by a mirror set. A
    // result of -1 is not an error: the chamfer is then stored without faces.
    if (faces.empty()) {
      const int copied = mirror_chamfer_face(tag, feat, count, slots, next_gco_id, capacity);
      if (copied >= 0) faces.push_back(copied);
    }
  }
  // Edges are required outside single_feature_mode, faces are not. The room is tested last because
  // edges, faces and the mirrored copy have all taken slots by now.
  if ((edges.empty() && !single_feature_mode) || no_room(*next_gco_id, capacity)) {
    progress_debug("\n");
    progress_debug("<FEAT> - Error - unable to get edge details for chamfer\n");
    return feature_refusal(feat, index);
  }
  // A chamfer gets zero vectors for location and directions; its edges and faces say where it is.
  gco::feature_info* info = create_feature_info(2600, 0, static_cast<int>(edges.size()), edges.data(), 0, nullptr,
                                                nullptr, kZero, kZero, kZero, 0, nullptr,
                                                static_cast<int>(faces.size()), faces.data());
  gco::pchmf* c = create_pchmf(2600, info, subtype, off1.value, texts[0].c_str(), off2.value, texts[1].c_str(),
                               angle.value, texts[2].c_str());
  free_feature_info(&info);
  // mirror_chamfer_face looks for this 25 when a later chamfer mirrors this one, so the two
  // numbers must agree.
  append_feature_prim("boss", tag, layer, index, feat, 25, c, slots, next_gco_id);
  return 0;
}
