/*
 * Reads datum planes used by NX features into a GCO block and works out what cuts a trim-sheet
 * feature. read_feature_datum_plane takes the first datum-plane parent of a listed feature and
 * reuses the block slot that carries its tag, or has read_datum_plane_parms fill the next slot
 * with the plane in run units. get_trim_sheet_parents leaves the block alone: it counts the bodies
 * among the parents, then picks a sheet and a datum feature from them, and last walks the
 * references NX gives for the trim. Both rely on feature names containing "DATUM_PLANE".
 */
#include "dbio/src/UG/RD_UG/features/datum_planes.h"

#include <cmath>
#include <cstring>
#include <string>

#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "dbio/src/UG/RD_UG/curves/ug_plane_bsurface.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/plane.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"

namespace {

constexpr int kSheetBody = 5602;
constexpr int kAliveStatus = 3;

// The NX name of a feature ("" when NX cannot give it; the failure reported as `label`).
std::string feature_name(tag_t feature, const char* label, int* status) {
  // Starts null so that a failed call yields "", in which a search for "DATUM_PLANE" finds
  // nothing; callers can search the result without testing the status first.
  char* name = nullptr;
  *status = UF_MODL_ask_feat_name(feature, &name);
  if (*status != 0) report_uf_error(label, *status);
  // The text is copied before UF_free releases NX's buffer, so the result outlives it.
  std::string out = name ? name : "";
  UF_free(name);
  return out;
}

std::string feature_type(tag_t feature, int* status) {
  char* type = nullptr;
  *status = UF_MODL_ask_feat_type(feature, &type);
  if (*status != 0) report_uf_error("Failure from UF_MODL_ask_feat_type", *status);
  std::string out = type ? type : "";
  UF_free(type);
  return out;
}

// Index of the feature of tag t in the list, -1 when it is not there.
int list_index(const feat_struc* feats, int n_feats, tag_t t) {
  for (int j = 0; j < n_feats; ++j)
    if (feats[j].ug_tag == t) return j;
  return -1;
}

// Tells whether feature f lists t as a child. The loop stops at the smaller of the stored count
// and the vector's size, so a count that is too large cannot read past the tags.
bool among_children(const feat_struc& f, tag_t t) {
  for (int k = 0; k < f.num_childs && k < static_cast<int>(f.child_tags.size()); ++k)
    if (f.child_tags[k] == t) return true;
  return false;
}

bool near(double a, double b) { return std::fabs(a - b) < 1e-9; }

// The factor from the part's length unit to the run's.
double origin_scale() {
  // With part factor 1.0 and run factor 25.4, an origin at x = 50.8 becomes 2.0; the reverse
  // pairing turns 2.0 into 50.8. Equal factors, and pairs other than these two, leave lengths as
  // they are.
  const double part = ug_read_state.unit_factor, run = run_options.units_factor;
  if (near(part, 1.0) && near(run, 25.4)) return 0.03937007874015748;
  if (near(part, 25.4) && near(run, 1.0)) return 25.4;
  return 1.0;
}

}  // namespace

int read_datum_plane_parms(tag_t dplane, gco_slot* slot) {
  // A slot that already holds a record is refused, because storing the new pointer would lose the
  // old record.
  if (!slot || slot->record) return -1;
  double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
  char* offset = nullptr;
  char* angle = nullptr;
  const int st = UF_MODL_ask_datum_plane_parms(dplane, origin, normal, &offset, &angle);
  // Both texts are released before the status is tested, so the failure return below does not leak
  // them.
  UF_free(offset);
  UF_free(angle);
  if (st != 0) {
    report_uf_error("UF_MODL_ask_datum_plane_parms", st);
    return -1;
  }
  const double f = origin_scale();
  // Only the origin is a position with a length unit; the normal is a direction and stays
  // unscaled.
  for (double& x : origin) x *= f;
  gco::plane* p = nullptr;
  if (plane_from_point_normal(origin, normal, &p) != 0) return -1;
  // The slot is written only once the record exists, so every failure return leaves it as it was.
  slot->record = p;
  return 0;
}

int read_feature_datum_plane(gco_block* block, int layer, int* count, int* gco_id,
                             const feat_struc* feats, int n_feats, int index) {
  if (!block || !count || !gco_id || !feats || index < 0 || index >= n_feats) return -1;
  const feat_struc& f = feats[index];
  // Zero means no datum plane found yet. It is also tested in the loop condition, so the first
  // matching parent wins and later ones are not asked for their names.
  tag_t plane_feature = 0;
  for (int k = 0; k < f.num_parents && k < static_cast<int>(f.parent_tags.size()) && !plane_feature; ++k) {
    int st = 0;
    if (feature_name(f.parent_tags[k], "UF_MODL_ask_feat_name", &st).find("DATUM_PLANE") !=
        std::string::npos)
      plane_feature = f.parent_tags[k];
  }
  if (!plane_feature) return 0;
  for (int i = 0; i < block->count && block->slots; ++i) {
    // The feature tag stored as slot id is what makes planes shared: a second feature with the
    // same parent gets the existing slot number. The header test comes before the type is read,
    // since a slot may have no header.
    const gco_slot& s = block->slots[i];
    if (s.id == plane_feature && s.header && s.header->type == GCO_PLANE) {
      progress_debug("<FEAT> -     plane_id (%d) already read (gco id = %d)\n", plane_feature, i);
      ++*count;
      *gco_id = i;
      return 0;
    }
  }
  // Slot numbers double as gco ids, so the current count is the id of the next plane; a block
  // holding 7 slots puts it in slot 7 and ends with a count of 8.
  const int id = block->count;
  progress_debug("<FEAT> -     processing plane_id (%d) into gco id %d\n", plane_feature, id);
  if (id >= block->capacity && grow_gco_block(block, id + 1) != 0) {
    progress_debug("<FEAT> - ERROR - reading datum plane entity - ug tag %d)\n", plane_feature);
    return 0;
  }
  // Bound only after the block has had its chance to grow, so that it refers to the slot array in
  // use now.
  gco_slot& slot = block->slots[id];
  if (read_datum_plane_parms(plane_feature, &slot) != 0) {
    progress_debug("<FEAT> - ERROR - reading datum plane entity - ug tag %d)\n", plane_feature);
    return 0;
  }
  // The header and id are set only after the record was read; the lookup above needs both to
  // recognise this plane next time.
  slot.header = create_entity_header(600, GCO_PLANE, layer, 'm', 'y', 'n', 'g');
  slot.id = plane_feature;
  ++*count;
  *gco_id = id;
  // Raising the count last is what takes the slot. The error returns above skip it, so a failed
  // read leaves the block's count unchanged.
  block->count = id + 1;
  progress_debug("<FEAT> -     Finished processing plane_id (%d)\n", plane_feature);
  return 0;
}

int get_trim_sheet_parents(tag_t trim, int index, const feat_struc* feats, int n_feats,
                           int* n_out, std::vector<tag_t>* tags, std::vector<int>* types) {
  // Cleared ahead of the argument checks, so a caller that passed n_out sees zero entries even
  // when -1 is returned.
  if (n_out) *n_out = 0;
  if (!n_out || !tags || !types || !feats || index < 0 || index >= n_feats) return -1;
  tags->clear();
  types->clear();
  const feat_struc& t = feats[index];
  int status = 0;

  // Which parents can trim, and how many bodies they bring.
  int valid = 0, trim_bodies = 0;
  // The first body met is the yardstick: parents on bodies A, A give a count of 1, A, B give 2.
  // Only the answer "exactly one" matters later.
  tag_t trim_body = 0;
  for (int k = 0; k < t.num_parents && k < static_cast<int>(t.parent_tags.size()); ++k) {
    const tag_t p = t.parent_tags[k];
    const int j = list_index(feats, n_feats, p);
    tag_t body = 0;
    // A parent outside the feature list is judged by its body, which must be a sheet to count as
    // valid. A listed parent counts when it names the trim among its children, whatever its body
    // type.
    if (j < 0) {
      status = UF_MODL_ask_feat_body(p, &body);
      if (status != 0) report_uf_error("UF_MODL_ask_feat_body", status);
      int type = 0;
      if (body) {
        status = UF_MODL_ask_body_type(body, &type);
        if (status != 0) report_uf_error("UF_MODL_ask_body_type", status);
      }
      if (type == kSheetBody) ++valid;
    } else if (among_children(feats[j], trim)) {
      ++valid;
      status = UF_MODL_ask_feat_body(p, &body);
      if (status != 0) report_uf_error("UF_MODL_ask_feat_body", status);
    }
    // Parents without a body take no part in the body count. Those with one do, even an unlisted
    // parent whose body is not a sheet.
    if (!body) continue;
    progress_debug("<FEAT> - Possible valid parent trimming obj is of body %d\n", body);
    if (!trim_body) {
      trim_body = body;
      trim_bodies = 1;
    } else if (body != trim_body) {
      ++trim_bodies;
    }
  }
  progress_debug("<FEAT> - Num of potentially valid parents used in this trim = %d\n", valid);
  progress_debug("<FEAT> - Num of trim bodies = %d\n", trim_bodies);

  // Datum-plane features among the parents, and the one sheet body that trims.
  tag_t datum_feature = 0;
  // A second pass is needed because the sheet test below uses the totals of valid parents and
  // bodies, which are complete only after the first.
  for (int k = 0; k < t.num_parents && k < static_cast<int>(t.parent_tags.size()); ++k) {
    const tag_t p = t.parent_tags[k];
    const std::string name = feature_name(p, "Failure from UF_MODL_ask_feat_name", &status);
    const std::string ftype = feature_type(p, &status);
    int otype = 0, osub = 0;
    status = UF_OBJ_ask_type_and_subtype(p, &otype, &osub);
    if (status != 0) report_uf_error("Failure from UF_OBJ_ask_type_and_subtype", status);
    progress_debug("<FEAT> - feat.parent tag %d Feature Name : %s : feature type %s\n", p,
                   name.c_str(), ftype.c_str());
    progress_debug("<FEAT> - Object Type : %d : sub type %d\n", otype, osub);
    // The feature is remembered, not listed yet: it enters the output only if the reference walk
    // meets a datum-plane object.
    if (name.find("DATUM_PLANE") != std::string::npos) {
      int n = 0;
      tag_t* objs = nullptr;
      status = UF_MODL_ask_feat_object(p, &n, &objs);
      if (status != 0) report_uf_error("Failure from UF_MODL_ask_feat_object", status);
      const tag_t obj = n > 0 && objs ? objs[0] : 0;
      UF_free(objs);
      datum_feature = p;
      progress_read("<FEAT> - Datum plane feature %d object %d\n", p, obj);
    } else if (valid >= 1 && trim_bodies == 1 && list_index(feats, n_feats, p) < 0) {
      // Reached only for a parent outside the feature list, when a single body was counted;
      // several candidate bodies would leave the choice open, so no sheet is listed then.
      tag_t body = 0;
      status = UF_MODL_ask_feat_body(p, &body);
      if (status != 0) report_uf_error("UF_MODL_ask_feat_body", status);
      if (!body) continue;
      int btype = 0;
      status = UF_MODL_ask_body_type(body, &btype);
      if (status != 0) report_uf_error("UF_MODL_ask_body_type", status);
      progress_debug("<FEAT> : Trimming body %d (%s) is type %d\n", body, name.c_str(), btype);
      if (btype != kSheetBody) continue;
      progress_read("<FEAT> - feat_name '%s' is a SHEET_BODY and is NOT in the feat struc - "
                    "assuming trim body\n", name.c_str());
      // At most one sheet is taken, and as the reference walk has not run yet it becomes entry 0.
      // Tag and object type are pushed together to keep the two lists parallel.
      if (tags->empty()) {
        tags->push_back(p);
        types->push_back(otype);
      }
    }
  }

  // The references: datum planes and planes are listed, faces only checked.
  tag_t* refs = nullptr;
  char** names = nullptr;
  int n_refs = 0;
  // NX takes an array of features here, so the single trim tag is passed as an array of one.
  tag_t one = trim;
  status = UF_MODL_ask_references_of_features(&one, 1, &refs, &names, &n_refs);
  if (status != 0) report_uf_error("UF_MODL_ask_references_of_features", status);
  progress_debug("<FEAT> - TRIM_SHT feature %d No. of ref parents = %d\n", trim, n_refs);
  for (int k = 0; k < n_refs && refs && names; ++k) {
    const char* rname = names[k] ? names[k] : "";
    progress_debug("<FEAT> - Ref Parent %d tag %d name %s\n", k, refs[k], rname);
    // The kind appears only in the trace line; the branches below go by NX object type.
    const int kind = classify_parent_string(rname);
    int otype = 0, osub = 0;
    status = UF_OBJ_ask_type_and_subtype(refs[k], &otype, &osub);
    if (status != 0) report_uf_error("Failure from UF_OBJ_ask_type_and_subtype", status);
    progress_debug("<FEAT> - Parent %d tag %d name %s type %d sub_type %d ref_type %d\n", k,
                   refs[k], rname, otype, osub, kind);
    // Faces add nothing to the output. This branch checks that the face still exists and traces
    // its geometry.
    if (otype == UF_solid_type && osub == UF_solid_face_subtype) {
      int alive = UF_OBJ_ask_status(refs[k]);
      progress_debug("<FEAT> - Tag %d has status %d\n", refs[k], alive);
      if (alive != kAliveStatus) {
        tag_t next = 0;
        status = UF_MODL_ask_alive_face(refs[k], &next);
        if (status != 0) report_uf_error("UF_MODL_ask_alive_face", status);
        // The successor replaces the old tag in the array, so the later messages and the face
        // query use the live face.
        if (next) refs[k] = next;
        // Without a successor the status becomes 0, which differs from kAliveStatus and so leads
        // to the error line.
        alive = next ? UF_OBJ_ask_status(next) : 0;
        progress_debug("<FEAT> - new tag is '%d', status = %d\n", refs[k], alive);
        if (alive != kAliveStatus && ug_read_state.debug) {
          int suppressed = 0;
          status = UF_MODL_ask_suppress_feature(trim, &suppressed);
          if (status != 0) report_uf_error("UF_MODL_ask_suppress_feature", status);
          progress_debug("<FEAT> - Feature %d - suppress status = %d\n", trim, suppressed);
        }
      }
      if (alive != kAliveStatus) {
        progress_error("<FEAT> - ERROR - face %d is NOT ALIVE\n", refs[k]);
      } else if (ug_read_state.debug) {
        int ftype = 0, norm_dir = 0;
        double pt[3] = {0, 0, 0}, dir[3] = {0, 0, 0}, box[6] = {0, 0, 0, 0, 0, 0};
        double radius = 0.0, rad_data = 0.0;
        status = UF_MODL_ask_face_data(refs[k], &ftype, pt, dir, box, &radius, &rad_data,
                                       &norm_dir);
        if (status != 0) report_uf_error("UF_MODL_ask_face_data", status);
        progress_debug("<FEAT> - Face type : %d norm_dir : %d radius : %g rad_data %g\n", ftype,
                       norm_dir, radius, rad_data);
        progress_debug("<FEAT> - Face box minimum : %f : %f : %f\n", box[0], box[1], box[2]);
        progress_debug("<FEAT> - Face box maximum : %f : %f : %f\n", box[3], box[4], box[5]);
        progress_debug("<FEAT> - Point     : %f : %f : %f \n", pt[0], pt[1], pt[2]);
        progress_debug("<FEAT> - Direction : %f : %f : %f \n", dir[0], dir[1], dir[2]);
      }
    } else if (otype == UF_datum_plane_type) {
      // The reference names the datum object while the output needs its feature, so without a
      // feature from the parent pass the reference is skipped.
      if (!datum_feature) {
        progress_read("<FEAT> : Datum plane feature for parent %d string %s not found\n",
                      refs[k], rname);
        continue;
      }
      progress_read("<FEAT> - Accessing Datum plane feature %d\n", datum_feature);
      double o[3] = {0, 0, 0}, n[3] = {0, 0, 0};
      char* offset = nullptr;
      char* angle = nullptr;
      status = UF_MODL_ask_datum_plane_parms(datum_feature, o, n, &offset, &angle);
      if (status != 0) report_uf_error("UF_MODL_ask_datum_plane_parms", status);
      progress_debug("<FEAT> - Origin : %f : %f : %f\n", o[0], o[1], o[2]);
      progress_debug("<FEAT> - Normal : %f : %f : %f\n", n[0], n[1], n[2]);
      if (offset) progress_debug("<FEAT> - Offset : %s \n", offset);
      if (angle) progress_debug("<FEAT> - Angle : %s \n", angle);
      UF_free(offset);
      UF_free(angle);
      // The parameters above serve only the trace, so the feature is listed even when NX could not
      // give them.
      tags->push_back(datum_feature);
      types->push_back(UF_datum_plane_type);
    } else if (otype == UF_plane_type) {
      double o[3] = {0, 0, 0}, n[3] = {0, 0, 0};
      status = UF_MODL_ask_plane(refs[k], o, n);
      if (status != 0) report_uf_error("UF_MODL_ask_plane", status);
      progress_debug("<FEAT> - Origin : %f : %f : %f\n", o[0], o[1], o[2]);
      progress_debug("<FEAT> - Normal : %f : %f : %f\n", n[0], n[1], n[2]);
      // A plain plane is listed under its own reference tag, since it needs no owning feature.
      tags->push_back(refs[k]);
      types->push_back(UF_plane_type);
    } else {
      progress_read("<FEAT> : Unsupported parent id %d string %s\n", refs[k], rname);
    }
  }
  // The count is needed to release each name as well as the array, so n_refs must keep the value
  // NX returned.
  UF_free_string_array(n_refs, names);
  UF_free(refs);
  *n_out = static_cast<int>(tags->size());
  return status;
}
