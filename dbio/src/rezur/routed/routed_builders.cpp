/*
 * Builds pipe and duct solids along the centreline strings of a routed model. The two primitive
 * builders, for round pipes and rectangular ducts, wrap their input in a psol request, let a
 * converter turn it into a B-rep in a scratch block, stamp the centreline's MIPTR on the result
 * and append it to the model. The single-route builder first cleans up the run's points, then
 * either hands a straight run to the round pipe builder or carries circular sections from joint to
 * joint and has the mitred builder skin them. Temporary entities sit at the end of the block and
 * are removed in reverse order of their making, because a centreline can be dropped only while it
 * is the last counted slot.
 */
#include "dbio/src/rezur/routed/routed_builders.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "brep/shapes/linear_sweep.h"
#include "brep/shapes/pipe_brep.h"
#include "dbio/src/rezur/shapes/mitres.h"
#include "dbio/src/rezur/shapes/shape_support.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/block_copy.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/cont_def.h"
#include "gco/records/feature_info.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/planes_lines.h"

namespace {

// While an NLINE carries this attribute, find_route_pieces takes no NLINE for its MIPTR.
// build_single_route_solid deletes it as its last step.
constexpr int kNlinePropertyDone = 47106;

// The first section's points of a string slot; false for anything else.
bool string_points(gco_block* block, int gco_id, std::vector<double>& p) {
  // Success guarantees at least two points, so callers may read p[0] to p[5] without a further
  // check. Later sections of the string are ignored.
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || !s->record || s->header->type != GCO_STRING) return false;
  const auto* str = static_cast<const gco::string*>(s->record);
  if (str->nsections < 1 || !str->sections || str->sections[0].npoints < 2) return false;
  const gco::string_section& sec = str->sections[0];
  p.assign(sec.points, sec.points + 3 * sec.npoints);
  return true;
}

// Every live scratch slot gets the MIPTR as slot id.
void stamp(gco_block* scratch, int miptr) {
  for (int i = 0; i < scratch->count; ++i)
    if (scratch->slots[i].header && scratch->slots[i].id >= 0) scratch->slots[i].id = miptr;
}

// Removes the temporary centreline in the last counted slot.
void drop_last(gco_block* block, int gco_id) {
  // Does nothing unless gco_id is the last counted slot: lowering the count for a slot further
  // down would cut off a different entity.
  if (gco_id != block->count - 1) return;
  delete_gco_entity(block->slots, gco_id);
  block->slots[gco_id] = gco_slot();
  block->count -= 1;
}

// Appends the stamped scratch block; out id the first appended entity.
int append_scratch(gco_block* scratch, gco_block* block, int miptr, int* out_id) {
  // Stamping comes before the copy so that the appended entities already carry the MIPTR. The
  // count before the copy is the index of the first of them.
  stamp(scratch, miptr);
  const int first = block->count;
  if (copy_gco_block(scratch, block) != 0) return -1;
  if (out_id) *out_id = first;
  return 0;
}

// The primitive slot of a sweep or pipe request, handed to the B-rep converters.
struct request_slot {
  // Owns the header and the record and frees them on each return path. Once a psol is stored in
  // slot.record, the builder must not free it itself.
  gco_slot slot;
  ~request_slot() {
    if (slot.header) free_entity_header(&slot.header);
    auto* ps = static_cast<gco::psol*>(slot.record);
    if (ps) free_psol(&ps);
  }
};

// Owns its curves. Entries may be null, so a list sized in advance can be released when only part
// of it is filled.
struct curve_list {
  std::vector<gco::pcurve*> c;
  ~curve_list() {
    for (auto* q : c)
      if (q) free_pcurve(&q);
  }
};

// The NLINE's layer and attributes on the scratch entities.
int dress_route_scratch(gco_block* scratch, gco_slot* nline) {
  // Id and layer go to each live entity, but attributes only to the solids. A solid that already
  // has attributes gets the NLINE's merged into them; one without gets a copy.
  for (int i = 0; i < scratch->count; ++i) {
    gco_slot& s = scratch->slots[i];
    if (!s.header || s.id < 0) continue;
    s.id = nline->id;
    s.header->layer = nline->header->layer;
    if ((s.header->type != GCO_BSOLID && s.header->type != GCO_OSOLID) || !nline->attrs) continue;
    if (!s.attrs) {
      s.attrs = copy_attributes(&nline->attrs);
      if (!s.attrs) return -1;
    } else if (merge_attributes(&s.attrs, &nline->attrs) != 0) {
      return -1;
    }
  }
  return 0;
}

}  // namespace

// The centreline is passed on as an index into block, so it has to stay in place until the
// conversion is done; only then may it be dropped.
int build_round_pipe_solid(gco_block* block, int gco_id, int drop, double outer, double inner,
                           int* out_id) {
  if (out_id) *out_id = -1;
  gco_slot* c = gco_slot_at(block, gco_id);
  if (!c || !c->header || !c->record) {
    progress_error("Error: Unable to create brep from gco id %d\n", gco_id);
    return -1;
  }
  // Kept in a local because the centreline's slot may be emptied by drop_last before the MIPTR is
  // needed for the stamp.
  const int miptr = c->id;
  request_slot req;
  req.slot.id = miptr;
  req.slot.header = create_entity_header(600, GCO_PSOL, c->header->layer, 'm', 0, 'y', 'n');
  gco::feature_info* fi = create_feature_info(-1);
  char otext[64], itext[64];
  // The pipe record takes each radius both as a number and as text with six decimals: 12.5 is
  // written "12.500000".
  std::snprintf(otext, sizeof otext, "%f", outer);
  std::snprintf(itext, sizeof itext, "%f", inner);
  const int32_t path[1] = {gco_id};
  gco::ppipe* pp = fi ? create_ppipe(2600, fi, 1, path, outer, otext, inner, itext, 0.0001)
                      : nullptr;
  if (fi) free_feature_info(&fi);
  gco::psol* ps = pp ? create_psol(2600, 7) : nullptr;
  // The pipe and the psol are not linked yet, so each is freed on its own here; the header is left
  // to req. After the assignments below, req owns them.
  if (!ps || !req.slot.header) {
    if (pp) free_ppipe(&pp);
    if (ps) free_psol(&ps);
    progress_error("Memory allocation error\n");
    return -1;
  }
  ps->prim = pp;
  req.slot.record = ps;
  gco_block scratch;
  if (convert_pipe_to_brep(&req.slot, block, &scratch) != 0) {
    free_gco_block(&scratch);
    progress_error("Error: Unable to create brep from gco id %d\n", gco_id);
    return -1;
  }
  // The dropped centreline goes first, so the solid takes its slot.
  if (drop == 1) drop_last(block, gco_id);
  const int rc = append_scratch(&scratch, block, miptr, out_id);
  free_gco_block(&scratch);
  if (rc != 0) {
    progress_error("Error: Unable to copy brep for Miptr %d\n", miptr);
    return -1;
  }
  return 0;
}

// Works on the first segment only: its rectangle becomes temporary strings in block, these form a
// profile, and the profile is swept over the segment's length.
int build_rect_duct_solid(gco_block* block, int gco_id, int drop, double w, double h,
                          double wall, int* out_id) {
  if (out_id) *out_id = -1;
  std::vector<double> p;
  if (!string_points(block, gco_id, p)) {
    progress_error("Error - Unable to create profile for duct axis %d\n", gco_id);
    return -1;
  }
  const int miptr = block->slots[gco_id].id;
  const double* P0 = p.data();
  // The length must be taken before unit3 scales t to a unit vector; both are needed later, as the
  // end point is P0 + L * t. Writing the size tests as !(w > 0) also turns away NaN.
  double t[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
  const double L = vec_norm(t);
  if (!unit3(t) || !(w > 0) || !(h > 0)) {
    progress_error("Error - Unable to create profile for duct axis %d\n", gco_id);
    return -1;
  }
  double u[3], v[3];
  const double Z[3] = {0, 0, 1};
  // For an axis this close to vertical, t x Z nearly vanishes and its direction would mean
  // nothing, so a fixed u is used.
  if (std::fabs(t[0]) < 1e-4 && std::fabs(t[1]) < 1e-4) {
    u[0] = 0, u[1] = 1, u[2] = 0;
    vec_cross(t, u, v);
  } else {
    // For the axis (1, 0, 0) this gives u = (0, -1, 0) and v = (0, 0, 1): w is laid out
    // horizontally and h upwards.
    vec_cross(t, Z, u);
    unit3(u);
    vec_cross(u, t, v);
    unit3(v);
  }
  const double a = w / 2, b = h / 2;
  // The wall is taken off each half size. With w = 200, h = 100 and wall = 10 the bore is 180 x
  // 80; with wall = 50 nothing is left of h, and the duct is solid.
  const bool bore = wall > 0 && a - wall > 0 && b - wall > 0;
  // Outer rectangle, then the bore; each side a two-point string.
  const int base = block->count;
  const int nlines = bore ? 8 : 4;
  // Room for all the side strings is reserved at once, so the loop below can fill slots without
  // checking the capacity.
  if (grow_gco_block(block, nlines + 5) != 0) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  // Restores the count to base. It has to run before drop_last, which acts only when the
  // centreline is the last counted slot again, and before the solid is appended behind it.
  auto remove_lines = [&]() {
    for (int i = block->count - 1; i >= base; --i) {
      delete_gco_entity(block->slots, i);
      block->slots[i] = gco_slot();
    }
    block->count = base;
  };
  const double sa[4] = {1, -1, -1, 1}, sb[4] = {1, 1, -1, -1};
  for (int ring = 0; ring < (bore ? 2 : 1); ++ring) {
    const double ra = ring ? a - wall : a, rb = ring ? b - wall : b;
    double corner[5][3];
    // The bore runs the other way round, so the cap face keeps it as a hole.
    for (int k = 0; k < 5; ++k) {
      // The outer ring visits the corners 0, 1, 2, 3, 0 and the bore 0, 3, 2, 1, 0. The repeated
      // first corner closes the ring.
      const int c = ring ? (4 - k) % 4 : k % 4;
      for (int i = 0; i < 3; ++i) corner[k][i] = P0[i] + sa[c] * ra * u[i] + sb[c] * rb * v[i];
    }
    for (int k = 0; k < 4; ++k) {
      const double pts[6] = {corner[k][0],     corner[k][1],     corner[k][2],
                             corner[k + 1][0], corner[k + 1][1], corner[k + 1][2]};
      gco_slot& s = block->slots[block->count];
      s = gco_slot();
      s.id = 0;
      s.header = create_entity_header(600, GCO_STRING, 0, 'm', 'y', 'y', 'n');
      s.record = create_string({gco::string_item{301, 2, pts}, gco::string_item{304, 0, nullptr}});
      // Counted before the check, so that remove_lines also clears an entity of which only the
      // header or the record was made.
      block->count += 1;
      if (!s.header || !s.record) {
        remove_lines();
        progress_error("Error - Unable to create profile for duct axis %d\n", gco_id);
        return -1;
      }
    }
  }
  std::vector<int> ids;
  // The ids follow the order of creation, four outer sides and then four bore sides, which is the
  // split that counts describes.
  for (int i = 0; i < nlines; ++i) ids.push_back(base + i);
  const int counts[2] = {4, 4};
  double f1[9], f2[9];
  for (int i = 0; i < 3; ++i) {
    // Both frames share the axes u and v; f1 has its origin at the start of the segment and f2 at
    // its end.
    f1[i] = P0[i];
    f2[i] = P0[i] + L * t[i];
    f1[3 + i] = f2[3 + i] = u[i];
    f1[6 + i] = f2[6 + i] = v[i];
  }
  gco::cont_def* profile = build_cont_def(bore ? 2 : 1, counts, ids.data(), 1, f1);
  gco::feature_info* fi = profile ? create_feature_info(-1) : nullptr;
  char ltext[64];
  // The text keeps six significant digits (1234.5678 becomes "1234.57"), while the number L is
  // passed in full.
  std::snprintf(ltext, sizeof ltext, "%g", L);
  gco::plswp* sw = fi ? create_plswp(2600, fi, profile, t, 1, 0.0, "0", L, ltext, f1, f2, 0.0,
                                     "0.0", 0.0, "0.0", 0.0, "0.0", 0)
                      : nullptr;
  if (fi) free_feature_info(&fi);
  if (profile) free_cont_def(&profile);
  request_slot req;
  req.slot.id = miptr;
  req.slot.header = create_entity_header(600, GCO_PSOL, 0, 'm', 0, 'y', 'n');
  gco::psol* ps = sw ? create_psol(2600, 8) : nullptr;
  if (!ps || !req.slot.header) {
    if (sw) free_plswp(&sw);
    if (ps) free_psol(&ps);
    remove_lines();
    progress_error("Memory allocation error\n");
    return -1;
  }
  ps->prim = sw;
  req.slot.record = ps;
  gco_block scratch;
  // The sweep refers to the side strings by their index in block, so they are removed after the
  // conversion, whether it succeeded or not.
  const int built = linear_sweep_to_brep(&req.slot, block, &scratch);
  remove_lines();
  if (built != 0) {
    free_gco_block(&scratch);
    progress_error("Error: Unable to create brep for gco id %d\n", gco_id);
    return -1;
  }
  if (drop == 1) drop_last(block, gco_id);
  const int rc = append_scratch(&scratch, block, miptr, out_id);
  free_gco_block(&scratch);
  if (rc != 0) {
    progress_error("Error: Unable to copy a brep for duct axis %d\n", gco_id);
    return -1;
  }
  return 0;
}

// Skins neighbouring sections with ruled surfaces, two per segment, and passes their ids to the
// mitre builder.
int build_mitred_pipe_solid(gco_block* scratch, const gco::pcurve* const* halves, int n,
                            const double* points) {
  if (!scratch || !halves || !points || n < 2) {
    progress_error("Error - Unable to build electrical pipe solid\n");
    return -1;
  }
  if (grow_gco_block(scratch, 80 * n) != 0) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  std::vector<int> list((size_t)2 * (n - 1));
  for (int k = 0; k + 1 < n; ++k)
    for (int half = 0; half < 2; ++half) {
      // Joins the same half of sections k and k + 1. With n = 3, k = 1 and half = 0, halves[2] and
      // halves[4] give the surface stored in list[2].
      gco::psurface* surf = ruled_across(halves[2 * k + half], halves[2 * (k + 1) + half]);
      const int at = scratch->count;
      if (!surf || (scratch->capacity <= at && grow_gco_block(scratch, 20) != 0)) {
        if (surf) free_psurface(&surf);
        progress_error("Error - Unable to build electrical pipe solid\n");
        return -1;
      }
      gco_slot& s = scratch->slots[at];
      s = gco_slot();
      s.id = 0;
      s.header = create_entity_header(600, GCO_PSURFACE, 0, 'm', 'y', 'y', 'n');
      s.record = surf;
      // The surface is counted before the header is checked, so from here on it belongs to scratch
      // and is not freed separately.
      scratch->count = at + 1;
      if (!s.header) {
        progress_error("Memory allocation error\n");
        return -1;
      }
      list[2 * k + half] = at;
    }
  bool left = false;
  if (build_round_mitre_solid(scratch, points, n, list.data(), run_options.units_factor, &left) !=
      0) {
    progress_error("Error - Unable to build electrical pipe solid\n");
    return -1;
  }
  return 0;
}

int build_single_route_solid(gco_block* block, int gco_id, double diameter, double inner) {
  (void)inner;  // the single route has no bore
  std::vector<double> p;
  if (!string_points(block, gco_id, p) || !(diameter > 0)) {
    progress_error("Error: Unable to build duct solid for MIPTR %d gcoid %d\n",
                   gco_slot_at(block, gco_id) ? block->slots[gco_id].id : -1, gco_id);
    return -1;
  }
  gco_slot* nl = &block->slots[gco_id];
  const int miptr = nl->id;
  const double D = diameter;
  auto seg_len = [&](size_t k) {
    const double d[3] = {p[3 * k + 3] - p[3 * k], p[3 * k + 4] - p[3 * k + 1],
                         p[3 * k + 5] - p[3 * k + 2]};
    return vec_norm(d);
  };
  auto erase_point = [&](size_t k) { p.erase(p.begin() + 3 * k, p.begin() + 3 * k + 3); };
  // Short segments merge into their neighbour; the route keeps its end point.
  for (size_t k = 0; p.size() >= 6 && k + 1 < p.size() / 3;) {
    // After a merge k stays put, so the changed segment is measured again. With D = 30 the limit
    // is 10: points at x = 0, 4, 50 become 0, 50.
    if (seg_len(k) >= D / 3) {
      ++k;
      continue;
    }
    // In the last segment the start point goes instead of the end point: x = 0, 50, 54 becomes 0,
    // 54. A route of one short segment is left with a single point and ends in the warning below.
    const bool last = k + 2 == p.size() / 3;
    erase_point(last ? k : k + 1);
  }
  if (p.size() < 6) {
    progress_warn("Duct MIPTR %d gcoid %d GTRN/MITR too short - ignored\n", miptr, gco_id);
    return -2;
  }
  // Point k + 1 is dropped when it lies in line with its neighbours, and k is kept to test the
  // next triple. Three points are needed to enter the loop, so two always remain.
  for (size_t k = 0; k + 2 < p.size() / 3;) {
    double a[3], b[3], x[3];
    dir3(&p[3 * k], &p[3 * k + 6], a);
    dir3(&p[3 * k], &p[3 * k + 3], b);
    vec_cross(a, b, x);
    if (vec_norm(x) < 1e-4) erase_point(k + 1);
    else ++k;
  }
  const int n = (int)p.size() / 3;
  const double R = D / 2;
  double t0[3], u[3], v[3];
  dir3(&p[0], &p[3], t0);
  const double Z[3] = {0, 0, 1};
  vec_cross(Z, t0, u);
  // On a vertical run Z x t0 vanishes. The fixed u = (0, 1, 0) is paired with v = t0 x u written
  // out, so the section turns the same way about the run as in the other branch.
  if (vec_norm(u) < 1e-6) {
    u[0] = 0, u[1] = 1, u[2] = 0;
    v[0] = -t0[2], v[1] = 0, v[2] = 0;
  } else {
    unit3(u);
    vec_cross(t0, u, v);
  }
  gco_block scratch;
  auto fail = [&](const char* msg) {
    free_gco_block(&scratch);
    progress_error("%s", msg);
    return -1;
  };
  // A straight run is built inside scratch: a temporary string in slot 0 is the centreline, and
  // drop = 1 removes it again, leaving only the solid to copy.
  if (n == 2) {
    if (grow_gco_block(&scratch, 1) != 0) return fail("Memory allocation error\n");
    gco_slot& s = scratch.slots[0];
    s.id = miptr;
    s.header = copy_entity_header(&nl->header);
    s.record = create_string({gco::string_item{301, 2, p.data()}, gco::string_item{304, 0, nullptr}});
    scratch.count = 1;
    if (!s.header || !s.record) return fail("Memory allocation error\n");
    int id = -1;
    if (build_round_pipe_solid(&scratch, 0, 1, R, 0.0, &id) != 0)
      return fail("Error: Unable to create brep MIT3 type electrical shape\n");
  } else {
    curve_list sec;
    sec.c.assign((size_t)2 * n, nullptr);
    double mu[3], mv[3];
    // Negating both axes starts the second half circle opposite the first while keeping its sense
    // of rotation, so the two halves close the circle.
    for (int i = 0; i < 3; ++i) mu[i] = -u[i], mv[i] = -v[i];
    sec.c[0] = half_circle_about(&p[0], u, v, R);
    sec.c[1] = half_circle_about(&p[0], mu, mv, R);
    if (!sec.c[0] || !sec.c[1]) return fail("Unable to create electrical pipe start section\n");
    for (int k = 0; k + 1 < n; ++k) {
      double tk[3], N[3];
      dir3(&p[3 * k], &p[3 * k + 3], tk);
      if (k + 2 < n) {
        double tn[3];
        dir3(&p[3 * k + 3], &p[3 * k + 6], tn);
        // The sum of the two directions is the normal of the bisecting plane: (1, 0, 0) and (0, 1,
        // 0) give a 45 degree cut. A run that turns straight back gives a zero sum and fails.
        for (int i = 0; i < 3; ++i) N[i] = tk[i] + tn[i];
        if (!unit3(N)) return fail("Error: Unable to project segment end section curve\n");
      } else {
        // The last section has no following segment and is cut square to the run.
        for (int i = 0; i < 3; ++i) N[i] = tk[i];
      }
      for (int half = 0; half < 2; ++half) {
        gco::pcurve* out = nullptr;
        // Each section is the previous one moved along the segment onto the joint plane, so
        // sections must be made in route order.
        if (project_pcurve_along_vector(sec.c[2 * k + half], &p[3 * k + 3], N, tk, &out) != 0 ||
            !out)
          return fail("Error: Unable to project segment end section curve\n");
        sec.c[2 * (k + 1) + half] = out;
      }
    }
    // These pointers are borrowed; sec still owns the curves and has to outlive the call.
    std::vector<const gco::pcurve*> halves(sec.c.begin(), sec.c.end());
    if (build_mitred_pipe_solid(&scratch, halves.data(), n, p.data()) != 0) {
      free_gco_block(&scratch);
      progress_error("Error: Unable to build duct solid for MIPTR %d gcoid %d\n", miptr, gco_id);
      return -1;
    }
  }
  // The last use of nl, which points into block's slots; the copy that follows adds slots to that
  // block.
  if (dress_route_scratch(&scratch, nl) != 0) return fail("Memory allocation error\n");
  if (copy_gco_block(&scratch, block) != 0) return fail("Error: Unable to copy brep\n");
  free_gco_block(&scratch);
  int index = -1;
  if (find_attr_by_code(block, gco_id, kNlinePropertyDone, &index) == 0)
    delete_attribute(block, gco_id, index);
  return 0;
}
