#include "brep/facet/solid_facet.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "brep/facet/curve_sampling.h"
#include "brep/facet/edge_processing.h"
#include "brep/facet/face_check_points.h"
#include "brep/facet/face_extraction.h"
#include "brep/facet/face_grid_facet.h"
#include "brep/facet/face_prep.h"
#include "brep/facet/facet_data.h"
#include "brep/facet/facet_work.h"
#include "brep/facet/ogl_edge_attrs.h"
#include "brep/facet/surface_mesh.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_length.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/surfaces/projection_start_memo.h"

namespace {

// The record of a slot holding an entity of the given type, else null.
template <typename T>
T* typed_record(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || s->header->type != type || !s->record) return nullptr;
  return static_cast<T*>(s->record);
}

gco::bsolid* solid_record(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || !s->record) return nullptr;
  if (s->header->type != GCO_BSOLID && s->header->type != GCO_OSOLID) return nullptr;
  return static_cast<gco::bsolid*>(s->record);
}

// Exactly n values of the entity's attributes with the code, read in order from the first
// into out[0..n) (a list longer than one attribute holds is stored in pieces, each full but
// the last); a shorter or longer list is refused, because the counts beside it size what is
// read next.
template <typename T, typename Get>
int read_values_to(gco_block* block, int id, int32_t code, int n, Get get, T* out) {
  int index = 0;
  if (n < 0 || find_attr_by_code(block, id, code, &index) != 0) return -1;
  int have = 0;
  for (;;) {
    int got = n - have;
    if (get(block, id, index, &got, out + have) != 0) return -1;
    have += got;
    if (have == n) break;
    if (got < INT16_MAX || find_next_attribute(block, id, code, &index) != 0) return -1;
  }
  return 0;
}

template <typename T, typename Get>
int read_values(gco_block* block, int id, int32_t code, int n, Get get, std::vector<T>* out) {
  if (n < 0) return -1;
  std::vector<T> v(static_cast<std::size_t>(std::max(n, 1)));
  if (read_values_to(block, id, code, n, get, v.data()) != 0) return -1;
  v.resize(static_cast<std::size_t>(n));
  *out = std::move(v);
  return 0;
}

int read_ints(gco_block* block, int id, int32_t code, int n, std::vector<int32_t>* out) {
  return read_values(block, id, code, n, get_attr_ints, out);
}

int read_doubles(gco_block* block, int id, int32_t code, int n, std::vector<double>* out) {
  return read_values(block, id, code, n, get_attr_doubles, out);
}

}  // namespace

int read_ogl_solid_header(gco_block* block, int solid_id, int* nfaces, int* nedges,
                          std::vector<int>* edge_ids) {
  if (!nfaces || !nedges || !edge_ids) return -1;
  int32_t head[2];
  std::vector<int32_t> list;
  if (read_values_to(block, solid_id, OGL_SOL_DATA_HEADER, 2, get_attr_ints, head) != 0) return -1;
  if (head[0] < 0 || head[1] < 0) return -1;
  if (read_ints(block, solid_id, OGL_SOL_EDGE_LIST, head[1], &list) != 0) return -1;
  *nfaces = head[0];
  *nedges = head[1];
  *edge_ids = std::move(list);
  return 0;
}

int read_ogl_edge_data(gco_block* block, int edge_id, int nfaces, ogl_edge_data* e) {
  if (!e) return -1;
  const gco::edge* ed = typed_record<gco::edge>(block, edge_id, GCO_EDGE);
  if (!ed) return -1;
  ogl_edge_data r;
  r.curve = ed->curvid;
  r.vertex[0] = ed->vertid[0];
  r.vertex[1] = ed->vertid[1];
  for (int k = 0; k < 2; ++k) r.face[k] = k < ed->nface ? ed->faceid[k] : -1;

  // The fixed-size lists are read in place, the point lists straight into the record.
  int32_t data[6];
  double tpt[10];
  if (read_values_to(block, edge_id, OGL_EDGE_DATA, 6, get_attr_ints, data) != 0) return -1;
  r.npts = data[0];
  r.npts2 = data[1];
  // The point lists are sized by npts; readers that prefer npts2 must stay inside them.
  if (r.npts < 1 || r.npts2 > r.npts) return -1;
  r.position[0] = data[2];
  r.position[1] = data[3];
  for (int k = 0; k < 2; ++k) {
    r.face_index[k] = data[4 + k];
    if (r.face_index[k] < -1 || r.face_index[k] >= nfaces) return -1;
  }
  if (read_doubles(block, edge_id, OGL_EDGE_CURVE_T, r.npts, &r.params) != 0 ||
      read_doubles(block, edge_id, OGL_EDGE_UV, 4 * r.npts, &r.uv) != 0 ||
      read_values_to(block, edge_id, OGL_EDGE_TPT, 10, get_attr_doubles, tpt) != 0 ||
      read_ints(block, edge_id, OGL_EDGE_IPTS, r.npts, &r.point_ids) != 0)
    return -1;
  for (int c = 0; c < 4; ++c) r.end_params[c] = tpt[c];
  for (int c = 0; c < 3; ++c) {
    r.start_point[c] = tpt[4 + c];
    r.end_point[c] = tpt[7 + c];
  }
  *e = std::move(r);
  return 0;
}

int read_ogl_face_data(gco_block* block, int face_id, int nedges, ogl_face_data* f) {
  if (!f) return -1;
  const gco::face* fc = typed_record<gco::face>(block, face_id, GCO_FACE);
  if (!fc || fc->ndom < 0) return -1;
  gco_slot* ss = gco_slot_at(block, fc->surfid);
  if (!ss || !ss->header || !ss->record) return -1;
  ogl_face_data r;
  r.surface = fc->surfid;
  r.surface_type = ss->header->type;
  r.sense = fc->dirn;
  r.nloops = fc->ndom;

  std::vector<int32_t>& per_loop = r.edges_per_loop;
  std::vector<int32_t>& list = r.edge_list;
  if (read_ints(block, face_id, OGL_FACE_NEDGES_LIST, r.nloops, &per_loop) != 0) return -1;
  long long k = 0;
  for (int32_t n : per_loop) {
    if (n < 0) return -1;
    k += n;
  }
  if (2 * k > INT32_MAX) return -1;
  if (read_ints(block, face_id, OGL_FACE_EDGE_LIST, static_cast<int>(2 * k), &list) != 0)
    return -1;
  // Face facetting follows both halves: the ids to slots, the indices into the edge records.
  for (long long i = 0; i < k; ++i) {
    if (!typed_record<gco::edge>(block, list[static_cast<std::size_t>(i)], GCO_EDGE)) return -1;
    const int32_t index = list[static_cast<std::size_t>(k + i)];
    if (index < 0 || index >= nedges) return -1;
  }
  *f = std::move(r);
  return 0;
}

int reinit_ogl_fsurf_data(gco_block* block, int solid_id, std::vector<ogl_face_data>* faces,
                          std::vector<ogl_edge_data>* edges, int* nfaces, int* nedges) {
  if (!faces || !edges || !nfaces || !nedges) return -1;
  int nf = 0, ne = 0;
  std::vector<int> edge_ids;
  if (read_ogl_solid_header(block, solid_id, &nf, &ne, &edge_ids) != 0) return -1;
  const gco::bsolid* sol = solid_record(block, solid_id);
  // The header's face count indexes the solid's face list.
  if (!sol || bsolid_face_count(sol) < nf) return -1;
  std::vector<ogl_face_data> f;
  std::vector<ogl_edge_data> e;
  try {
    f.resize(static_cast<std::size_t>(nf));
    e.resize(static_cast<std::size_t>(ne));
  } catch (const std::bad_alloc&) {
    progress_error("OGL fsurf re-initialisation - memory allocation failure\n");
    return -1;
  }
  try {
    for (int i = 0; i < ne; ++i)
      if (read_ogl_edge_data(block, edge_ids[static_cast<std::size_t>(i)], nf,
                             &e[static_cast<std::size_t>(i)]) != 0)
        return -1;
    for (int i = 0; i < nf; ++i)
      if (read_ogl_face_data(block, sol->faceid[i], ne, &f[static_cast<std::size_t>(i)]) != 0)
        return -1;
  } catch (const std::bad_alloc&) {
    return -1;
  }
  *faces = std::move(f);
  *edges = std::move(e);
  *nfaces = nf;
  *nedges = ne;
  return 0;
}

void free_ogl_work_data(std::vector<ogl_face_data>* faces, std::vector<ogl_edge_data>* edges) {
  // Swapping with empties gives the memory back; clear() would keep the capacity.
  if (faces) std::vector<ogl_face_data>().swap(*faces);
  if (edges) std::vector<ogl_edge_data>().swap(*edges);
}

namespace {

// The slot array of the last face's work block, kept per thread with every slot unused: a
// fresh array a face (and its growth in the preparation) cost a large allocation each.
struct kept_slots {
  gco_slot* slots = nullptr;
  int capacity = 0;
  ~kept_slots() { delete[] slots; }
};
kept_slots& kept_work_slots() {
  thread_local kept_slots kept;
  return kept;
}
// Arrays above this many slots are given back rather than kept.
constexpr int kKeptSlotsAtMost = 1 << 16;

// One face's work block (kind word 6, so that the preparation may grow it) and the records
// read back from it; both are released when the driver leaves, on every path.
struct face_work {
  gco_block block;
  int solid = -1;
  std::vector<ogl_face_data> faces;
  std::vector<ogl_edge_data> edges;
  int nfaces = 0;
  int nedges = 0;
  face_work() {
    block.aux = 6;
    kept_slots& k = kept_work_slots();
    block.slots = std::exchange(k.slots, nullptr);
    block.capacity = std::exchange(k.capacity, 0);
  }
  face_work(const face_work&) = delete;
  face_work& operator=(const face_work&) = delete;
  ~face_work() {
    free_ogl_work_data(&faces, &edges);
    kept_slots& k = kept_work_slots();
    if (block.slots == nullptr || k.slots != nullptr || block.capacity > kKeptSlotsAtMost ||
        std::getenv("QV_DONT_FREE_BLOCK") != nullptr) {
      free_gco_block(&block);
      return;
    }
    // Each slot's parts freed in order, as the block's own release does; the array is left
    // as new (slots past the count were never used).
    const int n = std::min(block.count, block.capacity);
    for (int i = 0; i < n; ++i) {
      delete_gco_entity(block.slots, i);
      block.slots[i] = gco_slot{};
    }
    k.slots = block.slots;
    k.capacity = block.capacity;
    block = gco_block{};
  }
};

bool is_face_slot(gco_block* block, int id) {
  return typed_record<gco::face>(block, id, GCO_FACE) != nullptr;
}

// Surface type of the work solid's first face (the extracted one), 0 when not found.
int work_surface_type(face_work& w) {
  const gco::bsolid* sol = solid_record(&w.block, w.solid);
  if (!sol || bsolid_face_count(sol) < 1) return 0;
  const gco::face* f = typed_record<gco::face>(&w.block, sol->faceid[0], GCO_FACE);
  if (!f) return 0;
  gco_slot* s = gco_slot_at(&w.block, f->surfid);
  return s && s->header ? s->header->type : 0;
}

int extract_stage(gco_block* block, int face_id, face_work& w) {
  return extract_face_to_work_block(block, face_id, &w.block, &w.solid) == 0 ? 0 : -1;
}
int prepare_stage(face_work& w, double uv_cap = 0.0, const kept_uv_curves& kept = {}) {
  return prepare_faces_for_facetting(&w.block, w.solid, uv_cap, kept);
}
// With stop_at_crossing, kEdgesStoppedAtCrossing when the edge processing stopped there.
int edge_and_reinit_stages(face_work& w, bool stop_at_crossing = false) {
  int rc = 0;
  if (stop_at_crossing) {
    const stop_edges_at_uv_crossing_scope stop;
    rc = process_solid_edges_ogl(&w.block, w.solid);
  } else {
    rc = process_solid_edges_ogl(&w.block, w.solid);
  }
  if (rc == kEdgesStoppedAtCrossing) return rc;
  if (rc != 0) return -1;
  return reinit_ogl_fsurf_data(&w.block, w.solid, &w.faces, &w.edges, &w.nfaces, &w.nedges);
}

// Stages 1 to 4 of the face drivers.
int run_face_stages(gco_block* block, int face_id, face_work& w, double uv_cap = 0.0) {
  if (extract_stage(block, face_id, w) != 0 || prepare_stage(w, uv_cap) != 0) return -1;
  return edge_and_reinit_stages(w);
}

// The uv-curve tolerance of a face facetted again after a failure: the solid driver's first
// one. The preparation's own, a tenth of the facet tolerance, may pass the size of a small
// face, whose uv loop can then fold onto itself (a triangle 14 to 54 long at a tolerance
// of 410 came out as a sliver along one side of its patch, and its trace failed).
double retry_uv_tol() { return std::max(1e-5, 0.001 * brep_options.surface_facet_tol); }

// Facets face record i (a copy, so that the grid stretching stays with this pass) into an
// emptied *tmp. [out] *nfacets: the facets it produced.
int facet_record(face_work& w, const ogl_face_data& face, int i, face_facet_data* tmp,
                 int* nfacets, int refine = 1) {
  free_facet_data(tmp);
  ogl_face_data copy = face;
  const int rc = facet_face_on_grid(&w.block, &copy, i, w.edges, tmp, refine);
  *nfacets = tmp->nfacets;
  return rc;
}

void report_face_facetting(int rc, int nfacets, bool coarse, int face_id, int surface_id) {
  if (rc == 0) return;
  if (rc == -2 && nfacets > 0) {
    if (coarse)
      progress_error("Errors in creation of OGL coarse facetted definition of face %d surface block %d\n",
                     face_id, surface_id);
    else
      progress_error("Errors in creation of OGL facetted definition of face %d surface block %d\n",
                     face_id, surface_id);
    progress_error("   ...continuing with partial facetting performed\n");
  } else if (coarse) {
    progress_error("Error in creation of OGL coarse facetted definition of face %d surface block %d\n",
                   face_id, surface_id);
  } else {
    progress_error("Error in creation of OGL facetted definition of face %d surface block %d\n",
                   face_id, surface_id);
  }
}

// A grid list of more than 4 values keeps its first, middle (n / 2) and last.
void thin_grid_values(int* n, std::vector<double>* values) {
  if (*n <= 4 || values->size() < static_cast<std::size_t>(*n)) return;
  const std::vector<double> kept = {(*values)[0], (*values)[static_cast<std::size_t>(*n / 2)],
                                    (*values)[static_cast<std::size_t>(*n - 1)]};
  *values = kept;
  *n = 3;
}

}  // namespace

namespace {

// Appends a face record's facets to a face's result; the first record with facets becomes
// the empty result whole (nothing to offset or copy), with the box and step of a result
// that was appended to.
int take_or_append_record(face_facet_data* record, face_facet_data* out) {
  if (out->npts != 0 || out->nfacets != 0 || record->nfacets <= 0)
    return append_face_facets(record, out);
  std::swap(*record, *out);
  out->step = 0;
  std::fill_n(out->box, 6, 0.0);
  return 0;
}

// facet_brep_face's work at one uv-curve cap (0: none) into *out, emptied first.
// [out] *failed: the face records that failed outright or whose append failed; *crossed:
// whether its uv boundary crossed itself on the way. Returns 0; -1 when a stage before the
// facetting fails (*out empty).
int facet_face_records(gco_block* block, int face_id, double uv_cap, face_facet_data* out,
                       int* failed, bool* crossed) {
  free_facet_data(out);
  *failed = 0;
  const long crossings = uv_polyline_crossings_found();
  *crossed = false;
  face_work w;
  if (run_face_stages(block, face_id, w, uv_cap) != 0) return -1;
  face_facet_data tmp;
  for (int i = 0; i < w.nfaces; ++i) {
    const ogl_face_data& face = w.faces[static_cast<std::size_t>(i)];
    int nfacets = 0;
    const int rc = facet_record(w, face, i, &tmp, &nfacets);
    if (rc != 0 && !(rc == -2 && nfacets > 0)) ++*failed;
    if (take_or_append_record(&tmp, out) != 0) {
      free_facet_data(&tmp);
      free_facet_data(out);
      ++*failed;
    }
    report_face_facetting(rc, nfacets, false, face_id, face.surface);
    free_facet_data(&tmp);
  }
  *crossed = uv_polyline_crossings_found() != crossings;
  return 0;
}

}  // namespace

int facet_brep_face(gco_block* block, int face_id, face_facet_data* out, int* unfacetted) {
  if (!out || !is_face_slot(block, face_id)) return -1;
  reset_inversion_memos();
  reset_curve_sampling_memo();
  const pcurve_length_memo_scope lengths;
  free_facet_data(out);
  // The default is set before the edges are processed, which read the tolerance too.
  if (brep_options.surface_facet_tol < 0.0) {
    const double uf = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
    brep_options.surface_facet_tol = 0.01 / uf;
  }
  int failed = 0;
  bool crossed = false;
  int rc = facet_face_records(block, face_id, 0.0, out, &failed, &crossed);
  if (rc != 0 || failed > 0 || crossed) {
    // Once more with finer uv curves; the first result stands unless this one is whole
    // and its boundary never crossed itself.
    face_facet_data again;
    int failed_again = 0;
    const double cap = retry_uv_tol();
    if (facet_face_records(block, face_id, cap, &again, &failed_again, &crossed) == 0 &&
        failed_again == 0 && !crossed) {
      progress_warn("Warning - face %d facetted again with uv curves within %g\n", face_id, cap);
      std::swap(*out, again);
      rc = 0;
      failed = 0;
      crossed = false;
    }
  }
  // Still not whole (or no facets): finer facets are better than none, as in the solid
  // driver.
  if (rc != 0 || failed > 0 || crossed || out->nfacets == 0) {
    const double tol = brep_options.surface_facet_tol;
    brep_options.surface_facet_tol = 0.1 * tol;
    face_facet_data finer;
    int failed_finer = 0;
    bool crossed_finer = false;
    auto whole = [&](double cap) {
      return facet_face_records(block, face_id, cap, &finer, &failed_finer, &crossed_finer) == 0 &&
             failed_finer == 0 && !crossed_finer && finer.nfacets > 0;
    };
    const bool made = whole(retry_uv_tol());
    brep_options.surface_facet_tol = tol;
    if (made) {
      progress_warn("Warning - face %d facetted at %g, finer than the tolerance %g\n", face_id,
                    0.1 * tol, tol);
      std::swap(*out, finer);
      rc = 0;
      failed = 0;
    }
  }
  if (rc != 0) return -1;
  if (unfacetted) *unfacetted = failed;
  return 0;
}

int facet_face_for_check_points(gco_block* block, int face_id, face_facet_data* out) {
  if (!out || !is_face_slot(block, face_id)) return -1;
  reset_inversion_memos();
  reset_curve_sampling_memo();
  const pcurve_length_memo_scope lengths;
  free_facet_data(out);
  face_work w;
  if (run_face_stages(block, face_id, w) != 0) return -1;
  face_facet_data tmp;
  for (int i = 0; i < w.nfaces; ++i) {
    const ogl_face_data& face = w.faces[static_cast<std::size_t>(i)];
    ogl_face_data copy = face;
    const int rc = face_check_points(&w.block, &copy, i, w.edges, &tmp);
    const int nfacets = tmp.nfacets;
    if (append_face_points(&tmp, out) != 0) {
      free_facet_data(&tmp);
      free_facet_data(out);
    }
    report_face_facetting(rc, nfacets, false, face_id, face.surface);
    free_facet_data(&tmp);
  }
  return 0;
}

int facet_brep_face_fine_coarse(gco_block* block, int face_id, face_facet_data* fine,
                                face_facet_data* coarse) {
  if (!fine || !coarse || !is_face_slot(block, face_id)) return -1;
  reset_inversion_memos();
  reset_curve_sampling_memo();
  const pcurve_length_memo_scope lengths;
  free_facet_data(fine);
  free_facet_data(coarse);
  face_work w;
  if (extract_stage(block, face_id, w) != 0) return -1;
  const int type_before = work_surface_type(w);
  if (prepare_stage(w) != 0) return -1;
  const int type_after = work_surface_type(w);
  if (edge_and_reinit_stages(w) != 0) return -1;
  // A surface of revolution made by the preparation has grids that thinning would spoil.
  const bool keep_grid = type_after == GCO_SREVOLUTION && type_before != GCO_SREVOLUTION;
  face_facet_data tmp;
  for (int i = 0; i < w.nfaces; ++i) {
    ogl_face_data& face = w.faces[static_cast<std::size_t>(i)];
    make_face_grid(&w.block, i, w.faces.data(), brep_options.surface_facet_tol);
    int nfacets = 0;
    int rc = facet_record(w, face, i, &tmp, &nfacets);
    if (append_face_facets(&tmp, fine) != 0) {
      free_facet_data(&tmp);
      free_facet_data(fine);
      return -1;
    }
    report_face_facetting(rc, nfacets, false, face_id, face.surface);
    if (!keep_grid) {
      thin_grid_values(&face.nuvals, &face.u_values);
      thin_grid_values(&face.nvvals, &face.v_values);
    }
    // The thinned grid is coarse by intent: it is not refined back to the tolerance.
    rc = facet_record(w, face, i, &tmp, &nfacets, keep_grid ? 1 : 0);
    if (append_face_facets(&tmp, coarse) != 0) {
      free_facet_data(&tmp);
      free_facet_data(coarse);
      return -1;
    }
    report_face_facetting(rc, nfacets, true, face_id, face.surface);
    free_facet_data(&tmp);
  }
  return 0;
}

namespace {

// One face of the solid driver at one uv-curve cap (0: none) into *out, emptied first.
// Returns 0 when it is facetted (a partial record keeps its facets); 2 when it is but its
// uv boundary crossed itself on the way; 1 when its preparation or a face record failed
// (the records facetted stay in *out); -1 when its extraction fails, -2 when its edge
// processing or re-initialisation fails (*out empty). With stop_at_crossing, 3 (*out empty)
// as soon as the edge processing finds its uv boundary crossing itself: the result would
// be 2, 1 or -2, each of which has the face facetted again.
int g_keep_first_uv_curves = 1;

// Turns the kept projection answers and start searches off for one face and back as they
// were. They serve a second making of the same uv curves; where the preparation keeps the
// first, nothing asks the same points again (a few answers in a facetting of the hammer's
// 15,000 projections) and keeping them cost 4 to 6 % of its facetting.
class projection_memos_off {
 public:
  explicit projection_memos_off(bool off)
      : off_(off),
        answers_(off ? set_projection_answer_memo(0) : 0),
        starts_(off ? set_projection_start_memo(0) : 0) {}
  ~projection_memos_off() {
    if (!off_) return;
    set_projection_answer_memo(answers_);
    set_projection_start_memo(starts_);
  }
  projection_memos_off(const projection_memos_off&) = delete;
  projection_memos_off& operator=(const projection_memos_off&) = delete;

 private:
  bool off_;
  int answers_, starts_;
};

int facet_solid_face(gco_block* block, int fid, double uv_cap, face_facet_data* out,
                     bool stop_at_crossing = false) {
  free_facet_data(out);
  const long crossings = uv_polyline_crossings_found();
  // Where the preparation makes the face's uv curves again (a use without one, a closed
  // surface, a cap) the second asks the projection start search much of what the first did.
  const projection_start_memo_scope starts;
  face_work w;
  if (extract_stage(block, fid, w) != 0) {
    progress_error("Error in face extract for ogl processing\n");
    return -1;
  }
  // Under a cap the preparation's curves are made at it: a first set would be replaced.
  const double uv_tol = std::max(1e-5, 0.001 * brep_options.surface_facet_tol);
  const gco::bsolid* ws = solid_record(&w.block, w.solid);
  const int work_face = ws && bsolid_face_count(ws) > 0 ? ws->faceid[0] : -1;
  kept_uv_curves kept;
  // Made within the preparation's own tolerance, the first set is what the facets use.
  const bool kept_by_tol = uv_cap <= 0.0 && g_keep_first_uv_curves && work_face >= 0 &&
                           uv_tol <= prepared_uv_tolerance(&w.block, work_face);
  const projection_memos_off memos(kept_by_tol);
  if (uv_cap <= 0.0) {
    if (generate_face_edge_data(&w.block, work_face, uv_tol, 0) != 0)
      progress_error("Error in face curvelist creation for ogl\n");
    else if (g_keep_first_uv_curves)
      kept = {work_face, uv_tol};
  }
  if (prepare_stage(w, uv_cap, kept) != 0) return 1;
  const int edges_rc = edge_and_reinit_stages(w, stop_at_crossing);
  if (edges_rc == kEdgesStoppedAtCrossing) return 3;
  if (edges_rc != 0) return -2;
  // A face record that fails outright is left out; the other records keep their facets.
  face_facet_data tmp;
  bool failed = false;
  for (int k = 0; k < w.nfaces; ++k) {
    const ogl_face_data& face = w.faces[static_cast<std::size_t>(k)];
    int nfacets = 0;
    const int rc = facet_record(w, face, k, &tmp, &nfacets);
    if (rc != 0 && !(rc == -2 && nfacets > 0)) {
      progress_info("Failure to create OGL facetted definition of face %d surface block %d\n", k,
                    face.surface);
      free_facet_data(&tmp);
      failed = true;
      continue;
    }
    if (take_or_append_record(&tmp, out) != 0) {
      progress_error("Error in addition of brep face facets to brep block\n");
      failed = true;
    }
    if (rc == -2) {
      progress_error("Errors in creation of OGL facetted definition of face %d surface block %d\n",
                     k, face.surface);
      progress_error("   ...continuing with partial facetting performed\n");
    }
    free_facet_data(&tmp);
  }
  if (failed) return 1;
  return uv_polyline_crossings_found() != crossings ? 2 : 0;
}

int g_first_pass_stops = 1;

// A face of the solid driver that gave no whole result at the run's facet tolerance,
// facetted at a tenth of it with the retry's uv curves (with the preparation's own, the
// bottle's thread face failed its edge processing there too, at a third of the cost). Not
// further: the empty sphere corners of an offset would then give a facet of more area than
// they have. Returns 0 with *out holding facets, or -1 (*out empty). The run's tolerance is
// restored either way.
int facet_solid_face_finer(gco_block* block, int fid, face_facet_data* out) {
  const double tol = brep_options.surface_facet_tol;
  brep_options.surface_facet_tol = 0.1 * tol;
  const int r = facet_solid_face(block, fid, retry_uv_tol(), out);
  brep_options.surface_facet_tol = tol;
  if ((r == 0 || r == 2) && out->nfacets > 0) {
    progress_warn("Warning - face gco id %d facetted at %g, finer than the tolerance %g\n", fid,
                  0.1 * tol, tol);
    return 0;
  }
  free_facet_data(out);
  return -1;
}

}  // namespace

int set_first_uv_curves_kept(int on) {
  const int old = g_keep_first_uv_curves;
  g_keep_first_uv_curves = on;
  return old;
}

int set_first_pass_stops_at_uv_crossing(int on) {
  const int old = g_first_pass_stops;
  g_first_pass_stops = on;
  return old;
}

int facet_brep_solid(gco_block* block, int solid_id, face_facet_data* out) {
  if (!out) return -1;
  reset_inversion_memos();
  reset_curve_sampling_memo();
  const pcurve_length_memo_scope lengths;
  const gco::bsolid* sol = solid_record(block, solid_id);
  const int nf = sol ? bsolid_face_count(sol) : -1;
  if (nf < 0) {
    free_facet_data(out);
    return -1;
  }
  progress_info("Solid OGL conversion initialisation - brep solid %s %d gco id %d\n",
                translator_identity_record.source_id_label.c_str(), block->slots[solid_id].id,
                solid_id);
  // The face ids are copied: the list belongs to the model, which is only read.
  const std::vector<int> face_ids(sol->faceid, sol->faceid + nf);
  face_facet_data face;
  // One line per face that gives no facets, naming it, so that a part's log says which.
  auto left_out = [&](int fid) {
    progress_error("Face gco id %d of solid %d left out of its facets\n", fid, solid_id);
  };
  // The faces' facets are kept and appended once all are made, after one growth of the
  // solid's arrays to their sum: grown face by face they were copied and faulted in anew
  // at each reallocation.
  std::vector<face_facet_data> kept;
  std::vector<int> kept_ids;
  kept.reserve(static_cast<std::size_t>(nf));
  kept_ids.reserve(static_cast<std::size_t>(nf));
  long long total_facets = out->nfacets;
  for (int i = 0; i < nf; ++i) {
    const int fid = face_ids[static_cast<std::size_t>(i)];
    gco_slot* fs = gco_slot_at(block, fid);
    progress_info("solid %d face [%d] gco_id %d miptr %d\n", solid_id, i, fid, fs ? fs->id : -1);
    // A first pass whose uv boundary crosses itself stops there: the face is facetted
    // again, and the first pass is finished only when that fails.
    int rc = facet_solid_face(block, fid, 0.0, &face, g_first_pass_stops != 0);
    if (rc != 0 && rc != -1) {
      // Once more with finer uv curves; the first result stands unless this one is whole
      // and its boundary never crossed itself.
      face_facet_data again;
      const double cap = retry_uv_tol();
      if (facet_solid_face(block, fid, cap, &again) == 0) {
        rc = 0;
        progress_warn("Warning - face gco id %d of solid %d facetted again with uv curves within %g\n",
                      fid, solid_id, cap);
        std::swap(face, again);
      } else if (rc == 3) {
        rc = facet_solid_face(block, fid, 0.0, &face);
      }
      if (rc == 2) rc = 0;
    }
    // Still none (edge polylines at this tolerance cross on a face narrower than it, or
    // its points merge into fewer than a triangle): finer facets are better than none.
    if (rc != -1 && (rc != 0 || face.nfacets == 0)) {
      face_facet_data finer;
      if (facet_solid_face_finer(block, fid, &finer) == 0) {
        rc = 0;
        std::swap(face, finer);
      }
    }
    if (rc == -1) {
      left_out(fid);
      free_facet_data(&face);
      free_facet_data(out);
      return -1;
    }
    // A face whose edges cannot be processed is left out like one whose preparation fails.
    if (rc == -2) rc = 1;
    // A face narrower than the points' merge distance gives none without failing.
    if (face.nfacets == 0) rc = 1;
    if (face.nfacets > 0) {
      total_facets += face.nfacets;
      kept.push_back(std::move(face));
      kept_ids.push_back(fid);
    }
    free_facet_data(&face);
    if (rc == 1) left_out(fid);
    progress_info("face %d number of facets %lld\n", i, total_facets);
  }
  long long sum_points = out->npts, sum_facets = out->nfacets;
  for (const face_facet_data& k : kept) {
    sum_points += k.npts;
    sum_facets += k.nfacets;
  }
  // A growth that fails leaves the appends to grow (and report) one by one.
  const long long more_points = std::max(0LL, sum_points - out->point_capacity);
  const long long more_facets = std::max(0LL, sum_facets - out->facet_capacity);
  if (more_points > 0 || more_facets > 0) {
    const long long cap = INT_MAX;
    grow_face_facet_data(out, static_cast<int>(std::min(more_points, cap)),
                         static_cast<int>(std::min(more_facets, cap)));
  }
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (append_face_facets(&kept[k], out) != 0) {
      progress_error("Error in addition of brep face facets to brep block\n");
      left_out(kept_ids[k]);
    }
    free_facet_data(&kept[k]);
  }
  progress_info("brep %d fsol points total %d  facets total %d\n", solid_id, out->npts,
                out->nfacets);
  return 0;
}
