// Trim-sheet features: the trimming tool taken in through Parasolid, standing in the CSG
// history as one plane or as an invisible open solid of the tool's faces, with the side the
// split keeps.
#include <vector>

#include "dbio/src/UG/RD_UG/csol/feature_reader_frame.h"
#include "dbio/src/UG/RD_UG/csol/feature_refs.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/reference_bodies.h"
#include "dbio/src/UG/RD_UG/csol/sheet_body_readers.h"
#include "dbio/src/UG/RD_UG/features/datum_planes.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "geometry/curves/planes_lines.h"
#include "parasolid/reader/faces_rd.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"

namespace {

constexpr int kPlaneSurface = 4001;  // Parasolid plane
// Tolerance handed to planes_coincide when neighbouring tool faces are compared.
constexpr double kCoplanarTol = 0.001;

// Puts the global ps_recovery_switch back to the value it had at construction. The face loop sets
// it to 0 and can leave with -2 from the middle, so the restore is tied to scope exit.
struct recovery_saved {
  int saved = ps_recovery_switch;
  ~recovery_saved() { ps_recovery_switch = saved; }
};

// The list NX made, deleted however the reader ends.
struct list_owner {
  nx_list_p list = nullptr;
  // A list that was never filled stays null and is not handed to NX. An owner must not be copied,
  // or the same list would be deleted twice.
  ~list_owner() {
    if (list) UF_MODL_delete_list(&list);
  }
};

// Records the GCO id on the feature, or does nothing when there is no feature array, the index is
// outside [0, count) or single_feature_mode is set. The callers below therefore pass the index
// unchecked.
void set_gco_id(feat_struc* feat, int index, int count, int id) {
  if (feat && index >= 0 && index < count && !single_feature_mode) feat[index].gco_id = id;
}

// The face data lines of one face; its normal direction (0 when NX refuses).
int face_normal(tag_t face, const char* lead) {
  // The outputs start at zero, so norm_dir is 0 when the call leaves it unwritten. An error is
  // reported but not returned, and the caller goes on with that value.
  int type = 0, norm_dir = 0;
  double pt[3] = {0, 0, 0}, dir[3] = {0, 0, 0}, box[6] = {0, 0, 0, 0, 0, 0}, radius = 0, rad_data = 0;
  report_uf_error("calling UF_MODL_ask_face_data",
                  UF_MODL_ask_face_data(face, &type, pt, dir, box, &radius, &rad_data, &norm_dir));
  if (feature_trace_on()) {
    progress_debug("%sFace type : %d norm_dir : %d radius : %g rad_data %g\n", lead, type, norm_dir, radius,
                   rad_data);
    progress_debug("%sFace box minimum : %f : %f : %f\n", lead, box[0], box[1], box[2]);
    progress_debug("%sFace box maximum : %f : %f : %f\n", lead, box[3], box[4], box[5]);
    progress_debug("%sPoint     : %f : %f : %f \n", lead, pt[0], pt[1], pt[2]);
    progress_debug("%sDirection : %f : %f : %f \n", lead, dir[0], dir[1], dir[2]);
  }
  return norm_dir;
}

// The plane record under a face slot read in [base, top); null when the face or its surface
// index is out of that range or is no plane.
const gco::plane* face_plane(const gco_slot* slots, int base, int top, int face_id) {
  // The range test comes before the slot is touched, because the id is used as an index and can
  // still be the -1 it starts with in the face loop.
  if (face_id < base || face_id >= top || !slots[face_id].header || slots[face_id].header->type != GCO_FACE)
    return nullptr;
  const auto* f = static_cast<const gco::face*>(slots[face_id].record);
  if (!f || f->surfid < base || f->surfid >= top) return nullptr;
  const gco_slot& s = slots[f->surfid];
  return s.header && s.header->type == GCO_PLANE ? static_cast<const gco::plane*>(s.record) : nullptr;
}

}  // namespace

// Finds the tool, reads its faces into slots from *next_gco_id on, registers one plane or one open
// solid on the feature and gives the kept side in *op_code as 4 or 5. Returns -2 when a face
// cannot be read or no slot is left, otherwise the last status it stored. op_code may be null;
// slots and next_gco_id may not.
int process_trim_sheet_feature(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                               int* next_gco_id, int capacity, int*, int, int* op_code) {
  int status = 0;
  // The trim parents are read with the feature suppressed, then the features come back.
  std::vector<tag_t> parent_tags;
  std::vector<int> parent_types;
  // Without a valid feature entry nothing is suppressed and the parent lists stay empty, so the
  // trim feature itself becomes the tool.
  if (feat && index >= 0 && index < count) {
    nx_list_p suppressed = nullptr;
    status = suppress_feature_for_read(feat, index, &suppressed);
    int n_parents = 0;
    status = get_trim_sheet_parents(tag, index, feat, count, &n_parents, &parent_tags, &parent_types);
    // Done before any face is asked for, so the faces below belong to the restored features.
    if (suppressed) unsuppress_previous_features(feat, index, suppressed);
  }

  // The tool is the trim feature itself, unless exactly one trim parent is a feature.
  tag_t tool = tag;
  // The loop keeps the last feature parent, which is the right one only when the count is 1. A
  // datum plane and one feature give that feature; two features, or none, fall back to tag.
  int n_feature_parents = 0;
  for (size_t i = 0; i < parent_tags.size(); ++i)
    if (parent_types[i] == UF_feature_type) ++n_feature_parents, tool = parent_tags[i];
  if (n_feature_parents != 1) tool = tag;
  const bool tool_is_trim = tool == tag;

  const recovery_saved recovery;
  list_owner faces;
  tag_t tool_body = 0;
  // The trim's own faces come straight from the feature. A separate tool is read through its body,
  // and if NX gives no body the face list stays empty.
  if (tool_is_trim) {
    status = report_uf_error("calling UF_MODL_ask_feat_faces", UF_MODL_ask_feat_faces(tag, &faces.list));
    progress_debug("<FEAT> : Using trimmed sheet face(s) as trimming object\n");
  } else {
    status = report_uf_error("calling UF_MODL_ask_feat_body", UF_MODL_ask_feat_body(tool, &tool_body));
    if (tool_body) {
      int body_type = 0;
      UF_MODL_ask_body_type(tool_body, &body_type);
      progress_debug("<FEAT> : Trimming body %d is type %d\n", static_cast<int>(tool_body), body_type);
      status = report_uf_error("calling UF_MODL_ask_body_faces", UF_MODL_ask_body_faces(tool_body, &faces.list));
    }
    progress_debug("<FEAT> : Using SHEET_BODY feature (%d) body_id (%d) as trimming object\n",
                   static_cast<int>(tool), static_cast<int>(tool_body));
  }
  const std::vector<tag_t> tool_faces = list_tags(faces.list);
  progress_debug("<FEAT> : No of faces for TRIM_SHT feature %d = %d\n", static_cast<int>(tool),
                 static_cast<int>(tool_faces.size()));

  // Every tool face read from one base, so the faces share their edges.
  const int base = *next_gco_id;
  std::vector<int> face_ids;
  // Cleared by a face on another surface type. With no faces it stays true, so the test after the
  // loop also asks for at least two faces.
  bool all_planar = true;
  int tool_normal = 0;
  for (tag_t face : tool_faces) {
    int ps_tag = 0;
    if (report_uf_error("calling UF_PS_ask_ps_tag_of_object", UF_PS_ask_ps_tag_of_object(face, &ps_tag)) != 0)
      return -2;
    progress_debug("<FEAT> : Face %d tag = %d PS tag %d\n", static_cast<int>(face_ids.size()),
                   static_cast<int>(face), ps_tag);
    set_feature_ps_scale();
    ps_recovery_switch = 0;
    int face_id = -1, surface_type = 0;
    // Fills slots from *next_gco_id on and moves that counter, so after the loop [base,
    // *next_gco_id) holds what was read for the whole tool.
    const int rd = rd_face(ps_tag, slots, capacity, next_gco_id, base, &face_id, &surface_type);
    if (rd != 0) {
      progress_error("ERROR : %d reading face via PS (ps tag = %d)\n", rd, ps_tag);
      return -2;
    }
    if (surface_type != kPlaneSurface) all_planar = false;
    const auto* rec = face_id >= base && face_id < *next_gco_id && slots[face_id].header &&
                              slots[face_id].header->type == GCO_FACE
                          ? static_cast<const gco::face*>(slots[face_id].record)
                          : nullptr;
    progress_debug("<FEAT> : Face (gco id %d) Surface (gco id %d) Type %d\n", face_id, rec ? rec->surfid : -1,
                   surface_type);
    face_ids.push_back(face_id);
    const int norm_dir = face_normal(face, "<FEAT> - ");
    // Overwritten on each pass, so the last tool face supplies the normal compared at the end.
    // When the trim is its own tool, the value stays 0 and is not used.
    if (!tool_is_trim) tool_normal = norm_dir;
  }

  // Planar faces that all lie in one plane frame trim as that plane.
  if (face_ids.size() >= 2 && all_planar) {
    bool coincide = true;
    // Only neighbours are compared: three faces take two tests, 0 with 1 and 1 with 2. A face
    // without a plane record counts as different.
    for (size_t i = 0; i + 1 < face_ids.size() && coincide; ++i) {
      const gco::plane* a = face_plane(slots, base, *next_gco_id, face_ids[i]);
      const gco::plane* b = face_plane(slots, base, *next_gco_id, face_ids[i + 1]);
      if (!a || !b || planes_coincide(a, b, kCoplanarTol) != 1) {
        progress_debug("<FEAT> : Face planes differ - continue with opensolid processing\n");
        coincide = false;
      }
    }
    if (coincide) {
      // Replacing the parents by one datum plane entry steers the next test into the plane branch,
      // as if a plane had been the only parent.
      parent_tags.assign(1, tool);
      parent_types.assign(1, UF_datum_plane_type);
    }
  }

  if (parent_types.size() == 1 && (parent_types[0] == UF_datum_plane_type || parent_types[0] == UF_plane_type)) {
    // The first plane read stands for the trim; every other slot read is given up.
    set_gco_id(feat, index, count, -1);
    bool plane_found = false;
    int last_dirn = 1;
    // Giving up a slot means setting its id to -1. The record stays and *next_gco_id is not moved
    // back, so the GCO ids handed out keep their places.
    for (int i = base; i < *next_gco_id; ++i) {
      const int type = slots[i].header ? slots[i].header->type : 0;
      if (type == GCO_FACE && slots[i].record) last_dirn = static_cast<const gco::face*>(slots[i].record)->dirn;
      if (type == GCO_PLANE && !plane_found) {
        plane_found = true;
        set_gco_id(feat, index, count, i);
        progress_debug("<fEAT> : Trim object is plane at gco id %d\n", i);
      } else {
        slots[i].id = -1;
      }
    }
    // The last face record in slot order decides the side: a dirn of -1 gives 4, any other value
    // 5, and so does a range without faces.
    if (op_code) *op_code = last_dirn == -1 ? 4 : 5;
    return status;
  }
  // With no faces there is no trim object, and *op_code and the feature's gco_id are left as they
  // came.
  if (face_ids.empty()) return status;

  // The tool's faces as one invisible open solid.
  if (*next_gco_id >= capacity) {
    progress_error("<FEAT> - ERROR - no slot left for the trimming open solid (%d slots)\n", capacity);
    return -2;
  }
  std::vector<int32_t> ids(face_ids.begin(), face_ids.end());
  const int32_t n_faces = static_cast<int32_t>(ids.size());
  const int at = *next_gco_id;
  gco_slot& s = slots[at];
  s.record = create_bsolid(2400, 0, 1, &n_faces, ids.data());
  s.header = create_entity_header(600, GCO_OSOLID, layer, 'm', 'y', 'n', 'g');
  // The solid takes the tool body's tag as its id; a trim that is its own tool has no body tag
  // here and borrows the id of its first face.
  s.id = tool_body ? static_cast<int>(tool_body) : slots[face_ids[0]].id;
  // Points the faces back at the solid by its GCO id. The upper bound is at, since that slot holds
  // the solid itself.
  for (int f : face_ids)
    if (f >= base && f < at && slots[f].header && slots[f].header->type == GCO_FACE && slots[f].record)
      static_cast<gco::face*>(slots[f].record)->solid = at;
  set_gco_id(feat, index, count, at);
  progress_debug("<FEAT> : Trim object is opensol at gco id %d\n", at);
  ++*next_gco_id;

  // When the trim is its own tool there is no second normal to compare, so the side is fixed at 5.
  if (tool_is_trim) {
    if (op_code) *op_code = 5;
    return status;
  }
  // The side: the trim feature's own faces against the tool's normal.
  list_owner own;
  status = report_uf_error("calling UF_MODL_ask_feat_faces", UF_MODL_ask_feat_faces(tag, &own.list));
  const std::vector<tag_t> own_faces = list_tags(own.list);
  progress_debug("<FEAT> : Checking face normals of TRIM_SHT feature %d to determine split dir\n",
                 static_cast<int>(tag));
  progress_debug("<FEAT> :  No of faces for TRIM_SHT feature %d = %d\n", static_cast<int>(tag),
                 static_cast<int>(own_faces.size()));
  int trim_normal = 0;
  // As with the tool, the last face decides; with no faces the value stays 0.
  for (tag_t face : own_faces) trim_normal = face_normal(face, "<FEAT> -  ");
  // Equal normals give 5 and different ones 4: a tool normal of 1 gives 5 with a trim normal of 1,
  // and 4 with -1.
  if (trim_normal == tool_normal) {
    if (op_code) *op_code = 5;
    progress_debug("<FEAT> - NEG split\n");
  } else {
    if (op_code) *op_code = 4;
    progress_debug("<FEAT> - POS split\n");
  }
  return status;
}
