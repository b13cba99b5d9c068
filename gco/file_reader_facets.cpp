// Record readers of the facetted solids, and the polygon-to-triangle pass that follows the
// read. Every loop's point indices are checked against the solid's points.
#include <climits>
#include <new>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/file_reader_records.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"

namespace {

// Design attribute that convert_fsol_polygons looks up through get_gco_read_leg_code; a value of 1
// turns the triangle pass off.
constexpr int32_t kReadLegCode = 30313;
constexpr int32_t kTriangulateCode = 46241;
// Format value under which both readers take no colour from the stream and store kNoColour in each
// facet. With any other format, an int follows the loops of every facet.
constexpr int32_t kNoColourLayout = 666999666;
constexpr int32_t kNoColour = 0x01000000;  // a facet of a file without facet colours

// The loops of one facet (nloops of them when positive, none otherwise), each its point
// count and its point indices, collected into ints. Indices must lie in 0..npts-1.
int read_loops(gco_file_reader* r, int nloops, int npts, std::vector<int32_t>* ints) {
  // The callers reuse one vector for all facets, so it is emptied first. A quad with a triangular
  // hole comes out as 4,0,1,2,3,3,4,5,6: nine ints for two loops. With nloops zero or negative it
  // stays empty, and the callers then skip set_facet_loops.
  ints->clear();
  if (nloops <= 0) return 0;
  if (check_gco_count(r, nloops, 0, INT_MAX, 4, "facet loop") != 0) return -1;
  for (int k = 0; k < nloops; ++k) {
    int n = 0;
    int rc = read_gco_count(r, &n, 0, INT_MAX, 4, "facet loop point");
    if (rc != 0) return rc;
    ints->push_back(n);
    for (int j = 0; j < n; ++j) {
      int index = 0;
      if ((rc = read_gco_int(r, &index)) != 0) return rc;
      if (index < 0 || index >= npts) return report_gco_read_fault(r, "a facet point index outside the points");
      ints->push_back(index);
    }
  }
  return 0;
}

int read_points(gco_file_reader* r, double* points, int npts) {
  // Widened to long long so that three times npts cannot overflow, whatever count a caller passes.
  for (long long k = 0; k < 3LL * npts; ++k) {
    int rc = read_gco_double(r, &points[k]);
    if (rc != 0) return rc;
  }
  return 0;
}

// Run-wide notes: the first triangulation and the first plain fsol are reported once.
bool g_triangulated_once = false;
// Set once a plain fsol has been looked at, whether or not it held polygons, so without debug only
// one such solid is searched until the next reset.
bool g_plain_examined = false;

// Points of a facet's first loop, or 0 when it has none that lies inside its list.
int first_loop_points(const gco::fsol_facet& f) {
  if (f.nloops == 0 || !f.loops || f.loops_len < 1) return 0;
  // loops[0] is the point count and the indices fill loops[1] to loops[k], so k must be below
  // loops_len for the last one to be readable. With loops_len 5, a count of 4 passes and 5 gives
  // 0.
  int k = f.loops[0];
  return k > 0 && k < f.loops_len ? k : 0;
}

// A CGR or textured mesh carrying the triangulation mark qualifies, and loses the mark.
bool qualifies(gco_block* block, int i) {
  gco_slot& s = block->slots[i];
  const int layout = get_fsol_vertex_layout(&s);
  if (layout == 1 || layout == 2) {
    int index = 0;
    // These two layouts qualify on the mark alone, without a look at the facets. Since the mark is
    // then removed, a second pass over the block does not pick the solid again.
    if (find_attr_by_code(block, i, kTriangulateCode, &index) != 0) return false;
    delete_attribute(block, i, index);
    return true;
  }
  // Any other layout is never converted. This branch only looks for a facet of more than three
  // points to report, and debug repeats the look for each such solid.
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
  // A loop of n points yields n - 2 triangles: facets of 3, 4 and 5 points give 1 + 2 + 3 = 6. The
  // sum is kept in 64 bits because it may pass what nfac can hold, in which case the solid is left
  // alone.
  long long ntris = 0;
  for (int k = 0; f->facets && k < f->nfac; ++k) {
    int n = first_loop_points(f->facets[k]);
    if (n >= 3) ntris += n - 2;
  }
  if (ntris > INT32_MAX) return;
  // With no triangle to make, fresh stays null and the solid ends with a null facet array and nfac
  // 0.
  gco::fsol_facet* fresh = ntris > 0 ? new (std::nothrow) gco::fsol_facet[(size_t)ntris] : nullptr;
  if (ntris > 0 && !fresh) return;
  long long t = 0;
  for (int k = 0; f->facets && k < f->nfac; ++k) {
    const gco::fsol_facet& old = f->facets[k];
    const int n = first_loop_points(old);
    // All triangles of a facet share its first point. For loops 4,a,b,c,d, j = 2 gives a,b,c and j
    // = 3 gives a,c,d. The bound j < n keeps j + 1 within the loop, and facets under three points
    // add nothing.
    for (int j = 2; j < n; ++j) {
      gco::fsol_facet& tri = fresh[t];
      for (int c = 0; c < 3; ++c) tri.normal[c] = old.normal[c];
      tri.facet_attr = old.facet_attr;
      tri.nloops = 1;
      tri.loops = new (std::nothrow) int32_t[4];
      if (!tri.loops) {
        // Only the triangles before t own a loop array at this point, and the old facets are still
        // untouched.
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
  // No allocation follows, so the old data can go: first the loops, then the array that holds
  // their pointers. facets and nfac change together to keep the count true to the array.
  for (int k = 0; f->facets && k < f->nfac; ++k) delete[] f->facets[k].loops;
  delete[] f->facets;
  f->facets = fresh;
  f->nfac = (int32_t)ntris;
}

}  // namespace

int read_fsol_record(gco_file_reader* r, void** place) {
  int format = 0, npts = 0, nfac = 0;
  int rc = read_gco_int(r, &format);
  // 24 is the size of a point's three doubles, and the upper limit keeps three times npts within
  // an int.
  if (rc == 0) rc = read_gco_count(r, &npts, 0, INT_MAX / 3, 24, "fsol point");
  if (rc == 0) rc = read_gco_count(r, &nfac, 0, INT_MAX, 28, "fsol facet");
  if (rc != 0) return -1;
  gco::fsol* f = create_fsol(2851, npts, nfac);
  if (!f) return -1;
  *place = f;
  // The record is in *place before its data is read, so a read fault below leaves it there partly
  // filled. A failure of set_facet_loops frees it through place instead.
  if ((rc = read_points(r, f->points, npts)) != 0) return rc;
  std::vector<int32_t> loops;
  for (int k = 0; k < nfac; ++k) {
    gco::fsol_facet& t = f->facets[k];
    int nloops = 0;
    if ((rc = read_gco_int(r, &nloops)) != 0 || (rc = read_gco_double3(r, t.normal)) != 0) return rc;
    t.nloops = nloops;
    if ((rc = read_loops(r, nloops, npts, &loops)) != 0) return rc;
    if (!loops.empty() && set_facet_loops(&t.loops, &t.loops_len, (int)loops.size(), loops.data()) != 0) {
      progress_error("Error in creation of fsol object\n");
      free_fsol(reinterpret_cast<gco::fsol**>(place));
      return -1;
    }
    if (format != kNoColourLayout) {
      if ((rc = read_gco_int(r, &t.facet_attr)) != 0) return rc;
    } else {
      t.facet_attr = kNoColour;
    }
  }
  return 0;
}

// Unlike in read_fsol_record, the normals belong to the points: all npts points come first, then
// as many normals. The facets follow, and the facet groups close the record, because their entries
// can be checked only against a known nfac.
int read_fsol2_record(gco_file_reader* r, void** place) {
  int format = 0, npts = 0, nfac = 0;
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_count(r, &npts, 0, INT_MAX / 3, 48, "fsol2 point");
  if (rc == 0) rc = read_gco_count(r, &nfac, 0, INT_MAX, 20, "fsol2 facet");
  if (rc != 0) return -1;
  gco::fsol2* f = create_fsol2(2861, npts, nfac);
  if (!f) return -1;
  *place = f;
  if ((rc = read_points(r, f->points, npts)) != 0 || (rc = read_points(r, f->normals, npts)) != 0) return rc;
  std::vector<int32_t> loops;
  for (int k = 0; k < nfac; ++k) {
    gco::fsol2_facet& t = f->facets[k];
    int nloops = 0;
    if ((rc = read_gco_int(r, &t.shape)) != 0 || (rc = read_gco_int(r, &nloops)) != 0 ||
        (rc = read_gco_int(r, &t.face_id)) != 0 || (rc = read_gco_int(r, &t.facet_ref)) != 0)
      return rc;
    t.nloops = nloops;
    if ((rc = read_loops(r, nloops, npts, &loops)) != 0) return rc;
    if (!loops.empty() && set_facet_loops(&t.loops, &t.loops_len, (int)loops.size(), loops.data()) != 0) {
      progress_error("Error in creation of fsol2 object\n");
      free_fsol2(reinterpret_cast<gco::fsol2**>(place));
      return -1;
    }
    if (format != kNoColourLayout) {
      if ((rc = read_gco_int(r, &t.colour)) != 0) return rc;
    } else {
      t.colour = kNoColour;
    }
  }
  int ngroups = 0;
  if ((rc = read_gco_count(r, &ngroups, 0, INT_MAX, 8, "fsol2 facet group")) != 0) return rc;
  if (ngroups > 0 && create_fsol2_groups(f, ngroups) != 0) {
    progress_error("Error in creation of fsol2 (Face_facets) object\n");
    free_fsol2(reinterpret_cast<gco::fsol2**>(place));
    return -1;
  }
  for (int g = 0; g < ngroups; ++g) {
    gco::fsol2_group& grp = f->groups[g];
    int n = 0;
    if ((rc = read_gco_int(r, &grp.face_id)) != 0 ||
        (rc = read_gco_count(r, &n, 0, INT_MAX, 4, "facet group facet")) != 0)
      return rc;
    std::vector<int32_t> ids;
    if ((rc = read_gco_ints(r, n, &ids)) != 0) return rc;
    for (int32_t id : ids)
      if (id < 0 || id >= nfac) return report_gco_read_fault(r, "a facet group index outside the facets");
    if (n > 0) {
      grp.facet_ids = new (std::nothrow) int32_t[(size_t)n];
      if (!grp.facet_ids) {
        progress_error("Error in creation of fsol2 (Face_faces_struct [%d of %d]) object\n", g, ngroups);
        free_fsol2(reinterpret_cast<gco::fsol2**>(place));
        return -1;
      }
      for (int k = 0; k < n; ++k) grp.facet_ids[k] = ids[(size_t)k];
      // Set only once the array exists and is filled, so the count never runs ahead of facet_ids.
      grp.n_facets = n;
    }
  }
  return 0;
}

// The flags outlive a read, so this call is what lets the notes appear again for a later one.
void reset_fsol_polygon_notes() {
  g_triangulated_once = false;
  g_plain_examined = false;
}

// The first slot of type GCO_DESIGN decides: if it lacks the attribute the result is -1, even when
// a later design slot has it. When several of its attributes match, the last one's value stays in
// *code, since the scan goes on.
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

// Does nothing unless tess_options.polys_to_tris is set. A read leg code of 1 also ends the pass,
// while a missing code does not.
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
    // The type test is what makes the cast to gco::fsol below valid, so it has to come before
    // qualifies and triangulate_fsol.
    if (!s.header || s.id < 0 || s.header->type != GCO_FSOL || !s.record) continue;
    if (qualifies(block, i)) triangulate_fsol(static_cast<gco::fsol*>(s.record), i);
  }
  progress_debug("Converting polygons to tris. Completed search for polygons\n");
}
