// Facetted solids after the read: the polygon-to-triangle pass.
#include <new>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/file_reader_records.h"
#include "gco/records/fsol.h"

namespace {

constexpr int32_t kReadLegCode = 30313;
constexpr int32_t kTriangulateCode = 46241;

// Run-wide notes: the first triangulation and the first plain fsol are reported once.
bool g_triangulated_once = false;
bool g_plain_examined = false;

// Points of a facet's first loop, or 0 when it has none that lies inside its list.
int first_loop_points(const gco::fsol_facet& f) {
  if (f.nloops == 0 || !f.loops || f.loops_len < 1) return 0;
  int k = f.loops[0];
  return k > 0 && k < f.loops_len ? k : 0;
}

// A CGR or textured mesh carrying the triangulation mark qualifies, and loses the mark.
bool qualifies(gco_block* block, int i) {
  gco_slot& s = block->slots[i];
  const int layout = get_fsol_vertex_layout(&s);
  if (layout == 1 || layout == 2) {
    int index = 0;
    if (find_attr_by_code(block, i, kTriangulateCode, &index) != 0) return false;
    delete_attribute(block, i, index);
    return true;
  }
  if (!g_plain_examined || progress_log.debug) {
    auto* f = static_cast<const gco::fsol*>(s.record);
    bool polygons = false;
    for (int k = 0; f && f->facets && k < f->nfac && !polygons; ++k)
      polygons = first_loop_points(f->facets[k]) > 3;
    if (polygons) {
      if (progress_log.debug)
        progress_warn("Warning: Fsol gco_id %d is type 0 and contained polygons. Did not attempt to tesselate\n", i);
      else
        progress_info("Info: Fsol gco_id %d is type 0 and contained polygons. Did not attempt to tesselate\n", i);
    }
    g_plain_examined = true;
  }
  return false;
}

// Fans every facet's first loop into triangles. All new arrays are made before anything
// is changed, so a failure leaves the solid as it was.
void triangulate_fsol(gco::fsol* f, int gco_id) {
  if (!g_triangulated_once) {
    g_triangulated_once = true;
    if (progress_log.debug)
      progress_info("Polygons found during read. Converting to tris\n");
    else
      progress_warn("Polygons found during read. Converting to tris\n");
    screen_message("Polygons found during read. Converting to tris\n");
  }
  if (progress_log.debug) progress_debug("Converting gco_id %d from polygon to tris\n", gco_id);
  long long ntris = 0;
  for (int k = 0; f->facets && k < f->nfac; ++k) {
    int n = first_loop_points(f->facets[k]);
    if (n >= 3) ntris += n - 2;
  }
  if (ntris > INT32_MAX) return;
  gco::fsol_facet* fresh = ntris > 0 ? new (std::nothrow) gco::fsol_facet[(size_t)ntris] : nullptr;
  if (ntris > 0 && !fresh) return;
  long long t = 0;
  for (int k = 0; f->facets && k < f->nfac; ++k) {
    const gco::fsol_facet& old = f->facets[k];
    const int n = first_loop_points(old);
    for (int j = 2; j < n; ++j) {
      gco::fsol_facet& tri = fresh[t];
      for (int c = 0; c < 3; ++c) tri.normal[c] = old.normal[c];
      tri.facet_attr = old.facet_attr;
      tri.nloops = 1;
      tri.loops = new (std::nothrow) int32_t[4];
      if (!tri.loops) {
        for (long long u = 0; u < t; ++u) delete[] fresh[u].loops;
        delete[] fresh;
        return;
      }
      tri.loops_len = 4;
      tri.loops[0] = 3;
      tri.loops[1] = old.loops[1];
      tri.loops[2] = old.loops[j];
      tri.loops[3] = old.loops[j + 1];
      ++t;
    }
  }
  for (int k = 0; f->facets && k < f->nfac; ++k) delete[] f->facets[k].loops;
  delete[] f->facets;
  f->facets = fresh;
  f->nfac = (int32_t)ntris;
}

}  // namespace

void reset_fsol_polygon_notes() {
  g_triangulated_once = false;
  g_plain_examined = false;
}

int get_gco_read_leg_code(gco_slot* slots, int count, int* code) {
  for (int i = 0; slots && i < count; ++i) {
    const gco_slot& s = slots[i];
    if (!s.header || s.header->type != GCO_DESIGN) continue;
    bool found = false;
    for (int k = 0; s.attrs && s.attrs->items && k < s.attrs->count; ++k) {
      const attribute& a = s.attrs->items[k];
      if (a.kind == 'i' && a.code == kReadLegCode && a.count > 0 && a.values) {
        *code = a.values[0].i;
        found = true;
      }
    }
    return found ? 0 : -1;
  }
  return -1;
}

void convert_fsol_polygons(gco_block* block, int count) {
  if (!tess_options.polys_to_tris || !block || !block->slots) return;
  int code = 0;
  if (get_gco_read_leg_code(block->slots, count, &code) == 0 && code == 1) {
    if (progress_log.debug)
      progress_warn("Warning: Read leg code: CatiaV4. Will not convert polygons to tris");
    else
      progress_info("Info: Read leg code: CatiaV4. Will not convert polygons to tris");
    return;
  }
  progress_debug("Converting polygons to tris. Starting search for polygons\n");
  for (int i = 0; i < count; ++i) {
    gco_slot& s = block->slots[i];
    if (!s.header || s.id < 0 || s.header->type != GCO_FSOL || !s.record) continue;
    if (qualifies(block, i)) triangulate_fsol(static_cast<gco::fsol*>(s.record), i);
  }
  progress_debug("Converting polygons to tris. Completed search for polygons\n");
}
