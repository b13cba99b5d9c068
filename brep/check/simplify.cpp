// Surface and edge-curve simplification of B-rep solids (the "SIMP :" pass).

#include "brep/check/simplify.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "brep/check/check_values.h"
#include "brep/check/edge_refit.h"
#include "brep/faces/face_boundary.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/torus.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/srev_recognition.h"
#include "geometry/surfaces/surface_recognition.h"
#include "geometry/surfaces/surface_simplify.h"

namespace {

const char* const kAnalyticNames[4] = {"Cylinder", "Cone", "Sphere", "Torus"};

struct pass_counts {
  int psurf_examined = 0, psurf_srev = 0, psurf_tcyl = 0, psurf_plane = 0;
  int psurf_analytic[4] = {0, 0, 0, 0};
  int srev_examined = 0;
  int srev_analytic[4] = {0, 0, 0, 0};
  int pcurve_examined = 0, lines = 0, arcs = 0;
};

void free_analytic(int type, void** rec) {
  switch (type) {
    case GCO_CYLINDER: free_cylinder(reinterpret_cast<gco::cylinder**>(rec)); break;
    case GCO_CONE: free_cone(reinterpret_cast<gco::cone**>(rec)); break;
    case GCO_SPHERE: free_sphere(reinterpret_cast<gco::sphere**>(rec)); break;
    case GCO_TORUS: free_torus(reinterpret_cast<gco::torus**>(rec)); break;
    default: break;
  }
}

gco::face* face_at(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || s->id < 0 || !s->header || s->header->type != GCO_FACE || !s->record) return nullptr;
  return static_cast<gco::face*>(s->record);
}

// Every face of the block on surface sid, so a shared surface is followed by all of them.
std::vector<int> faces_on_surface(gco_block* block, int sid) {
  std::vector<int> ids;
  for (int i = 0; i < block->count; ++i) {
    gco::face* f = face_at(block, i);
    if (f && f->surfid == sid) ids.push_back(i);
  }
  return ids;
}

// Turns every face over when sense is -1. All or none: a face that will not turn undoes
// the ones turned before it. true when done.
bool turn_faces(gco_block* block, const std::vector<int>& faces, int sense) {
  if (sense != -1) return true;
  for (size_t k = 0; k < faces.size(); ++k) {
    if (reverse_face(reinterpret_cast<gco::face**>(&block->slots[faces[k]].record)) == 0) continue;
    for (size_t j = 0; j < k; ++j)
      reverse_face(reinterpret_cast<gco::face**>(&block->slots[faces[j]].record));
    return false;
  }
  return true;
}

bool has_uv_curves(const gco::face* f) {
  if (!f->edgecurve) return false;
  const int n = face_edge_use_count(f);
  for (int u = 0; u < n; ++u)
    if (f->edgecurve[u]) return true;
  return false;
}

// uv curves of every face on a surface that changed; faces without any keep none.
void rebuild_uv(gco_block* block, const std::vector<int>& faces) {
  for (int fid : faces) {
    gco::face* f = face_at(block, fid);
    if (!f || !has_uv_curves(f)) continue;
    if (generate_face_edge_data_unit(block, fid) != 0)
      progress_error("ERROR : Failure to create uv edges for simplified face %d \n", fid);
  }
}

void put_record(gco_slot& s, void* rec, int type) {
  s.record = rec;
  s.header->type = static_cast<int8_t>(type);
}

// The analytic form of srev, taken when the faces on sid turn with it. On success the
// slot holds it (the caller frees its old record first through old). true when replaced.
bool take_analytic(gco_block* block, int sid, const std::vector<int>& faces,
                   const gco::srevolution* sr, double tol, int* type) {
  void* an = nullptr;
  int sense = 1;
  *type = 0;
  if (srev_to_analytic(sr, tol, &an, type, &sense) != 0 || !an || *type <= 0) return false;
  if (!turn_faces(block, faces, sense)) {
    free_analytic(*type, &an);
    *type = 0;
    return false;
  }
  block->slots[sid].record = an;  // the caller has kept the old record to free
  block->slots[sid].header->type = static_cast<int8_t>(*type);
  return true;
}

void print_analytic(const char* what, int sid, int type) {
  if (type >= GCO_CYLINDER && type <= GCO_TORUS)
    progress_info("SIMP : %s entity %d changed to surface type %s\n", what, sid,
                  kAnalyticNames[type - GCO_CYLINDER]);
  else
    progress_info("SIMP : %s entity %d changed to surface type %d\n", what, sid, type);
}

// One psurface slot under the face mode. true when its record was replaced.
bool simplify_psurface_slot(gco_block* block, int sid, const std::vector<int>& faces, int mode,
                            double tol, int diags, pass_counts* c) {
  gco_slot& ss = block->slots[sid];
  auto* ps = static_cast<gco::psurface*>(ss.record);
  ++c->psurf_examined;
  gco::srevolution* sr = nullptr;
  if (psurface_to_srev(ps, &sr, tol) == 0 && sr) {
    int type = 0;
    if (mode == 1 && take_analytic(block, sid, faces, sr, tol, &type)) {
      free_psurface(&ps);
      free_srevolution(&sr);
      ++c->psurf_analytic[type - GCO_CYLINDER];
      if (diags) print_analytic("Psurf", sid, type);
      return true;
    }
    // The surface of revolution runs as the psurface did: no face turns.
    free_psurface(&ps);
    put_record(ss, sr, GCO_SREVOLUTION);
    ++c->psurf_srev;
    if (diags) progress_info("SIMP : Psurf entity %d changed to srev\n", sid);
    return true;
  }
  if (mode != 2) return false;
  gco::tcylinder* tc = nullptr;
  if (simplify_psurface_to_tcyl(ps, &tc, tol) != 0 || !tc) return false;
  free_psurface(&ps);
  gco::plane* pl = nullptr;
  if (simplify_tcyl_to_plane(tc, &pl) == 0 && pl) {
    free_tcylinder(&tc);
    put_record(ss, pl, GCO_PLANE);
    ++c->psurf_plane;
    if (diags) progress_info("SIMP : Psurf entity %d changed to surface type plane\n", sid);
  } else {
    put_record(ss, tc, GCO_TCYLINDER);
    ++c->psurf_tcyl;
    if (diags) progress_info("SIMP : Psurf entity %d changed to surface type Tcyl\n", sid);
  }
  return true;
}

bool simplify_srev_slot(gco_block* block, int sid, const std::vector<int>& faces, double tol,
                        int diags, pass_counts* c) {
  auto* sr = static_cast<gco::srevolution*>(block->slots[sid].record);
  ++c->srev_examined;
  int type = 0;
  if (!take_analytic(block, sid, faces, sr, tol, &type)) return false;
  free_srevolution(&sr);
  ++c->srev_analytic[type - GCO_CYLINDER];
  if (diags) print_analytic("Srev", sid, type);
  return true;
}

bool is_solid(gco_block* block, int i) {
  const gco_slot& s = block->slots[i];
  return s.id >= 0 && s.header && s.record &&
         (s.header->type == GCO_BSOLID || s.header->type == GCO_OSOLID);
}

void simplify_faces(gco_block* block, int mode, double tol, int diags, pass_counts* c) {
  std::set<int> tried;  // each surface is offered once, however many faces name it
  for (int i = 0; i < block->count; ++i) {
    if (!is_solid(block, i)) continue;
    const int nf = bsolid_face_count(static_cast<gco::bsolid*>(block->slots[i].record));
    for (int k = 0; k < nf; ++k) {
      // Fetched again each time: rebuilding uv curves may move the slot array.
      auto* b = static_cast<gco::bsolid*>(block->slots[i].record);
      if (!b->faceid) break;
      gco::face* f = face_at(block, b->faceid[k]);
      if (!f) continue;
      const int sid = f->surfid;
      gco_slot* ss = gco_slot_at(block, sid);
      if (!ss || ss->id < 0 || !ss->header || !ss->record || !tried.insert(sid).second) continue;
      const int type = ss->header->type;
      if (type != GCO_PSURFACE && !(type == GCO_SREVOLUTION && mode == 1)) continue;
      const std::vector<int> faces = faces_on_surface(block, sid);
      const bool changed = type == GCO_PSURFACE
                               ? simplify_psurface_slot(block, sid, faces, mode, tol, diags, c)
                               : simplify_srev_slot(block, sid, faces, tol, diags, c);
      if (changed) rebuild_uv(block, faces);
    }
  }
}

void simplify_edges(gco_block* block, double tol, int diags, pass_counts* c) {
  for (int i = 0; i < block->count; ++i) {
    if (!is_solid(block, i)) continue;
    // A solid that cannot be measured is reported and left; later solids still get theirs.
    if (remove_check_attributes(block, i) != 0 ||
        check_viewer_tols(block, i, 0.1 * tol, 0.1 * tol, 0.1 * tol) != 0) {
      progress_error("Error in analysis for solid id %d\n", i);
      continue;
    }
    improve_edge_tolerances(block, i, 0.1 * tol);
    replace_solid_edge_pcurves(block, i, tol, diags, &c->pcurve_examined, &c->lines, &c->arcs);
  }
}

int sum4(const int (&a)[4]) { return a[0] + a[1] + a[2] + a[3]; }

}  // namespace

int simplify_solid_geometry(gco_block* block, double face_tol, double edge_tol) {
  if (!block || !block->slots || block->count <= 0) return 0;
  const int mode = brep_options.simplify_faces_mode;
  const int diags = brep_options.simplify_diags;
  pass_counts c;
  // Face mode 0 changes no surface (an unset tolerance is refused by every recogniser).
  if (mode >= 1 && mode <= 3) simplify_faces(block, mode, face_tol, diags, &c);
  if (brep_options.simplify_edges) simplify_edges(block, edge_tol, diags, &c);

  const int P = c.psurf_srev + c.psurf_tcyl + c.psurf_plane + sum4(c.psurf_analytic);
  const int S = sum4(c.srev_analytic);
  const int T = P + S + c.lines + c.arcs;
  if (diags) {
    progress_info("SIMP : Summary :-\n");
    if (P > 0) progress_info("SIMP : %d Psurfs out of %d simplified ....\n", P, c.psurf_examined);
    if (mode == 1) {
      if (P > 0)
        progress_info("SIMP : .... to %d Srevs, %d Cylinders, %d Cones, %d Spheres and %d Tori\n",
                      c.psurf_srev, c.psurf_analytic[0], c.psurf_analytic[1], c.psurf_analytic[2],
                      c.psurf_analytic[3]);
      if (S > 0) {
        progress_info("SIMP : %d Srevs out of %d simplified to ....\n", S, c.srev_examined);
        progress_info("SIMP : .... to %d Cylinders, %d Cones, %d Spheres and %d Tori\n",
                      c.srev_analytic[0], c.srev_analytic[1], c.srev_analytic[2],
                      c.srev_analytic[3]);
      }
    } else if (P > 0) {
      progress_info("SIMP : .... to %d Srevs, %d Tcyls and %d Planes\n", c.psurf_srev,
                    c.psurf_tcyl, c.psurf_plane);
    }
    if (c.lines + c.arcs > 0) {
      progress_info("SIMP : %d Pcurves out of %d simplified ....\n", c.lines + c.arcs,
                    c.pcurve_examined);
      progress_info("SIMP : .... to %d Lines and %d Arcs\n", c.lines, c.arcs);
    }
    if (T > 0) progress_info("SIMP : %d Entities successfully simplified \n", T);
  }
  return T;
}

namespace {

// Control point (x, y, z) of row i, column k, relative to the origin; weight at [3].
const double* net_point(const gco::psurface* s, int i, int k) { return s->rows[i] + 4 * k; }

// One attempt: the sweep runs across the rows (by_rows) or across the columns. The
// generator is the first row (or column) of points; every other row (column) must be its
// translate along D. [out] D (unit), *h, *m the largest deviation. true when all hold.
bool sweep_test(const gco::psurface* s, bool by_rows, double a, double D[3], double* h,
                double* m) {
  const int nsweep = by_rows ? s->nrows : s->ncols;  // positions along the sweep
  const int ngen = by_rows ? s->ncols : s->nrows;    // points along the generator
  if (nsweep < 2 || ngen < 1) return false;
  auto P = [&](int sweep, int gen) { return by_rows ? net_point(s, sweep, gen) : net_point(s, gen, sweep); };
  const double* P0 = P(0, 0);
  const double* PL = P(nsweep - 1, 0);
  for (int c = 0; c < 3; ++c) D[c] = PL[c] - P0[c];
  const double len = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
  if (!(len > 0.0)) return false;
  for (int c = 0; c < 3; ++c) D[c] /= len;
  std::vector<double> t((size_t)nsweep, 0.0);
  *m = 0.0;
  auto deviation = [&](const double* p, const double* q, double* tt) {
    double v[3];
    for (int c = 0; c < 3; ++c) v[c] = p[c] - q[c];
    *tt = v[0] * D[0] + v[1] * D[1] + v[2] * D[2];
    double worst = 0.0;
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(v[c] - *tt * D[c]));
    return worst;
  };
  for (int i = 1; i < nsweep; ++i) {
    const double dev = deviation(P(i, 0), P0, &t[i]);
    if (dev > a) return false;
    *m = std::max(*m, dev);
  }
  *h = t[nsweep - 1];
  // The sweep must stay within the directrix's range, or the surface would run past it.
  for (int i = 1; i < nsweep; ++i)
    if (t[i] < -a || t[i] > *h + a) return false;
  const double* W0 = P0;
  for (int k = 1; k < ngen; ++k) {
    const double* Q0 = P(0, k);
    for (int i = 1; i < nsweep; ++i) {
      double tt = 0.0;
      const double dev = deviation(P(i, k), Q0, &tt);
      const double dt = std::fabs(tt - t[i]);
      if (dev > a || dt > a) return false;
      *m = std::max(*m, std::max(dev, dt));
      // A translate is exact only with separable weights: w(i, k) w(0, 0) = w(i, 0) w(0, k).
      if (s->rational > 0) {
        const double lhs = P(i, k)[3] * W0[3], rhs = P(i, 0)[3] * Q0[3];
        if (std::fabs(lhs - rhs) > 1e-9 * std::max(std::fabs(lhs), std::fabs(rhs))) return false;
      }
    }
  }
  return true;
}

}  // namespace

int simplify_psurface_to_tcyl(gco::psurface* s, gco::tcylinder** out, double tol) {
  if (!out) return -1;
  *out = nullptr;
  if (!s || !s->rows || s->ncols < 1 || s->nrows < 1 || !(tol > 0.0)) return -1;
  const double a = 0.9 * tol, b = 0.1 * tol;
  double D[3], h = 0.0, m = 0.0;
  bool by_rows = true;
  if (!sweep_test(s, true, a, D, &h, &m)) {
    by_rows = false;
    if (!sweep_test(s, false, a, D, &h, &m)) return -1;
  }
  gco::pcurve* pc = nullptr;
  // By rows the generator runs along u at the first v; by columns along v at the first u,
  // reversed so that generator tangent x sweep keeps the psurface's normal side.
  if (psurface_iso_pcurve_by_kind(s, by_rows ? 2 : 1, 0.0, 1, &pc) != 0 || !pc) return -1;
  if (!by_rows) reverse_pcurve_with_cache(&pc);
  int gen_type = GCO_PCURVE;
  void* gen = pc;
  gco::string* line = nullptr;
  gco::conic* arc = nullptr;
  if (pcurve_to_line(pc, b, &line) == 0 && line) {
    free_pcurve(&pc);
    gen_type = GCO_STRING;
    gen = line;
  } else if (pcurve_to_arc(pc, b, &arc) == 0 && arc) {
    free_pcurve(&pc);
    gen_type = GCO_CONIC;
    gen = arc;
  } else {
    pcurve_remove_g1_knots(pc, std::max(b, tol - m));
  }
  const double ends[6] = {0, 0, 0, h * D[0], h * D[1], h * D[2]};
  const gco::string_item items[2] = {{302, 2, ends}, {304, 0, nullptr}};
  gco::string* dir = create_string(items, 2);
  gco::tcylinder* tc = nullptr;
  if (dir) {
    void* dir_rec = dir;
    tc = create_tcylinder(1100, 0.0, h, GCO_STRING, &dir_rec, gen_type, &gen);
    free_string(&dir);
  }
  switch (gen_type) {
    case GCO_STRING: free_string(&line); break;
    case GCO_CONIC: free_conic(&arc); break;
    default: free_pcurve(&pc); break;
  }
  if (!tc || !tc->directrix || !tc->curve || !tc->curve->curve) {
    if (tc) free_tcylinder(&tc);
    return -1;
  }
  *out = tc;
  return 0;
}
