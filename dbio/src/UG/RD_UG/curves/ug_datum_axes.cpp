/*
 * Reads datum axes into the block as two-point strings, and sends datum planes and surfaces on to
 * their readers. An axis must pass several filters before anything is added: it needs an owning
 * feature of a datum axis type and must not be in the block already. Its line then runs from the
 * scaled origin along NX's direction, with a length taken from the first source that answers. The
 * count is advanced only when record, id and header are set, and the attribute follows. The
 * feature listings serve only the debug log.
 */
#include "dbio/src/UG/RD_UG/curves/ug_datum_axes.h"

#include <cmath>
#include <string>

#include "dbio/src/UG/RD_UG/curves/ug_curve_readers.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_records.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

// NX's status for an axis whose parameters the feature does not hold; not worth a line.
constexpr int kNoAxisParms = 650004;

// The feature's type and name (both "" when NX gives none).
void feature_words(tag_t feature, std::string* type, std::string* name) {
  // Both pointers start as null, so a failed query gives an empty word instead of stray memory.
  // The texts are copied into the caller's strings before NX's buffers are freed.
  char* t = nullptr;
  char* n = nullptr;
  report_uf_error("UF_MODL_ask_feat_type", UF_MODL_ask_feat_type(feature, &t));
  report_uf_error("UF_MODL_ask_feat_name", UF_MODL_ask_feat_name(feature, &n));
  *type = t ? t : "";
  *name = n ? n : "";
  UF_free(t);
  UF_free(n);
}

// A feature is listed by its type and name, any other object by its type and subtype numbers.
void list_object(const char* what, tag_t object) {
  int type = 0, subtype = 0;
  report_uf_error("UF_OBJ_ask_type_and_subtype",
                  UF_OBJ_ask_type_and_subtype(object, &type, &subtype));
  if (type != UF_feature_type) {
    progress_debug("     : %s Tag %d type %d subtype %d\n", what, static_cast<int>(object), type,
                   subtype);
    return;
  }
  std::string ftype, fname;
  feature_words(object, &ftype, &fname);
  progress_debug("     : %s Tag %d feature type %s name '%s'\n", what, static_cast<int>(object),
                 ftype.c_str(), fname.c_str());
}

// Debug listing of the feature's references and relatives; changes nothing.
void list_feature_context(tag_t feature) {
  tag_t* parents = nullptr;
  char** roles = nullptr;
  int n = 0;
  tag_t f = feature;
  if (report_uf_error("UF_MODL_ask_references_of_features",
                      UF_MODL_ask_references_of_features(&f, 1, &parents, &roles, &n)) == 0) {
    progress_debug("INFO : Feature Tag %d has %d parents\n", static_cast<int>(feature), n);
    for (int i = 0; i < n && parents; ++i) {
      int type = 0, subtype = 0;
      report_uf_error("UF_OBJ_ask_type_and_subtype",
                      UF_OBJ_ask_type_and_subtype(parents[i], &type, &subtype));
      progress_debug("     : Parent Tag %d name '%s' type %d subtype %d\n",
                     static_cast<int>(parents[i]), roles && roles[i] ? roles[i] : "", type,
                     subtype);
      // Only a feature has a name and objects to list, so other parents end with the line above.
      if (type != UF_feature_type) continue;
      std::string ftype, fname;
      feature_words(parents[i], &ftype, &fname);
      progress_debug("     :   Feature name '%s'\n", fname.c_str());
      int nobj = 0;
      tag_t* objs = nullptr;
      if (report_uf_error("UF_MODL_ask_feat_object",
                          UF_MODL_ask_feat_object(parents[i], &nobj, &objs)) == 0) {
        for (int k = 0; k < nobj && objs; ++k) {
          int ot = 0, os = 0;
          UF_OBJ_ask_type_and_subtype(objs[k], &ot, &os);
          progress_debug("     :   Feature object %d type %d\n", static_cast<int>(objs[k]), ot);
        }
      }
      // Freed inside the loop because each parent feature brings its own array.
      UF_free(objs);
    }
  }
  UF_free(parents);
  // The roles are an array of separately held strings, so they need the count and their own
  // release call, unlike the plain tag array above.
  UF_free_string_array(n, roles);

  int np = 0, nc = 0;
  tag_t* ps = nullptr;
  tag_t* cs = nullptr;
  if (report_uf_error("UF_MODL_ask_feat_relatives",
                      UF_MODL_ask_feat_relatives(feature, &np, &ps, &nc, &cs)) == 0) {
    progress_debug("IFO : Num Parents = %d\n", np);
    for (int i = 0; i < np && ps; ++i) list_object("Parent", ps[i]);
    progress_debug("IFO : Num Children = %d\n", nc);
    for (int i = 0; i < nc && cs; ++i) list_object("Child", cs[i]);
  }
  UF_free(ps);
  UF_free(cs);
}

// The block's string already made for this axis, or -1.
int string_of_axis(const gco_block* block, tag_t tag) {
  // Compares the entity type as well as the id, because an entity of another type with the same id
  // must not count as this axis. Slots without a header are passed over.
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id == static_cast<int>(tag) && s.header && s.header->type == GCO_STRING) return i;
  }
  return -1;
}

}  // namespace

// Returns 0 when the axis is added, or when it has no owning feature and nothing is added. It
// returns -1 for an axis that is passed over or cannot be built, so -1 does not always mean an
// error. Other values are NX statuses.
int RD_datum_axis_UG(tag_t tag, int layer, gco_block* block) {
  if (!block) return -1;
  nx_obj_disp_props props;
  if (report_uf_error("UF_OBJ_ask_display_properties",
                      UF_OBJ_ask_display_properties(tag, &props)) != 0)
    return -1;
  const char visible = props.blank_status != 0 ? 'n' : 'y';
  char name[NXK_TEXT_BUFSIZE] = {};
  if (UF_OBJ_ask_name(tag, name) != 0) name[0] = '\0';

  tag_t feature = NULL_TAG;
  const int fst = UF_MODL_ask_object_feat(tag, &feature);
  if (fst != 0) return report_uf_error("UF_MODL_ask_object_feat", fst);
  if (feature == NULL_TAG) return 0;
  std::string ftype, fname;
  feature_words(feature, &ftype, &fname);
  progress_debug("INFO : Datum Axis (Type %s) Tag %d has name '%s' and feature tag %d '%s'\n",
                 ftype.c_str(), static_cast<int>(tag), name, static_cast<int>(feature),
                 fname.c_str());
  // An empty type, left when NX gives none, also fails this search and is passed over like a
  // subordinate axis.
  if (ftype.find("DATUM_AXIS") == std::string::npos) {
    progress_debug("INFO : Subordinate Datum Axis - NOT processed\n");
    return -1;
  }
  // The listing offers every datum axis twice.
  const int made = string_of_axis(block, tag);
  if (made >= 0) {
    progress_debug("INFO : Datum Axis already processed at gco id %d\n", made);
    return -1;
  }
  progress_debug("INFO : Standalone Datum Axis - to be processed\n");
  list_feature_context(feature);

  double origin[3] = {0, 0, 0}, dir[3] = {0, 0, 0};
  const int pst = UF_MODL_ask_datum_axis_parms(feature, origin, dir);
  if (pst != 0) {
    // The expected status is kept out of the log, but the axis is skipped either way.
    if (pst != kNoAxisParms) report_uf_error("UF_MODL_ask_datum_axis_parms", pst);
    return -1;
  }
  // Origin and length are lengths of the part: in run units, as the curves are.
  const double f = ug_part_to_run_factor();
  int result = 0;
  double length = 0;
  const int sst = UF_MODL_ask_daxis_size(tag, &length);
  if (sst == 0) {
    progress_debug("INFO : Datum Axis Length = %f\n", length);
    // Each source handles the factor itself: this one here, the bounding box inside its formula,
    // while the default length is used as it stands. Scaling again further down would count the
    // factor twice.
    length *= f;
  } else {
    if (ug_read_state.debug) report_uf_error("UF_MODL_ask_daxis_size", sst);
    double box[6] = {};
    const int bst = report_uf_error("UF_MODL_ask_bounding_box", UF_MODL_ask_bounding_box(tag, box));
    if (bst == 0) {
      // The diagonal of the box around a straight segment is the segment's length, whatever its
      // direction. Corners (0, 0, 0) and (3, 4, 12) give the root of 9 + 16 + 144, which is 13.
      length = f * std::sqrt((box[3] - box[0]) * (box[3] - box[0]) +
                             (box[4] - box[1]) * (box[4] - box[1]) +
                             (box[5] - box[2]) * (box[5] - box[2]));
    } else {
      length = UG_DATUM_AXIS_DEFAULT_LENGTH;
      // The axis is still added with the default length, and the caller gets the status of the
      // failed box query.
      result = bst;
    }
  }
  progress_debug("     :         Pt (%f %f %f)\n", origin[0], origin[1], origin[2]);
  double start[3], end[3];
  // The direction is not scaled, since length already carries the factor. With a factor of 0.1,
  // origin (10, 0, 0), direction (0, 0, 1) and NX length 50, the start is (1, 0, 0), the length 5
  // and the end (1, 0, 5).
  for (int k = 0; k < 3; ++k) {
    start[k] = origin[k] * f;
    end[k] = start[k] + length * dir[k];
  }
  progress_debug("INFO : Datum Axis Org (%f %f %f)\n", start[0], start[1], start[2]);
  progress_debug("     :         Normal (%f %f %f)\n", dir[0], dir[1], dir[2]);
  progress_debug("     :         Pt 2   (%f %f %f)\n", end[0], end[1], end[2]);

  // Room is made before the string is created, so a block that cannot grow leaves no string
  // behind.
  if (block->count >= block->capacity && grow_gco_block(block, block->count + 1) != 0) return -1;
  if (block->count >= block->capacity) return -1;
  gco::string* s = nullptr;
  if (create_line_string(start, end, &s) != 0 || !s) return -1;
  const int id = block->count;
  // This reference is taken after the block has grown and is not used once the count has moved on;
  // the attribute call goes by index.
  gco_slot& slot = block->slots[id];
  slot.record = s;
  slot.id = static_cast<int>(tag);
  slot.header = create_entity_header(600, GCO_STRING, layer, 'm', 'y', visible, 'n');
  block->count++;
  add_text_attribute_u(block, id, UG_CSYS_TYPE_CODE, "CSYS_TYPE", "Axis");
  return result;
}

int RD_datum_plane_UG(tag_t tag, int /*layer*/, gco_block* block) {
  return get_datum_plane_data(tag, block);
}

// Picks the reader by NX type. The three outputs are optional and may be null. For a supported
// type, gco_type and word are set even if the read fails, so the caller can still name what was
// tried; for another type only nx_type is set and the result stays -1.
int RD_surface_UG(tag_t tag, gco_slot* slot, int* gco_type, const char** word, int* nx_type) {
  int type = 0, subtype = 0, layer = 0, shown = 0, colour = 0, font = 0, width = 0;
  ask_ug_object_display_info(tag, &type, &subtype, &layer, &shown, &colour, &font, &width);
  if (nx_type) *nx_type = type;
  int result = -1;
  switch (type) {
    case UF_bsurface_type:
      result = read_bsurface_ug(tag, slot);
      if (gco_type) *gco_type = GCO_PSURFACE;
      if (word) *word = "bsurface";
      break;
    case UF_plane_type:
      result = read_plane_ug(tag, slot);
      if (gco_type) *gco_type = GCO_PLANE;
      if (word) *word = "plane";
      break;
    default:
      progress_error("Error - unsupported surface type %d\n", type);
      break;
  }
  return result;
}
