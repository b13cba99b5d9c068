/*
 * Turns dittos, the placed uses of a detail, into kernel lists of bodies and then into instances
 * under an assembly. wr_detail_ps builds the bodies of a detail once per signed scale, calls
 * itself through detail_entity_bodies for nested dittos, and keeps the lists in the caller's
 * cache. Nested dittos go into the ditto table marked done, so the final pass starts only from
 * entries not marked. That pass, instance_recorded_dittos_ps, must run after the details are
 * built; it places flat copies or nested assemblies depending on ps_assy_code, then deletes the
 * lists and empties the table. A kernel memory failure travels in the shared ps_error_word, which
 * the loops test to stop early.
 */
#include "programs/kestrow/details_dittos.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "brep/check/check_values.h"
#include "brep/check/topology_check.h"
#include "brep/shapes/sheet_from_surface.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/psurface.h"
#include "gco/slot_access.h"
#include "gco/solid_summary.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/surfaces/surface_recognition.h"
#include "parasolid/bridge/open_solid_fixed_ps.h"
#include "parasolid/bridge/open_solid_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/solid_ps.h"
#include "parasolid/builder/fsol_body.h"
#include "parasolid/builder/primitive_bodies.h"
#include "parasolid/builder/sheet_bodies.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"
#include "programs/kestrow/csg_solids.h"
#include "programs/kestrow/entity_bodies.h"
#include "programs/kestrow/ps_part_writer.h"

namespace {

// Absolute, not relative: it decides whether a cached detail fits a ditto's scale and whether a
// scale differs enough from 1 to need a transform.
constexpr double SCALE_TOL = 1e-7;
constexpr double ORTHO_TOL = 1e-6;
constexpr int MEMORY_EXHAUSTED = 901;
// Up to 19 details may be in progress at once; a twentieth is refused before it is pushed.
// copy_ditto_list_ps uses the same limit on its own depth, which starts at 1.
constexpr int MAX_DITTO_DEPTH = 19;
constexpr int MODEL_TAKEN = 13204;
constexpr int MODEL_GIVEN = 13205;
// Size recorded for a detail when the memory difference comes out negative, so the cache never
// holds a size below zero.
constexpr double NEGATIVE_SIZE_STANDIN = 1000000.0;
// MERGEN answers that are not worth a line: nothing to merge (48) and 10.
constexpr int MERGEN_NOTHING = 48;
constexpr int MERGEN_QUIET = 10;

// Details being built, outermost first: a detail met again inside itself, or nesting past
// the copy depth, is refused rather than recursed into.
std::vector<int> details_in_progress;

// Pops on every way out of wr_detail_ps, including the early error returns. A copy would pop a
// second time and drop the enclosing detail, hence the deleted copy operations.
struct detail_in_progress_guard {
  explicit detail_in_progress_guard(int id) { details_in_progress.push_back(id); }
  ~detail_in_progress_guard() { details_in_progress.pop_back(); }
  detail_in_progress_guard(const detail_in_progress_guard&) = delete;
  detail_in_progress_guard& operator=(const detail_in_progress_guard&) = delete;
};

// Zero counts as positive, so a degenerate matrix is treated as not mirrored.
double sign_of(double v) { return v < 0.0 ? -1.0 : 1.0; }

double model_stat(int token) {
  double v = 0.0;
  int err = 0;
  OUSTAT(&token, &v, &err);
  return v;
}

// Takes 0 (never created) and -1 (detail without bodies) as nothing to delete, so callers can pass
// table entries and unused transforms unchecked. The kernel's error is dropped.
void delete_entity(int tag) {
  int err = 0;
  if (tag > 0) DELENT(&tag, &err);
}

// Reads the second type token the kernel returns, the one compared with PSK_CLASS_BODY and
// PSK_CLASS_LIST. Returns 0, which is taken as neither, when fewer than two tokens come back; *err
// tells a kernel failure from that.
int entity_class(int tag, int* err) {
  int types[4] = {0, 0, 0, 0}, n = 0;
  const int max = 4;
  ENENTY(&tag, &max, types, &n, err);
  return n >= 2 ? types[1] : 0;
}

// An empty result means either an empty list or a failure, so callers must look at *err. Kernel
// list positions start at 1.
std::vector<int> list_items(int list, int* err) {
  std::vector<int> out;
  int n = 0;
  COLIST(&list, &n, err);
  if (*err || n <= 0) return out;
  out.resize(static_cast<size_t>(n));
  const int first = 1;
  GTTGLI(&list, &first, &n, out.data(), err);
  if (*err) out.clear();
  return out;
}

// Tries the solid first and, if that fails, sews the faces. Only a real solid gives 0: when sewing
// leaves sheets the status is non-zero even if the sewing itself reported 0. The attempt is
// recorded in bsolid_results before it is made, so a failed solid still has its entry.
int brep_solid_bodies(gco_block* block, int id, std::vector<int>* tags, std::string* label) {
  bsolid_result rec;
  rec.slot_id = block->slots[id].id;
  rec.gco_id = id;
  bsolid_results.push_back(rec);
  // An index rather than a reference, since it stays valid if the shared vector grows and
  // reallocates during the calls below.
  const size_t r = bsolid_results.size() - 1;
  int body = 0;
  if (wr_brep_solid_ps(block, id, &body) == 0 && body != 0) {
    bsolid_results[r].success = 1;
    tags->assign(1, body);
    return 0;
  }
  progress_error("Solid write failure - retry as sheet bodies\n");
  tags->clear();
  const int status = open_solid_path_ps(block, id, tags);
  *label = "solid face";
  // Sewing counts as success only when exactly one body is left and the kernel calls it solid; a
  // single closed-looking sheet does not pass.
  int type = 0, err = 0;
  if (tags->size() == 1) ENBYTY(&(*tags)[0], &type, &err);
  if (tags->size() == 1 && err == 0 && type == PSK_BODY_SOLID) {
    progress_info("Solid Body successfully created by Sewing\n");
    bsolid_results[r].success = 1;
    *label = "solid";
    return 0;
  }
  run_status.write_status = 1;
  return status != 0 ? status : -1;
}

// A failed merge is only logged: the body is used as it is, whether or not anything was merged.
void merge_body(int body) {
  int err = 0;
  MERGEN(&body, &err);
  if (err == 0) {
    progress_info("Entities merged via MERGEN on tag %d\n", body);
  } else if (err != MERGEN_NOTHING && err != MERGEN_QUIET) {
    progress_error("Error %d in MERGEN call for BODY tag %d\n", err, body);
  }
}

// State for one detail while its entities are built. The pointers are borrowed from the running
// wr_detail_ps, and nested points to a local array there, so this must not outlive that call. The
// scratch block is owned and released by the destructor.
struct detail_work {
  gco_block* block = nullptr;
  double scale = 1.0;              // x times the ditto's scale
  const double* nested = nullptr;  // accumulated matrix for nested dittos
  ps_detail_cache* cache = nullptr;
  ps_ditto_table* dittos = nullptr;
  double added_size = 0;  // cached sizes of nested dittos
  gco_block scratch;
  ~detail_work() { release_scratch_block(&scratch); }
};

// Bodies of one entity of a detail. [out] tags, label. Returns the entity's status.
int detail_entity_bodies(detail_work* w, int e, std::vector<int>* tags, std::string* label) {
  gco_block* block = w->block;
  // Entities whose kind is switched off return 0 with no tags, which the caller passes over in
  // silence rather than logging as a failure.
  const bool wires = ps_bridge_options.create_wire_code != 0;
  const bool surfaces = entity_mask[MASK_SURFACE] != 0;
  tags->clear();
  // Cases that make one body set body and break, and the tag is stored at the end. Cases that can
  // make several fill tags themselves and return directly.
  int body = 0, status = 0;
  switch (gco_slot_type(block, e)) {
    case GCO_POINT:
      if (!wires) return 0;
      *label = "point";
      status = wr_point_ps(block, e, &body);
      break;
    case GCO_CONIC:
    case GCO_STRING:
    case GCO_PCURVE:
      if (!wires) return 0;
      *label = gco_slot_type(block, e) == GCO_CONIC    ? "conic wire"
               : gco_slot_type(block, e) == GCO_STRING ? "string wire"
                                                       : "curve wire";
      status = wr_wire_body_ps(block, e, &body);
      break;
    case GCO_PSURFACE: {
      auto* s = static_cast<gco::psurface*>(block->slots[e].record);
      if (s->kind == 'n') {
        if (!surfaces) return 0;
        *label = "open solid surface";
        {
          // The tolerance is 1e-4 divided by the units factor, with a factor of zero or less taken
          // as 1. A factor of 25.4, for example, gives about 3.9e-6.
          const double units = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
          status = nurbs_surface_sheet_ps(block, e, &w->scratch, 1e-4 / units, false, tags);
          // These two codes have their own meaning inside the sheet builder; outside it they are
          // an ordinary failure.
          if (status == kScratchUnavailable || status == kSurfaceNotCopied) status = -1;
        }
        if (status == 0) return 0;
        // Without filefail a failed surface gives up all its sheets, so no partial surface gets
        // into the detail.
        if (ps_bridge_options.filefail == 0 || tags->empty()) {
          tags->clear();
          return status;
        }
        // With filefail the bodies made are kept; the failure is still logged.
        progress_error("Error in creation of gco id %d %s\n", e, label->c_str());
        return 0;
      }
      *label = "surface";
      status = wr_surface_sheet_ps(block, e, &body);
      break;
    }
    case GCO_CYLINDER:
    case GCO_CONE:
    case GCO_SPHERE:
    case GCO_TORUS: {
      // Indexed by type minus GCO_CYLINDER, so the four type codes must stay consecutive and in
      // this order.
      static const char* const names[] = {"cylinder", "cone", "sphere", "torus"};
      *label = names[gco_slot_type(block, e) - GCO_CYLINDER];
      status = wr_surface_sheet_ps(block, e, &body);
      break;
    }
    case GCO_TCYLINDER:
    case GCO_SREVOLUTION:
      if (!surfaces) return 0;
      *label = "surface";
      status = wr_swept_surface_ps(block, e, &body);
      break;
    case GCO_FACE: {
      *label = "face";
      int count = 0;
      return wr_face_ps(block, e, tags, &count);
    }
    case GCO_BSOLID:
      *label = "detail solid";
      return brep_solid_bodies(block, e, tags, label);
    case GCO_OSOLID:
      *label = "open solid face";
      return open_solid_path_ps(block, e, tags);
    case GCO_FSOL: {
      *label = "detail fsolid";
      int count = 0;
      return isolated_fsol_to_ps(&block->slots[e], &count, tags);
    }
    case GCO_PSOL: {
      std::string kind;
      status = wr_primitive_solid_ps(block, e, &body, &kind);
      *label = "detail " + kind;
      break;
    }
    case GCO_CSOL:
      *label = "detail csgsol";
      return wr_csg_solid_ps(block, e, tags);
    case GCO_DITTO: {
      *label = "detail ditto";
      int sub_id = 0, sub_tf = 0;
      double sub_size = 0;
      // If the cache has not grown after the call, the nested detail was reused. A newly built one
      // already shows in the enclosing detail's memory difference, so only a reused one has its
      // size added; adding both would count the new one twice.
      const size_t cached_before = w->cache->detail_id.size();
      status = wr_detail_ps(block, e, w->scale, w->nested, &sub_id, &sub_tf, w->cache, &sub_size,
                            w->dittos);
      // A nested detail with no entities (0) or no bodies (-1) returns status 0 but has no list to
      // record.
      if (status != 0 || sub_id < 1) return status;
      tags->assign(1, sub_id);
      // The nested list itself becomes a member of the enclosing detail's list. The entry marked
      // done keeps its transform, which the final pass finds again by searching the table for the
      // list tag.
      add_ps_ditto(w->dittos, sub_id, e, sub_tf, 1);
      progress_info("gco id %d PS id %d  transform %d ", e, sub_id, sub_tf);
      progress_blank(" ditto defined\n");
      if (w->cache->detail_id.size() == cached_before) w->added_size += sub_size;
      return 0;
    }
    default:
      return 0;
  }
  if (body != 0) tags->assign(1, body);
  return status;
}

}  // namespace

void clear_ps_detail_cache(ps_detail_cache* cache) { *cache = ps_detail_cache{}; }
void clear_ps_ditto_table(ps_ditto_table* table) { *table = ps_ditto_table{}; }

// The four vectors run in parallel and are read with one index, so entries are to be added only
// through here, all four together.
int add_ps_ditto(ps_ditto_table* table, int list_tag, int gco_id, int transform, int done) {
  table->list_tag.push_back(list_tag);
  table->gco_id.push_back(gco_id);
  table->transform.push_back(transform);
  table->done.push_back(done);
  return static_cast<int>(table->list_tag.size()) - 1;
}

// m holds a 3 x 3 matrix followed by a translation. The kernel matrix wants the transposed layout
// with the translation in the fourth column: m[1] goes to c[1][0] and then to k[4]. The matrix
// must be near orthogonal, but its length is not kept, since the rows are rebuilt as unit vectors;
// scale therefore has to be applied to the bodies instead.
int create_ps_transform(const double m[12], int* transform) {
  double c[3][3];
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) c[j][i] = m[3 * i + j];
  const double skew = (c[0][0] * c[1][0] + c[0][1] * c[1][1] + c[0][2] * c[1][2]) +
                      (c[1][0] * c[2][0] + c[1][1] * c[2][1] + c[1][2] * c[2][2]) +
                      (c[2][0] * c[0][0] + c[2][1] * c[0][1] + c[2][2] * c[0][2]);
  if (std::fabs(skew) > ORTHO_TOL) {
    progress_error("Error in transformation - not-orthogonal\n");
    return -1;
  }
  // Rows rebuilt from cross products, each kept on the side of the row it replaces.
  const int order[3][3] = {{2, 0, 1}, {0, 1, 2}, {1, 2, 0}};
  // Row 2 is rebuilt from rows 0 and 1, then row 0 from rows 1 and the new 2, then row 1 from the
  // two new ones, so the last step leaves all three perpendicular. The sign keeps handedness: rows
  // (1,0,0), (0,1,0), (0,0,-1) give a cross product (0,0,1) with dot -1, so row 2 stays (0,0,-1).
  for (const auto& o : order) {
    double row[3];
    if (vec_unit_cross(c[o[1]], c[o[2]], row, ORTHO_TOL) != 0) {
      progress_error("Error in transformation definitio\n");
      return -1;
    }
    const double dot = row[0] * c[o[0]][0] + row[1] * c[o[0]][1] + row[2] * c[o[0]][2];
    const double s = dot > 0.0 ? 1.0 : -1.0;
    for (int k = 0; k < 3; ++k) c[o[0]][k] = s * row[k];
  }
  double k[16] = {0};
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; i < 3; ++i) k[4 * r + i] = c[r][i];
    // Only the translation is converted to kernel lengths; the rotation part has no unit.
    k[4 * r + 3] = m[9 + r] / ps_length_scale;
  }
  k[15] = 1.0;
  int err = 0;
  CRETFM(k, transform, &err);
  if (err) {
    progress_error("Error %d in creation of transformation\n", err);
    return -1;
  }
  return 0;
}

// Empty when the id is not a ditto or its detail has no tag text; build_detail_assembly_ps then
// attaches no name.
std::string detail_name_ps(gco_block* block, int ditto_id) {
  gco::ditto* d = gco_record_of<gco::ditto>(block, ditto_id, GCO_DITTO);
  if (!d) return "";
  char text[256] = {0};
  if (copy_tag_attr(block, d->detail_id, text, sizeof text) != 0) return "";
  return text;
}

// Looks for the detail in the cache, builds it if no entry fits, and then makes this ditto's
// transform. Bodies carry the full scale and any mirroring, so the transform is a plain rotation
// and translation. A return of 0 does not promise a list: *ps_id is 0 for a detail without
// entities and -1 when none gave a body, so callers must test for a tag of at least 1.
int wr_detail_ps(gco_block* block, int ditto_id, double scale, const double matrix[9], int* ps_id,
                 int* transform, ps_detail_cache* cache, double* size, ps_ditto_table* dittos) {
  *ps_id = 0;
  *transform = 0;
  *size = 0;
  gco::ditto* d = gco_record_of<gco::ditto>(block, ditto_id, GCO_DITTO);
  if (!d) {
    progress_error("Error - gco id %d is not a ditto\n", ditto_id);
    return -1;
  }
  gco::detail* det = gco_record_of<gco::detail>(block, d->detail_id, GCO_DETAIL);
  if (!det) {
    progress_error("Error - ditto gco id %d names no detail\n", ditto_id);
    return -1;
  }
  if (det->num_ents <= 0 || !det->ent_ids) return 0;
  double dm = 0, am = 0;
  matrix_determinant3(d->transform, &dm);
  matrix_determinant3(matrix, &am);
  // m is the ditto's own handedness and p that of all enclosing dittos. With an enclosing scale of
  // 2 and a ditto scale of 3, a mirrored ditto in an unmirrored parent gives -6. When both are
  // mirrored the result is +6, and the ditto shares its bodies with an unmirrored use at that
  // scale.
  const double m = sign_of(dm), p = sign_of(am);
  double nested[9];
  // Accumulated matrix passed to dittos inside this detail, where its determinant gives their p.
  mat3_multiply(matrix, d->transform, nested);
  const double own_scale = scale * d->scale;
  const double signed_scale = own_scale * m * p;

  auto make_ditto_transform = [&]() -> int {
    double t[12];
    // Multiplying all nine entries by -1 flips the determinant, so a mirrored matrix becomes a
    // proper rotation; the reflection taken out here is put into the bodies.
    for (int i = 0; i < 9; ++i) t[i] = m * d->transform[i];
    // The translation takes the enclosing scale, not the ditto's own, because the parent transform
    // no longer scales. The factor p cancels the sign taken out of the parents: with scale 2 and
    // mirrored parents, an offset of 10 becomes -20.
    for (int i = 0; i < 3; ++i) t[9 + i] = p * scale * d->transform[9 + i];
    if (create_ps_transform(t, transform) != 0) {
      progress_error("  Error creating ditto transformation\n");
      return -1;
    }
    return 0;
  };

  for (size_t k = 0; k < cache->detail_id.size(); ++k) {
    if (cache->detail_id[k] != d->detail_id) continue;
    // Tested before the scale, so one failure of a detail refuses every later ditto of it at any
    // scale.
    if (cache->list_tag[k] < 0) {
      progress_error("Error - detail already processed and failed\n");
      return -1;
    }
    if (std::fabs(cache->scale[k] - signed_scale) > SCALE_TOL) continue;
    // Assemblies can share one list among several dittos. For flat copies each ditto gets a list
    // with its own tag, because copy_ditto_list_ps goes down once for each table entry with a
    // matching tag, and a shared tag would place bodies several times.
    if (ps_bridge_options.ps_assy_code != 0) {
      *ps_id = cache->list_tag[k];
    } else {
      int err = 0;
      COPYEN(&cache->list_tag[k], ps_id, &err);
      if (err) {
        progress_error("Error %d in copy of entity tag %d for ditto\n", err, cache->list_tag[k]);
        return -1;
      }
    }
    *size = cache->size[k];
    if (make_ditto_transform() != 0) return -1;
    progress_info("Existing detail gco id %d ps list tag %d transformation %d\n", d->detail_id,
                  *ps_id, *transform);
    return 0;
  }

  bool cycle = false;
  for (int id : details_in_progress) cycle = cycle || id == d->detail_id;
  // Tested before the guard adds this detail, so a refusal leaves details_in_progress as it was.
  if (cycle || static_cast<int>(details_in_progress.size()) >= MAX_DITTO_DEPTH) {
    progress_error("Error in nested ditto processing\n");
    return -1;
  }
  detail_in_progress_guard guard(d->detail_id);

  int scale_tf = 0, mirror_tf = 0, err = 0;
  // At scale 1 no transform is made; scale_tf stays 0 and the bodies are left alone. Otherwise the
  // scaling is about the origin, and the ditto's translation is scaled separately.
  if (std::fabs(own_scale - 1.0) > SCALE_TOL) {
    const double origin[3] = {0, 0, 0};
    CREQSC(origin, &own_scale, &scale_tf, &err);
    if (err) {
      progress_error("Error %d in creation of detail scale transformation\n", err);
      return -1;
    }
  }
  if (m * p < 0) {
    // Reflection through the origin, the exact counterpart of the factor -1 taken out of the
    // matrices.
    const double flip[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    CRETFM(flip, &mirror_tf, &err);
    if (err) {
      progress_error("Error %d in creation of detail mirror transformation\n", err);
      delete_entity(scale_tf);
      return -1;
    }
  }
  // Every exit from here to the end of the entity loop must call this. The bodies have the
  // transforms applied to them, so they do not need these entities later.
  auto drop_transforms = [&] {
    delete_entity(scale_tf);
    delete_entity(mirror_tf);
  };
  const double taken0 = model_stat(MODEL_TAKEN), given0 = model_stat(MODEL_GIVEN);
  progress_info("Detail gco id %d - begin processing\n", d->detail_id);

  detail_work w;
  w.block = block;
  w.scale = own_scale;
  w.nested = nested;
  w.cache = cache;
  w.dittos = dittos;
  std::vector<int> all;
  for (int n = 0; n < det->num_ents; ++n) {
    const int e = det->ent_ids[n];
    gco_slot* s = gco_slot_at(block, e);
    // Unusable slots and entities outside realm 'm' are skipped without a message and do not fail
    // the detail.
    if (!s || s->id < 0 || !s->header || !s->record || s->header->realm != 'm') continue;
    std::vector<int> tags;
    std::string label;
    const int status = detail_entity_bodies(&w, e, &tags, &label);
    // Tested before the status, because once kernel memory has run out no further entity should be
    // tried, whatever this one returned.
    if (ps_error_word == MEMORY_EXHAUSTED) {
      drop_transforms();
      return -1;
    }
    if (status != 0) {
      progress_error("Error in creation of gco id %d %s\n", e, label.c_str());
      // Other entity types that fail are left out and the detail goes on. A failed CSG solid
      // without filefail fails the whole detail, cached with tag -1. With filefail, the bodies it
      // handed back are kept and go through the steps below.
      if (gco_slot_type(block, e) == GCO_CSOL) {
        if (ps_bridge_options.filefail == 0) {
          cache->detail_id.push_back(d->detail_id);
          cache->list_tag.push_back(-1);
          cache->scale.push_back(signed_scale);
          cache->size.push_back(0);
          drop_transforms();
          return -1;
        }
      } else {
        continue;
      }
    }
    if (!tags.empty()) {
      progress_info("gco id %d  ", e);
      if (tags.size() == 1) {
        progress_blank("PS id %d ", tags[0]);
      } else {
        progress_blank("multiple bodies ");
      }
      progress_blank("    ent type %s created\n", label.c_str());
      const bool is_ditto = gco_slot_type(block, e) == GCO_DITTO;
      for (int body : tags) {
        // Lists from nested dittos were already built with this detail's scale and mirroring
        // passed down. Applying the transforms again would scale them twice: 2 would become 4.
        if (!is_ditto && scale_tf) {
          APPTRA(&body, &scale_tf, &err);
          if (err) {
            progress_error("Error %d in detail scaling\n", err);
            drop_transforms();
            return -1;
          }
        }
        if (!is_ditto && mirror_tf) {
          APPTRA(&body, &mirror_tf, &err);
          if (err) {
            progress_error("Error %d in detail mirroring\n", err);
            drop_transforms();
            return -1;
          }
        }
        int cerr = 0;
        if (ps_bridge_options.mergen != 0 && entity_class(body, &cerr) == PSK_CLASS_BODY) merge_body(body);
      }
      all.insert(all.end(), tags.begin(), tags.end());
    }
    if (status != 0) break;  // a CSG solid kept under filefail is the last entity
  }
  drop_transforms();

  int list = -1;
  if (all.empty()) {
    progress_error("Error - Detail gco id %d processed with no bodies created\n", d->detail_id);
    run_status.write_status = 1;
  } else {
    // Even a single body goes into a list, so a positive *ps_id names a list in both cases.
    if (create_tag_list_ps(all.data(), static_cast<int>(all.size()), &list) != 0) {
      progress_error("Error in tag list generation\n");
      return -1;
    }
    if (all.size() == 1) {
      progress_info("Detail gco id %d processed with single body created ps list tag %d\n",
                    d->detail_id, list);
    } else {
      progress_info("Detail gco id %d processed with %d bodies created, ps list tag %d\n",
                    d->detail_id, static_cast<int>(all.size()), list);
    }
  }
  *ps_id = list;
  const double taken1 = model_stat(MODEL_TAKEN), given1 = model_stat(MODEL_GIVEN);
  // Memory taken less memory given back while building, plus the reused nested details. If taken
  // goes from 1000 to 1800, given from 200 to 300, and 50 is added, the size is 800 - 100 + 50 =
  // 750.
  double grown = (taken1 - taken0) - (given1 - given0) + w.added_size;
  if (grown < 0) {
    progress_info("Negative size %d %d %d %d %d\n", static_cast<int>(taken1),
                  static_cast<int>(given1), static_cast<int>(taken0), static_cast<int>(given0),
                  static_cast<int>(w.added_size));
    grown = NEGATIVE_SIZE_STANDIN;
  }
  *size = grown;
  // Stored even when list is -1, so another ditto of a detail without bodies stops at the cache
  // test instead of building it again.
  cache->detail_id.push_back(d->detail_id);
  cache->list_tag.push_back(list);
  cache->scale.push_back(signed_scale);
  cache->size.push_back(grown);
  progress_info("Detail %d created at scale %f\n", d->detail_id, signed_scale);
  return make_ditto_transform();
}

// Walks one list depth first and puts a moved copy of each body straight into the assembly.
// stack[0] to stack[depth - 1] are the transforms from the outermost ditto down to this list; the
// caller fills them before the call. The first failure ends the walk, and copies already placed
// stay in the assembly.
int copy_ditto_list_ps(const ps_ditto_table& dittos, int index, int depth, std::vector<int>* stack,
                       int assembly) {
  const int list = dittos.list_tag[static_cast<size_t>(index)];
  const int gco_id = dittos.gco_id[static_cast<size_t>(index)];
  progress_info("Copy ditto entity list tag %d for gco ditto id %d\n", list, gco_id);
  print_time_stamp();
  int err = 0, n = 0;
  COLIST(&list, &n, &err);
  if (err) {
    progress_error("Ditto list %d processing error %d\n", list, err);
    return err;
  }
  progress_info("Ditto list %d contains %d items\n", list, n);
  std::vector<int> items(static_cast<size_t>(n > 0 ? n : 0));
  if (n > 0) {
    const int first = 1;
    GTTGLI(&list, &first, &n, items.data(), &err);
    if (err) {
      progress_error("Ditto list %d extraction error %d\n", list, err);
      return err;
    }
  }
  int code = 0;
  for (int item : items) {
    if (code != 0) break;
    const int cls = entity_class(item, &err);
    if (err) {
      progress_error("Ditto list %d entity extraction error %d\n", list, err);
      return err;
    }
    if (cls == PSK_CLASS_BODY) {
      int copy = 0;
      probe_ps_status("Pre COPYEN");
      COPYEN(&item, &copy, &err);
      probe_ps_status("Post COPYEN");
      if (err) {
        // Passes the kernel error on to copy_ditto_instances_ps, which sees only -1 otherwise and
        // has to recognise exhausted memory.
        ps_error_word = err;
        progress_error("Error %d in copy of entity tag %d for ditto\n", err, item);
        return -1;
      }
      // Innermost first: at depth 2 the nested ditto's stack[1] is applied before the outer
      // stack[0]. Reversed, the inner offset would not be turned by the outer rotation.
      for (int k = depth - 1; k >= 0; --k) {
        APPTRA(&copy, &(*stack)[static_cast<size_t>(k)], &err);
        if (err) {
          progress_error("Error %d in transformation of entity tag %d for ditto\n", err, item);
          return -1;
        }
      }
      int instance = 0;
      // The instance has no transform, as the copy already lies in its final position.
      const int none = 0, type = PSK_INSTANCE_TYPE;
      probe_ps_status("Pre ditto CREINS");
      CREINS(&assembly, &copy, &none, &type, &instance, &err);
      probe_ps_status("Post ditto CREINS");
      if (err) {
        ps_error_word = err;
        progress_error(" Error %d adding ditto instance\n", err);
        run_status.write_status = 1;
        return -1;
      }
      progress_info("gco id %d PS id %d instance %d ent type ditto body added to assy %d\n", gco_id,
                    copy, instance, assembly);
    } else if (cls == PSK_CLASS_LIST) {
      if (depth > MAX_DITTO_DEPTH) {
        progress_error("Error in nested ditto processing\n");
        return -1;
      }
      for (size_t k = 0; k < dittos.list_tag.size() && code == 0; ++k) {
        if (dittos.list_tag[k] != item) continue;
        // The stack only grows. Entries left over from a deeper branch do no harm, since each
        // level reads only the first depth entries and sets its own before going down.
        if (stack->size() <= static_cast<size_t>(depth)) stack->resize(static_cast<size_t>(depth) + 1);
        (*stack)[static_cast<size_t>(depth)] = dittos.transform[k];
        code = copy_ditto_list_ps(dittos, static_cast<int>(k), depth + 1, stack, assembly);
      }
    }
  }
  progress_info("gco id %d ditto processing complete\n", gco_id);
  print_time_stamp();
  return code;
}

namespace {
// The recorded lists, and the transforms unless instances still hold them.
void delete_ditto_entities(ps_ditto_table* dittos, bool transforms) {
  for (size_t k = 0; k < dittos->list_tag.size(); ++k) {
    delete_entity(dittos->list_tag[k]);
    if (transforms) delete_entity(dittos->transform[k]);
  }
}
}  // namespace

// Flat placement: one failing ditto is not counted in *instances but does not stop the rest, and
// the return is 0 in any case. Only exhausted memory ends the loop early, and the table's entities
// are deleted even then.
int copy_ditto_instances_ps(ps_ditto_table* dittos, int* instances, int assembly) {
  std::vector<int> stack(1, 0);
  for (size_t k = 0; k < dittos->list_tag.size(); ++k) {
    // Nested dittos are reached through the list that contains them; starting from them here would
    // place their bodies without the outer transforms.
    if (dittos->done[k] != 0) continue;
    stack[0] = dittos->transform[k];
    const int code = copy_ditto_list_ps(*dittos, static_cast<int>(k), 1, &stack, assembly);
    if (code == 0) ++*instances;
    if (ps_error_word == MEMORY_EXHAUSTED) {
      // The block is the caller's: it is neither freed nor touched here.
      progress_error("Error - memory exhausted\n");
      run_status.write_status = 1;
      break;
    }
  }
  // The transforms can go too: they were applied to the copies, and the instances do not refer to
  // them.
  delete_ditto_entities(dittos, true);
  return 0;
}

// Turns one detail list into an assembly, recursing into nested lists. (*subs)[k] is the part
// placed for table entry k, or -1 while that entry is unplaced. *sub may be a body instead of an
// assembly when the list has one member, and stays -1 for an empty list even though 0 is returned,
// so callers must test both.
int build_detail_assembly_ps(gco_block* block, const ps_ditto_table& dittos, int index,
                             std::vector<int>* subs, int* sub) {
  *sub = -1;
  const int list = dittos.list_tag[static_cast<size_t>(index)];
  const int gco_id = dittos.gco_id[static_cast<size_t>(index)];
  const char* def_name = "SDL/ZUDO_NAME";
  // Must equal the number of characters in def_name, since the kernel is given a length and not a
  // terminated string.
  const int def_len = 13;
  int name_def = 0, err = 0;
  ENDFNM(def_name, &def_len, &name_def, &err);
  if (err) progress_error("Error %d attempting to get NAME attribute tag\n", err);
  progress_info("Copy ditto entity list tag %d for gco ditto id %d\n", list, gco_id);
  print_time_stamp();
  int n = 0;
  COLIST(&list, &n, &err);
  if (err) {
    progress_error("Detail list %d processing error %d\n", list, err);
    return err;
  }
  progress_info("Detail list %d contains %d items\n", list, n);
  if (n <= 0) return 0;
  int assy = 0;
  const int assy_type = PSK_ASSEMBLY_TYPE;
  CREASS(&assy_type, &assy, &err);
  if (err) {
    progress_error("Detail assembly %d creation error %d\n", list, err);
    return -1;
  }
  const std::string name = detail_name_ps(block, gco_id);
  // Writes one string value with no integer or real values. A failure is logged only, so a part
  // may end up unnamed but is still placed.
  auto attach_name = [&](int owner, const char* fmt) {
    if (name_def == 0 || name.empty()) return;
    const int zero = 0, one = 1, len = static_cast<int>(name.size());
    int aerr = 0;
    CREATT(&owner, &name_def, &zero, nullptr, &zero, nullptr, &one, &len, name.c_str(), &aerr);
    if (aerr) progress_error(fmt, aerr);
  };
  attach_name(assy, "Error %d attaching assembly name attribute\n");
  std::vector<int> items = list_items(list, &err);
  if (err) {
    progress_error("Detail list %d extraction error %d\n", list, err);
    return err;
  }
  *sub = assy;
  int code = 0;
  // part is a copied body or a nested assembly; a tf of 0 places it unmoved.
  auto instance_in = [&](int part, int tf) -> int {
    int instance = 0, ierr = 0;
    const int type = PSK_INSTANCE_TYPE;
    probe_ps_status("Pre detail CREINS");
    CREINS(&assy, &part, &tf, &type, &instance, &ierr);
    probe_ps_status("Post detail CREINS");
    if (ierr) {
      progress_error(" Error %d adding detail instance\n", ierr);
      run_status.write_status = 1;
      return -1;
    }
    progress_info("gco id %d PS id %d instance %d ent type detail body added to assy %d\n", gco_id,
                  part, instance, assy);
    return 0;
  };
  for (int item : items) {
    if (code != 0) break;
    const int cls = entity_class(item, &err);
    if (err) {
      progress_error("Detail list %d entity extraction error %d\n", list, err);
      return err;
    }
    if (cls == PSK_CLASS_BODY) {
      int copy = 0;
      COPYEN(&item, &copy, &err);
      if (err) {
        progress_error("Error %d in copy of entity tag %d for detail\n", err, item);
        return -1;
      }
      // An assembly around one body would add a useless level, so it is deleted and the body takes
      // its place. The name has to be attached again because the first one went with the assembly.
      if (items.size() == 1) {
        DELENT(&assy, &err);
        if (err) {
          progress_error(" Error %d deleting detail assembly\n", err);
          run_status.write_status = 1;
          return -1;
        }
        *sub = copy;
        progress_info("gco id %d PS id %d ent type detail body created\n", gco_id, copy);
        attach_name(copy, "Error %d attaching body name attribute\n");
        break;
      }
      if (instance_in(copy, 0) != 0) return -1;
    } else if (cls == PSK_CLASS_LIST) {
      for (size_t k = 0; k < dittos.list_tag.size(); ++k) {
        // Each occurrence of a list takes the next unplaced table entry, because dittos sharing a
        // list differ only in their transforms. If tag 70 occurs twice and entries 3 and 5 hold
        // it, the first occurrence builds the part and uses transform 3; the second finds that
        // part through the inner search and uses transform 5.
        if (dittos.list_tag[k] != item || (*subs)[k] >= 0) continue;
        int inner = -1;
        for (size_t q = 0; q < dittos.list_tag.size() && inner < 0; ++q)
          if (dittos.list_tag[q] == item && (*subs)[q] >= 0) inner = (*subs)[q];
        if (inner < 0) {
          code = build_detail_assembly_ps(block, dittos, static_cast<int>(k), subs, &inner);
          if (code != 0 || inner < 0) break;
        }
        (*subs)[k] = inner;
        if (instance_in(inner, dittos.transform[k]) != 0) return -1;
        break;
      }
    }
  }
  progress_info("gco id %d ditto processing complete\n", gco_id);
  print_time_stamp();
  return code;
}

// Assembly placement: each outer ditto becomes one instance of its detail's part, and dittos with
// the same list tag share that part. A detail that cannot be built is passed over, while a failed
// instance ends the loop with -1.
int wr_ditto_assemblies_ps(gco_block* block, ps_ditto_table* dittos, int* instances, int assembly) {
  std::vector<int> subs(dittos->list_tag.size(), -1);
  int result = 0;
  for (size_t k = 0; k < dittos->list_tag.size(); ++k) {
    if (dittos->done[k] != 0) continue;
    int sub = -1;
    for (size_t q = 0; q < dittos->list_tag.size() && sub < 0; ++q)
      if (dittos->list_tag[q] == dittos->list_tag[k] && subs[q] >= 0) sub = subs[q];
    if (sub < 0) {
      const int code = build_detail_assembly_ps(block, *dittos, static_cast<int>(k), &subs, &sub);
      if (code == 0 && sub > 0) {
        ++*instances;
      } else {
        if (ps_error_word == MEMORY_EXHAUSTED) {
          progress_error("Error - memory exhausted\n");
          run_status.write_status = 1;
          break;
        }
        continue;
      }
    }
    int instance = 0, err = 0;
    const int type = PSK_INSTANCE_TYPE;
    probe_ps_status("Pre detail CREINS");
    CREINS(&assembly, &sub, &dittos->transform[k], &type, &instance, &err);
    probe_ps_status("Post detail CREINS");
    if (err) {
      progress_error(" Error %d adding detail instance\n", err);
      run_status.write_status = 1;
      result = -1;
      break;
    }
    progress_info("gco id %d PS id %d instance %d ent type detail body added to assy %d\n",
                  dittos->gco_id[k], sub, instance, assembly);
    // Set only once the instance exists, after which later entries with the same list tag can
    // reuse the part.
    subs[k] = sub;
  }
  // The instances of the detail assemblies move by the dittos' transforms: those stay.
  delete_ditto_entities(dittos, false);
  return result;
}

void instance_recorded_dittos_ps(gco_block* block, ps_ditto_table* dittos, int* instances,
                                 int assembly) {
  if (dittos->list_tag.empty()) return;
  progress_info("Copy ditto entity instances \n");
  // ps_assy_code must be the same here as when the details were built, since it also decided there
  // whether dittos share a list or have their own copy.
  const int code = ps_bridge_options.ps_assy_code != 0
                       ? wr_ditto_assemblies_ps(block, dittos, instances, assembly)
                       : copy_ditto_instances_ps(dittos, instances, assembly);
  if (code != 0) run_status.write_status = 1;
  // The lists behind the recorded tags have been deleted by now, so the entries must not be used
  // again.
  clear_ps_ditto_table(dittos);
}
