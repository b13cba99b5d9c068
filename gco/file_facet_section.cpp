// The facetted-surface section that may follow the slots. No reader of the suite reads it;
// its counts, points and parameter pairs are written whatever the status, the facets only
// while it is 0.
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/file_writer.h"

namespace {

// A write that does not wait for the status; a failure still becomes the status.
void put_int_always(gco_writer* w, int32_t v, int* status) {
  int rc = put_gco_int(w, v);
  if (*status == 0) *status = rc;
}

void put_double_always(gco_writer* w, double x, int* status) {
  int rc = put_gco_double(w, x);
  if (*status == 0) *status = rc;
}

void end_line_always(gco_writer* w, int* status) {
  if (w->form != GCO_FORM_TEXT) return;
  int rc = flush_gco_writer(w);
  if (*status == 0) *status = rc;
}

int bad_block(gco_writer* w, const char* what, int* status) {
  progress_error("Error - facetted surface block: %s\n", what);
  (void)w;
  *status = -1;
  return *status;
}

// Counts, arrays and loop lists agree, so nothing below reads past a vector.
bool block_consistent(gco_writer* w, const face_facet_data* b, int* status) {
  if (b->npts < 0 || b->nfacets < 0) return bad_block(w, "negative count", status), false;
  if (b->points.size() < 3 * (size_t)b->npts || b->uv.size() < 2 * (size_t)b->npts ||
      b->facets.size() < (size_t)b->nfacets)
    return bad_block(w, "arrays shorter than their counts", status), false;
  for (int f = 0; f < b->nfacets; ++f) {
    const facet& fr = b->facets[(size_t)f];
    if (fr.nloops < 0) return bad_block(w, "negative loop count", status), false;
    size_t pos = 0;
    size_t loop_points = 0;
    for (int l = 0; l < fr.nloops; ++l) {
      if (pos >= fr.loops.size()) return bad_block(w, "loop list too short", status), false;
      int c = fr.loops[pos++];
      if (c < 0 || fr.loops.size() - pos < (size_t)c)
        return bad_block(w, "loop list too short", status), false;
      for (int k = 0; k < c; ++k) {
        int index = fr.loops[pos + (size_t)k];
        // The file holds an index in 16 bits; a larger one would name another point.
        if (index < INT16_MIN || index > INT16_MAX)
          return bad_block(w, "point index does not fit 16 bits", status), false;
      }
      pos += (size_t)c;
      loop_points += (size_t)c;
    }
    if (!fr.vertex_normals.empty() && fr.vertex_normals.size() < 3 * loop_points)
      return bad_block(w, "vertex vectors shorter than the loops", status), false;
  }
  return true;
}

void put_facet(gco_writer* w, const facet& fr, int* status) {
  end_gco_line(w, status);
  put_gco_point(w, fr.normal, status);
  put_gco_int(w, fr.nloops, status);
  size_t pos = 0;
  size_t loop_points = 0;
  for (int l = 0; l < fr.nloops && *status == 0; ++l) {
    int c = fr.loops[pos++];
    put_gco_int(w, c, status);
    for (int k = 0; k < c; ++k) put_gco_short(w, (int16_t)fr.loops[pos + (size_t)k], status);
    pos += (size_t)c;
    loop_points += (size_t)c;
  }
  put_gco_int(w, fr.owner, status);
  if (!fr.vertex_normals.empty() && loop_points > 0)
    for (size_t k = 0; k < 3 * loop_points && *status == 0; ++k)
      put_gco_double(w, fr.vertex_normals[k], status);
}

}  // namespace

void raise_surface_facet_tol() {
  const double uf = run_options.units_factor;
  const double floor = uf > 0.0 ? 1e-8 / uf : HUGE_VAL;
  if (floor > brep_options.surface_facet_tol)
    brep_options.surface_facet_tol = uf > 0.0 ? 0.1 / uf : 0.1;
}

int put_facet_surface_block(gco_writer* w, const face_facet_data* b, int* status) {
  if (!b) return bad_block(w, "missing", status);
  if (!block_consistent(w, b, status)) return *status;
  put_int_always(w, 1, status);
  put_int_always(w, b->npts, status);
  put_int_always(w, b->nfacets, status);
  for (int p = 0; p < b->npts; ++p) {
    end_line_always(w, status);
    for (int k = 0; k < 3; ++k) put_double_always(w, b->points[3 * (size_t)p + (size_t)k], status);
  }
  for (int p = 0; p < b->npts; ++p) {
    end_line_always(w, status);
    for (int k = 0; k < 2; ++k) put_double_always(w, b->uv[2 * (size_t)p + (size_t)k], status);
  }
  for (int f = 0; f < b->nfacets && *status == 0; ++f) put_facet(w, b->facets[(size_t)f], status);
  return *status;
}

int put_facet_surface_section(gco_writer* w, gco_slot* slots, int count, int* status) {
  raise_surface_facet_tol();
  std::vector<face_facet_data> blocks;
  // A failed build gives no count; the marker then says 0 blocks.
  int nblocks = 0;
  // A view of the written slots: facetting reads them and numbers their second ids, and
  // never grows the block.
  gco_block view;
  view.slots = slots;
  view.count = count;
  view.capacity = count;
  int rc = build_ogl_fsurfs(&view, &blocks, &nblocks);
  if (*status == 0) *status = rc;
  if (rc != 0 || nblocks < 0) nblocks = 0;
  if ((size_t)nblocks > blocks.size()) {
    progress_error("Error - facetting gave %d blocks but only %d exist\n", nblocks,
                   (int)blocks.size());
    if (*status == 0) *status = -1;
    nblocks = (int)blocks.size();
  }
  end_line_always(w, status);
  int marker = put_gco_string(w, "QVL OGL ");
  if (*status == 0) *status = marker;
  put_int_always(w, 1, status);
  put_int_always(w, nblocks, status);
  if (nblocks > 0) {
    progress_write("Writing %d facetted surfaces data to file\n", nblocks);
    for (int k = 0; k < nblocks; ++k) put_facet_surface_block(w, &blocks[(size_t)k], status);
  }
  return *status;
}
