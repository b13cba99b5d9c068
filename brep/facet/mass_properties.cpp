/*
 * Copies the solid into a block of its own, moves that copy so that its vertices centre on the
 * origin, facets each face into its own record and adds up one set of integrals over all the
 * triangles. The steps depend on their order: the centre is taken before the move, the facets
 * after it, and the same offset is added back to the centroid at the end. The caller's result is
 * assigned only once every face and the final volume test have passed, so a failed run leaves it
 * as it was.
 */
#include "brep/facet/mass_properties.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <vector>

#include "brep/facet/facet_data.h"
#include "brep/facet/solid_facet.h"
#include "framework/run_log.h"
#include "gco/brep_ops.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "geometry/transforms/gco_transform.h"
#include "geometry/transforms/transform_brep_solid.h"

namespace {

// Releases the local copy on every path.
struct local_block {
  // The destructor also runs when copy_brep_block fails, so the block must be in a state
  // free_gco_block accepts from construction on.
  gco_block b;
  local_block() = default;
  local_block(const local_block&) = delete;
  local_block& operator=(const local_block&) = delete;
  ~local_block() { free_gco_block(&b); }
};

template <typename T>
T* typed_record(gco_block* block, int id, int type) {
  // The cast rests on the header's type alone, so a null return covers a missing slot, header or
  // record as well as another type. The callers skip such an entry.
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || s->header->type != type || !s->record) return nullptr;
  return static_cast<T*>(s->record);
}

void add_vertex_use(gco_block* b, int id, std::vector<int>* uses) {
  // The counter is indexed only after the slot lookup has accepted the id, which keeps the index
  // within the b->count counters.
  if (typed_record<gco::vertex>(b, id, GCO_VERTEX)) ++(*uses)[static_cast<std::size_t>(id)];
}

// The use-weighted centroid of the solid's vertices: each edge use counts at both its
// vertices, a vertex loop at its vertex. Taken about the plain mean so that the weighted
// sum stays small far from the origin. [out] g; (0, 0, 0) when no vertex is used.
void vertex_use_centroid(gco_block* b, const gco::bsolid* sol, double g[3]) {
  std::vector<int> uses(static_cast<std::size_t>(b->count), 0);
  const int nf = bsolid_face_count(sol);
  for (int i = 0; i < nf; ++i) {
    const gco::face* f = typed_record<gco::face>(b, sol->faceid[i], GCO_FACE);
    if (!f) continue;
    const int n = face_edge_use_count(f);
    for (int u = 0; u < n; ++u) {
      // The sign tells the kinds of use apart: a positive entry is an edge id, a negative one
      // encodes the vertex of a vertex loop, and 0 adds nothing.
      const int e = f->edgeptr[u];
      if (e > 0) {
        const gco::edge* ed = typed_record<gco::edge>(b, e, GCO_EDGE);
        if (!ed) continue;
        // An edge shared by two faces is met twice. In a cube each vertex ends three edges, each
        // used by two faces, so its count is 6.
        add_vertex_use(b, ed->vertid[0], &uses);
        add_vertex_use(b, ed->vertid[1], &uses);
      } else if (e < 0) {
        add_vertex_use(b, lone_vertex_id(e), &uses);
      }
    }
  }
  double mean[3] = {0.0, 0.0, 0.0};
  int nv = 0;
  long long total = 0;
  for (int id = 0; id < b->count; ++id) {
    const int c = uses[static_cast<std::size_t>(id)];
    if (c == 0) continue;
    // A nonzero count means typed_record already accepted this slot as a vertex, so the type needs
    // no second test.
    const double* p = static_cast<gco::vertex*>(b->slots[id].record)->org;
    for (int k = 0; k < 3; ++k) mean[k] += p[k];
    ++nv;
    total += c;
  }
  g[0] = g[1] = g[2] = 0.0;
  if (nv == 0) return;
  for (double& m : mean) m /= nv;
  double moment[3] = {0.0, 0.0, 0.0};
  for (int id = 0; id < b->count; ++id) {
    const int c = uses[static_cast<std::size_t>(id)];
    if (c == 0) continue;
    const double* p = static_cast<gco::vertex*>(b->slots[id].record)->org;
    // With counts 1 and 3 at x = 1000 and 1002, the mean is 1001, the moment -1 + 3 = 2 and the
    // total 4, which gives 1001 + 2/4 = 1001.5.
    for (int k = 0; k < 3; ++k) moment[k] += c * (p[k] - mean[k]);
  }
  for (int k = 0; k < 3; ++k) g[k] = mean[k] + moment[k] / static_cast<double>(total);
}

// Volume of the box of every point in use of the records; 0 without points.
double points_box_volume(const std::vector<face_facet_data>& records) {
  double lo[3], hi[3];
  bool any = false;
  for (const face_facet_data& r : records) {
    // The smaller of the stated count and what the array really holds, so a record with too few
    // coordinates is not read past its end.
    const int n = std::min<long long>(r.npts, static_cast<long long>(r.points.size() / 3));
    for (int i = 0; i < n; ++i) {
      const double* p = &r.points[3 * static_cast<std::size_t>(i)];
      for (int k = 0; k < 3; ++k) {
        // The first point sets both bounds; until then lo and hi hold no value. The flag changes
        // only after all three axes are done.
        lo[k] = any ? std::min(lo[k], p[k]) : p[k];
        hi[k] = any ? std::max(hi[k], p[k]) : p[k];
      }
      any = true;
    }
  }
  if (!any) return 0.0;
  return (hi[0] - lo[0]) * (hi[1] - lo[1]) * (hi[2] - lo[2]);
}

}  // namespace

void mass_subexpressions(double w0, double w1, double w2, double* f1, double* f2) {
  // For 1, 2, 3: t0 = 3, f1 = 6 and f2 = 1 + 3*2 + 3*6 = 25, which is the sum of the squares plus
  // the sum of the pairwise products.
  const double t0 = w0 + w1;
  *f1 = t0 + w2;
  *f2 = w0 * w0 + t0 * w1 + w2 * (*f1);
}

int facet_mass_properties(const std::vector<face_facet_data>& records, facet_mass_props* result) {
  if (!result) return 0;
  double s0 = 0.0, sx = 0.0, sy = 0.0, sz = 0.0, area = 0.0;
  for (const face_facet_data& r : records) {
    const long long npts = std::min<long long>(r.npts, static_cast<long long>(r.points.size() / 3));
    const int nfacets = std::min<long long>(r.nfacets, static_cast<long long>(r.facets.size()));
    for (int f = 0; f < nfacets; ++f) {
      const std::vector<int>& loop = r.facets[static_cast<std::size_t>(f)].loops;
      // Entry 0 of the list is the corner count and the point indices follow it, so a triangle
      // needs four entries.
      if (loop.size() < 4) continue;
      const double* p[3];
      bool inside = true;
      for (int c = 0; c < 3; ++c) {
        const int id = loop[static_cast<std::size_t>(c + 1)];
        inside = inside && id >= 0 && id < npts;
        if (inside) p[c] = &r.points[3 * static_cast<std::size_t>(id)];
      }
      // Corners after the first bad index have no pointer, so this test must come before any use
      // of p.
      if (!inside) continue;
      double a[3], b[3], n[3], f1[3], f2[3];
      for (int k = 0; k < 3; ++k) {
        a[k] = p[1][k] - p[0][k];
        b[k] = p[2][k] - p[0][k];
        mass_subexpressions(p[0][k], p[1][k], p[2][k], &f1[k], &f2[k]);
      }
      // The cross product is left unnormalized: its length is twice the triangle's area, and that
      // factor is part of the divisors 6 and 24 below.
      n[0] = a[1] * b[2] - a[2] * b[1];
      n[1] = a[2] * b[0] - a[0] * b[2];
      n[2] = a[0] * b[1] - a[1] * b[0];
      s0 += n[0] * f1[0];
      sx += n[0] * f2[0];
      sy += n[1] * f2[1];
      sz += n[2] * f2[2];
      area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
  }
  // For the tetrahedron with corners at the origin and at 1 on each axis, only the slanted face
  // counts: n = (1, 1, 1) and f1 = f2 = 1 in x, so the volume is 1/6 and the centroid's x is 1/24
  // / (1/6) = 0.25.
  result->volume = s0 / 6.0;
  result->area = area;
  // Reversing all facets flips both the sum and the volume, so the centroid keeps its place. Zero
  // volume is not caught here; facetted_mass_properties tests for it before it passes a result on.
  result->centroid[0] = sx / 24.0 / result->volume;
  result->centroid[1] = sy / 24.0 / result->volume;
  result->centroid[2] = sz / 24.0 / result->volume;
  return 0;
}

int facetted_mass_properties(gco_block* block, int solid_id, facet_mass_props* result) {
  if (!result) return -1;
  local_block local;
  if (copy_brep_block(block, solid_id, &local.b) != 0) {
    progress_error("Error: Unable to copy given Solid to lgco_block\n");
    return -1;
  }
  gco_block* b = &local.b;
  // The copied solid is expected in slot 0 of the local block, which is also why the transform
  // below is given id 0.
  const gco::bsolid* sol = b->count > 0 && b->slots[0].record
                               ? static_cast<gco::bsolid*>(b->slots[0].record)
                               : nullptr;
  const int nf = sol ? bsolid_face_count(sol) : -1;
  if (nf < 0) {
    progress_error("Error: Unable to copy given Solid to lgco_block\n");
    return -1;
  }
  double g[3];
  try {
    vertex_use_centroid(b, sol, g);
  } catch (const std::bad_alloc&) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  // Summed far from the origin, the products would lose the digits the volume needs.
  gco_transform shift;
  for (int k = 0; k < 3; ++k) shift.t[k] = -g[k];
  if (transform_brep_solid(b, 0, shift, 0) != 0) return -1;

  std::vector<face_facet_data> records;
  try {
    records.resize(static_cast<std::size_t>(nf));
  } catch (const std::bad_alloc&) {
    progress_error("Error - cannot allocate ogl_fsurfs array\n");
    return -1;
  }
  // The face ids are taken first: facetting grows nothing in the local block, but the list
  // is read only once this way.
  const std::vector<int> face_ids(sol->faceid, sol->faceid + nf);
  // The loop goes on after a failure so that each bad face is reported in one run.
  int failed = 0;
  for (int j = 0; j < nf; ++j) {
    face_facet_data& r = records[static_cast<std::size_t>(j)];
    int unfacetted = 0;
    const int fid = face_ids[static_cast<std::size_t>(j)];
    if (facet_brep_face(b, fid, &r, &unfacetted) != 0 || unfacetted > 0 || r.nfacets == 0) {
      progress_error("Error in processing face %d of solid %d\n", fid, solid_id);
      ++failed;
    }
  }
  // A face left out would give a plausible but wrong volume.
  if (failed > 0) return -1;
  facet_mass_props p;
  facet_mass_properties(records, &p);
  const double box = points_box_volume(records);
  // Both tests are negated so that a value that is not a number fails too. A box of 10 by 10 by 10
  // needs a volume above 1e-9 in size; a negative volume, from inward facets, passes with its
  // sign.
  if (!(box > 0.0) || !(std::fabs(p.volume) > 1e-12 * box)) return -1;
  // Volume and area do not change under a shift, so the centroid alone is moved back.
  for (int k = 0; k < 3; ++k) p.centroid[k] += g[k];
  *result = p;
  return 0;
}
