// Holes of split faces.

#include "brep/faces/split_domains.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"

namespace {

gco::face* face_of(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->record || *static_cast<const int32_t*>(s->record) != GCO_FACE) return nullptr;
  return static_cast<gco::face*>(s->record);
}

// Angle sum of the first domain's uv control points of e round (u0, v0).
double first_domain_winding(const gco::face* e, double u0, double v0) {
  const double pi = 4.0 * std::atan(1.0);
  const int n = e->ndom > 0 && e->nedges ? e->nedges[0] : 0;
  // Round a point inside a counter-clockwise loop the steps add up to about 2 pi, outside to about
  // 0; a clockwise loop gives about -2 pi. An empty domain returns 0.
  double f = 0.0, sum = 0.0;
  bool started = false;
  for (int i = 0; i < n; ++i) {
    const gco::pcurve* c = e->edgecurve[i];
    if (!c || !c->points) continue;
    for (int k = 0; k < c->npoints; ++k) {
      const double u = c->points[4 * k] + c->origin[0], v = c->points[4 * k + 1] + c->origin[1];
      const double g = std::atan2(v - v0, u - u0);
      if (!started) {
        f = g;
        started = true;
        continue;
      }
      if (k == 0) continue;  // a curve's first point is the previous one's last
      double h = g - f;
      if (h > pi - 3e-6 && h < pi + 3e-6) progress_debug("Found angle close to pi\n");
      // atan2 jumps at pi: going from 3.0 to -3.0 gives h = -6.0, corrected to 0.283. A step
      // within 3e-6 of pi stays as it is.
      if (h - 3e-6 > pi) h -= 2.0 * pi;
      else if (h + 3e-6 < -pi) h += 2.0 * pi;
      sum += h;
      f = g;
    }
  }
  return sum;
}

}  // namespace

// Follows the end codes from s to collect the loop, then lets the loop's first point decide for
// all of it: the first face of the same piece that winds round that point gets the loop as a
// further domain.
int assemble_internal_domain(gco_block* block, const int* new_faces, const int* pieces,
                             int nfaces, const gco::face* old, const int* curve_pieces, int* used,
                             int n, int s, const int* start_codes, const int* end_codes) {
  (void)start_codes;
  if (!old || n < 1 || s < 0 || s >= n || n > face_edge_use_count(old)) {
    progress_error("Error in close of internal domain for split face\n");
    return -1;
  }
  std::vector<int> loop{s};
  // Marked while tracing, so that the caller does not start again from another curve of this loop.
  used[s] = 1;
  int cur = s;
  bool closed = false;
  // The step limit stops a chain that runs into itself without coming back to s; it then counts as
  // not closed.
  for (int step = 0; step < n; ++step) {
    if (end_codes[cur] > 0) {
      progress_error("Error tracing internal domain - split edge found\n");
      return -1;
    }
    const int next = -end_codes[cur];
    if (next == s) {
      closed = true;
      break;
    }
    // A join naming no curve of the table cannot be followed.
    if (next < 0 || next >= n) break;
    loop.push_back(next);
    used[next] = 1;
    cur = next;
  }
  if (!closed) {
    progress_error("Error in close of internal domain for split face\n");
    return -1;
  }
  const int b = (int)loop.size();
  const gco::pcurve* c0 = old->edgecurve[s];
  if (!c0 || !c0->points) {
    progress_error("Error in locating split face external domain for internal domain\n");
    return 0;
  }
  const double u0 = c0->points[0] + c0->origin[0], v0 = c0->points[1] + c0->origin[1];
  const double pi = 4.0 * std::atan(1.0);
  progress_debug("In assemble_internal_domain\n");
  for (int j = 0; j < nfaces; ++j) {
    if (pieces[j] != curve_pieces[s]) continue;
    gco::face* e = face_of(block, new_faces[j]);
    if (!e) continue;
    const double sum = first_domain_winding(e, u0, v0);
    progress_debug("Face %d Sum is %f \n", j, sum);
    if (std::fabs(sum) < 0.01) {
      if (progress_log.debug == 1) dump_face(e);
      progress_debug("u0 is %f  v0 is %f \n", u0, v0);
    }
    // The limit lies halfway between 0 (outside) and 2 pi (inside). Written this way, the test
    // also turns down a NaN sum.
    if (!(sum > pi)) continue;
    const int m = face_edge_use_count(e);
    if (m < 0) continue;
    // Adding a domain takes a larger record: 1 domain with 4 uses and a hole of 3 give 2 domains
    // and 7 uses.
    gco::face* g = create_face(2100, e->solid, e->surfid, e->ndom + 1, m + b, e->dirn);
    bool ok = g != nullptr;
    int k = 0;
    if (ok) {
      for (int d = 0; d < e->ndom; ++d) g->nedges[d] = e->nedges[d];
      g->nedges[e->ndom] = b;
      for (; k < m; ++k) {
        g->edgeptr[k] = e->edgeptr[k];
        g->direction[k] = e->direction[k];
        g->edgecurve[k] = e->edgecurve[k];
      }
      for (int c : loop) {
        g->edgeptr[k] = old->edgeptr[c];
        g->direction[k] = old->direction[c];
        gco::pcurve* src = old->edgecurve[c];
        // Copied, unlike e's curves, because old keeps its own and goes back into its slot if a
        // later step fails.
        g->edgecurve[k] = src ? copy_pcurve(&src) : nullptr;
        if (src && !g->edgecurve[k]) {
          ok = false;
          break;
        }
        ++k;
      }
    }
    if (!ok) {
      progress_error("Error - Out of Memory in Assemble Internal Domain\n");
      if (g) {
        for (int i = 0; i < m; ++i) g->edgecurve[i] = nullptr;  // still e's
        free_face(&g);
      }
      return -1;
    }
    // The hole's edges named the face being split, whose id the first new face keeps.
    if (j != 0) {
      for (int i = m; i < m + b; ++i) {
        gco_slot* es = gco_slot_at(block, g->edgeptr[i]);
        if (g->edgeptr[i] <= 0 || !es || !es->record ||
            *static_cast<const int32_t*>(es->record) != GCO_EDGE)
          continue;
        auto* ed = static_cast<gco::edge*>(es->record);
        // One entry changes per use. An edge the hole uses on both sides is met twice, so each
        // pass moves one of its two entries.
        for (int t = 0; t < 2 && t < ed->nface; ++t)
          if (ed->faceid[t] == new_faces[0]) {
            ed->faceid[t] = new_faces[j];
            break;
          }
      }
    }
    for (int i = 0; i < m; ++i) e->edgecurve[i] = nullptr;  // now g's
    free_face(&e);
    // The larger record takes the same slot, so the face's id does not change.
    block->slots[new_faces[j]].record = g;
    return 0;
  }
  // No face qualified. This is logged, but the return is 0, so the caller carries on.
  progress_error("Error in locating split face external domain for internal domain\n");
  return 0;
}
