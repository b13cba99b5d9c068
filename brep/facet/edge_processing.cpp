/*
 * Turns one brep solid into edge, vertex and face records, gives every edge its points and uv
 * points, and stores the result as attributes on the gco records. process_solid_edges_ogl drives
 * the steps, and their order matters: one map indexed by gco id first holds marks for the solid's
 * edges and vertices, and each build step replaces its marks with record indices that later steps
 * read. Point counts come next, then face grids, points, the cure for one-face solids and the
 * overlap correction. Scratch arrays are kept per thread between solids, while the uv limit and
 * the correction function are shared by the whole process.
 */
#include "brep/facet/edge_processing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

#include "brep/facet/edge_points.h"
#include "brep/facet/ogl_edge_attrs.h"
#include "brep/facet/overlapping_boundaries.h"
#include "brep/facet/surface_mesh.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/check_services.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_length.h"

namespace {

const char* label() { return translator_identity_record.source_id_label.c_str(); }

// QV_MAX_FACE_UV as read on the run's first processing.
bool max_face_uv_read = false;
// The sign picks the reaction to a face grid with more values than the magnitude: 200 cuts the
// grid down to 200, -200 makes the solid fail, and 0 means no limit.
int max_face_uv = 0;
// Never null, because set_overlap_correction puts the default back when it is given null.
overlap_correction_fn overlap_correction = correct_overlapping_boundaries;

int slot_id(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  return s ? s->id : -1;
}

// The cast rests on the header type alone, so T must be the record struct that belongs to type.
// Null covers a missing slot, header or record as well as another type, which lets callers test
// once.
template <typename T>
T* record_of(gco_block* block, int gco_id, int type) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || !s->record || s->header->type != type) return nullptr;
  return static_cast<T*>(s->record);
}

bool in_map(int id, int map_size) { return id >= 0 && id < map_size; }

// First (or second, from index from) place of edge_id in the face's flattened use list.
int use_position(const gco::face* f, int edge_id, int from) {
  // Returns -1 when the edge is not in the list from that index on. Positions count null uses too,
  // because the list is searched as it stands.
  if (!f || !f->edgeptr) return -1;
  const int n = face_edge_use_count(f);
  for (int k = std::max(from, 0); k < n; ++k)
    if (f->edgeptr[k] == edge_id) return k;
  return -1;
}

// Start and end (x, y) of a uv curve: its origin plus its first / last control point.
void uv_curve_ends(const gco::pcurve* pc, double* first, double* last) {
  // Control points are four doubles apart, of which the first two are x and y: with npoints 3 the
  // last one starts at points[8]. The caller must have checked that npoints is above 0 and points
  // is set.
  const int n = pc->npoints;
  for (int c = 0; c < 2; ++c) {
    first[c] = pc->origin[c] + pc->points[c];
    last[c] = pc->origin[c] + pc->points[4 * (n - 1) + c];
  }
}

// Cuts the small uv loop at the junction of consecutive uses of a one-face solid.
int one_face_cure(gco_block* block, const int* face_ids, std::vector<ogl_face_data>& faces,
                  std::vector<ogl_edge_data>& edges) {
  // Builds the first loop's uv points as one closed polyline, looks for a single self-crossing,
  // and drops the points between the crossing and the junction it spans. Loops it does not handle
  // are left as they are and still return 0, so a loop that could not be cured does not fail the
  // solid.
  auto* face = record_of<gco::face>(block, face_ids[0], GCO_FACE);
  if (!face || face->ndom < 1 || faces.empty() || faces[0].edges_per_loop.empty()) return 0;
  const ogl_face_data& of = faces[0];
  const int K = of.edges_per_loop[0];
  // edge_list holds the gco ids of all uses followed by their record indices, so the second half
  // begins at half its size.
  const int K_all = static_cast<int>(of.edge_list.size()) / 2;
  struct use_info {
    int edge, dir, start, np;
    bool null_after;
  };
  std::vector<use_info> uses;
  const int n0 = face->nedges[0];
  // p walks the record's list with its null uses, while j counts real uses only, as edge_list
  // does. The two drift apart after the first null use.
  for (int p = 0, j = 0; p < n0 && j < K; ++p) {
    if (face->edgeptr[p] < 1) continue;
    use_info u{};
    u.edge = of.edge_list[static_cast<std::size_t>(K_all + j)];
    if (u.edge < 0 || u.edge >= static_cast<int>(edges.size())) return 0;
    u.dir = face->direction ? face->direction[p] : 1;
    u.null_after = face->edgeptr[(p + 1) % n0] == 0;
    uses.push_back(u);
    ++j;
  }
  std::vector<double> poly;
  for (use_info& u : uses) {
    const ogl_edge_data& e = edges[static_cast<std::size_t>(u.edge)];
    u.np = e.npts;
    u.start = static_cast<int>(poly.size()) / 2;
    if (u.np < 2 || e.uv.size() < 2 * static_cast<std::size_t>(u.np)) return 0;
    // A use's last point is the next use's first, so it is left out unless a null use follows. Two
    // uses of 5 points start at 0 and 4; with a null use between them they start at 0 and 5, and
    // segment 4 joins them without belonging to either.
    const int take = u.null_after ? u.np : u.np - 1;
    for (int l = 0; l < take; ++l) {
      const int q = u.dir < 1 ? u.np - 1 - l : l;
      poly.push_back(e.uv[2 * q]);
      poly.push_back(e.uv[2 * q + 1]);
    }
  }
  if (poly.size() < 4) return 0;
  // Repeating the first point closes the polyline, so that the segment back to the start is tested
  // too. From here on index n - 1 is the same point as index 0.
  poly.push_back(poly[0]);
  poly.push_back(poly[1]);
  const int n = static_cast<int>(poly.size()) / 2;
  int s1 = -1, s2 = -1, ncross = 0;
  double cross[2] = {0.0, 0.0};
  find_uv_polyline_crossings_indexed(poly.data(), n, &s1, &s2, &ncross, cross);
  if (ncross != 1) return 0;
  // The use holding each segment; a segment between a use and a null use has none.
  auto holder = [&](int s) {
    for (int k = 0; k < static_cast<int>(uses.size()); ++k)
      if (s >= uses[k].start && s < uses[k].start + uses[k].np - 1) return k;
    return -1;
  };
  const int a = holder(s1), b = holder(s2), last = static_cast<int>(uses.size()) - 1;
  // Both segments must belong to uses, and to different ones with the first crossing segment's use
  // earlier in the loop. A crossing inside a single use is left alone.
  if (a < 0 || b < 0 || a >= b) return 0;
  const int nuses = last + 1;
  // The use after k round the loop, when it follows k without a null use between them.
  auto next = [&](int k) { return uses[k].null_after ? -1 : (k + 1) % nuses; };
  // Scales the bound of 0.01 below to the run's units: a factor of 1000 gives 0.00001. A factor of
  // zero or less counts as 1.
  const double uf = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  int before = -1, after = -1, sb = -1, sa = -1;
  std::vector<int> middle;  // the uses cut off whole, in loop order
  bool cure = false;
  // before is the use whose end is cut and after the one whose start is cut, with sb and sa their
  // crossing segments. The second case is the junction across the loop's start, such as uses 3 and
  // 0 of four. With only two uses each follows the other, so the first case takes them.
  if (next(a) == b) {
    before = a, after = b, sb = s1, sa = s2, cure = true;
  } else if (next(b) == a && nuses >= 3) {
    before = b, after = a, sb = s2, sa = s1, cure = true;
  } else if (nuses >= 4 && next(a) >= 0 && next(next(a)) == b) {
    // A fold of one use's end back past a short use between them and over the use before.
    before = a, after = b, sb = s1, sa = s2, middle = {next(a)}, cure = true;
  } else if (nuses >= 4 && next(b) >= 0 && next(next(b)) == a) {
    before = b, after = a, sb = s2, sa = s1, middle = {next(b)}, cure = true;
  }
  // An edge used twice among them would be cut twice.
  auto distinct = [&](int x, int y, const std::vector<int>& m) {
    std::vector<int> e{uses[x].edge, uses[y].edge};
    for (const int k : m) e.push_back(uses[k].edge);
    std::sort(e.begin(), e.end());
    return std::adjacent_find(e.begin(), e.end()) == e.end();
  };
  if (cure && !middle.empty() && !distinct(before, after, middle)) return 0;
  // Every point cut off with the small loop that is kept (the junctions) lies near the
  // crossing: the whole middle use, else the one junction.
  double dist = 0.0;
  if (cure) {
    const use_info& ua0 = uses[after];
    // With no middle use the range is one point, the start of after. Otherwise it runs over the
    // middle use to its last point, which is that same junction.
    const int from = middle.empty() ? ua0.start : uses[middle[0]].start;
    const int to = middle.empty() ? ua0.start : uses[middle[0]].start + uses[middle[0]].np - 1;
    for (int q = from; q <= to; ++q)
      dist = std::max(dist, std::hypot(poly[2 * q] - cross[0], poly[2 * q + 1] - cross[1]));
  }
  if (!cure || dist >= 0.01 / uf) {
    // A fold past two or more whole uses, however long, whose cut-off loop (the smaller of
    // the two the crossing makes) is a sliver no wider than that bound: its width taken as
    // twice its area over its length. A fold past one use keeps the bound above.
    struct fold {
      int before, after, sb, sa;
      std::vector<int> middle;
      double area, length;
    };
    std::vector<fold> folds;
    for (int d = 0; d < 2; ++d) {
      // The crossing splits the loop in two, so both ways round are tried: from a forward to b,
      // and from b forward to a. Each way collects the whole uses between them as its middle.
      fold f{d == 0 ? a : b, d == 0 ? b : a, d == 0 ? s1 : s2, d == 0 ? s2 : s1, {}, 0.0, 0.0};
      bool linked = true;
      // A null use on the way makes next return -1 and rules this direction out. The size test
      // ends the walk should it never meet f.after.
      for (int k = next(f.before); k != f.after; k = next(k)) {
        if (k < 0 || static_cast<int>(f.middle.size()) >= nuses) {
          linked = false;
          break;
        }
        f.middle.push_back(k);
      }
      // At least three uses must stay outside the middle, and no edge may be shared among the uses
      // that are cut, since its points are stored once for both uses.
      if (!linked || f.middle.empty() || nuses - static_cast<int>(f.middle.size()) < 3 ||
          !distinct(f.before, f.after, f.middle))
        continue;
      // The loop from the crossing over the points after segment sb up to segment sa's start.
      double px = cross[0], py = cross[1];
      // (Point n - 1 repeats point 0.)
      for (int q = f.sb + 1 == n - 1 ? 0 : f.sb + 1, steps = 0; steps < n; ++steps) {
        // Sums the shoelace terms and the side lengths from the crossing round to segment sa's
        // start; the closing side back to the crossing is added after the loop.
        f.area += px * poly[2 * q + 1] - poly[2 * q] * py;
        f.length += std::hypot(poly[2 * q] - px, poly[2 * q + 1] - py);
        px = poly[2 * q], py = poly[2 * q + 1];
        if (q == f.sa) break;
        q = q + 1 == n - 1 ? 0 : q + 1;
      }
      f.area = 0.5 * std::fabs(f.area + px * cross[1] - cross[0] * py);
      f.length += std::hypot(cross[0] - px, cross[1] - py);
      folds.push_back(f);
    }
    if (folds.empty()) {
      if (cure) progress_error("Unable to cure self-intersecting 2D edge. dist = %f\n", dist);
      return 0;
    }
    const fold& f = *std::min_element(folds.begin(), folds.end(),
                                      [](const fold& x, const fold& y) { return x.area < y.area; });
    // A strip 1 long and 0.001 wide has area 0.001 and length 2.002, so its width comes out as
    // about 0.001 and passes a bound of 0.01. Only the smaller loop is considered: if it spans
    // fewer than two uses the cure is given up, even when the larger one spans more.
    if (f.middle.size() < 2 || !(2.0 * f.area <= 0.01 / uf * f.length)) {
      if (cure) progress_error("Unable to cure self-intersecting 2D edge. dist = %f\n", dist);
      return 0;
    }
    before = f.before, after = f.after, sb = f.sb, sa = f.sa, middle = f.middle;
  }
  // Drops the use-order points [from, to] of a use.
  auto drop = [&](const use_info& u, int from, int to) {
    // from and to count along the loop, so a use against its edge is mirrored into edge order:
    // with 5 points, use point 1 is edge point 3. An empty range changes nothing.
    ogl_edge_data& e = edges[static_cast<std::size_t>(u.edge)];
    if (from > to) return;
    std::vector<bool> gone(static_cast<std::size_t>(u.np), false);
    for (int l = from; l <= to; ++l) gone[static_cast<std::size_t>(u.dir < 1 ? u.np - 1 - l : l)] = true;
    std::vector<double> par, uv;
    std::vector<int> ids;
    for (int q = 0; q < u.np; ++q) {
      if (gone[static_cast<std::size_t>(q)]) continue;
      par.push_back(e.params[q]);
      ids.push_back(e.point_ids[q]);
      uv.push_back(e.uv[2 * q]);
      uv.push_back(e.uv[2 * q + 1]);
    }
    // Only the first face's pairs were gathered. Doubling the size restores the layout of four
    // doubles per point, with zeros in the second face's half.
    uv.resize(2 * uv.size(), 0.0);
    e.params = par;
    e.point_ids = ids;
    e.uv = uv;
    e.npts = e.npts2 = static_cast<int>(ids.size());
  };
  const use_info ub = uses[before], ua = uses[after];
  // Both ranges spare the junction point. If before starts at 0 with 5 points and sb is 2, point 3
  // goes; if after starts at 4 and sa is 5, its point 1 goes. The line then runs 2, 4, 6, and the
  // crossing segments 2-3 and 5-6 are gone.
  drop(ub, sb - ub.start + 1, ub.np - 2);
  drop(ua, 1, sa - ua.start);
  if (!middle.empty()) {
    // The middle uses keep only their ends; they and the ends that meet them move to the
    // crossing, so that the segments left cannot cross again.
    auto move_end = [&](const use_info& u, bool last_end) {
      ogl_edge_data& e = edges[static_cast<std::size_t>(u.edge)];
      // Reads npts afresh, so it must run after the drop on the same edge; the count held in the
      // use is the one from before the cut.
      const int q = (u.dir < 1) == last_end ? 0 : e.npts - 1;
      e.uv[2 * q] = cross[0];
      e.uv[2 * q + 1] = cross[1];
    };
    move_end(ub, true);
    for (const int k : middle) {
      const use_info um = uses[k];
      drop(um, 1, um.np - 2);
      move_end(um, false);
      move_end(um, true);
    }
    move_end(ua, false);
  }
  return 0;
}

// Lends its arrays to one solid at a time: process_solid_edges_ogl swaps them out and back, so
// their room is reused instead of being allocated anew.
facet_point_store& kept_edge_store() {
  thread_local facet_point_store kept;
  return kept;
}

// The count's walks, kept per thread from solid to solid for their arrays (swapped out
// while a solid uses them); the first walks whose arrays hold 4 MiB together keep their
// room, the others give it back.
std::vector<kept_edge_walk>& kept_edge_walks() {
  thread_local std::vector<kept_edge_walk> kept;
  return kept;
}
constexpr std::size_t kKeptWalkBytes = std::size_t(4) << 20;

void bound_kept_walks(std::vector<kept_edge_walk>* walks) {
  std::size_t bytes = 0, i = 0;
  for (; i < walks->size(); ++i) {
    kept_edge_walk& k = (*walks)[i];
    // Zero marks the walk as holding nothing, so a later solid cannot take it for its own; only
    // the arrays' room is kept.
    k.tol = 0.0;
    bytes += sizeof k;
    for (const std::vector<double>* v : {&k.walk, &k.words, &k.surface[0], &k.surface[1]})
      bytes += v->capacity() * sizeof(double);
    bytes += k.flags.capacity() * sizeof(int);
    // The walk that passes the limit goes too, along with all after it: with walks of 1.5 MiB
    // each, the third reaches 4.5 MiB and two remain.
    if (bytes > kKeptWalkBytes) break;
  }
  walks->resize(i);
}

}  // namespace

// Makes the next solid read QV_MAX_FACE_UV again; otherwise a change to the variable during the
// process has no effect.
void reset_edge_processing_state() {
  max_face_uv_read = false;
  max_face_uv = 0;
}

void set_overlap_correction(overlap_correction_fn fn) {
  overlap_correction = fn ? fn : correct_overlapping_boundaries;
}

void mark_solid_topology(gco_block* block, int map_size, const int* face_ids, int nfaces,
                         int* map, int* nedges, int* nvertices) {
  // The map's codes are -10 for an id outside the solid, -1 for an edge and -2 for a vertex. An
  // edge used by several faces is still one entry, so counting the codes gives distinct edges and
  // vertices, which size the caller's record arrays.
  std::fill(map, map + map_size, -10);
  for (int i = 0; i < nfaces; ++i) {
    auto* f = record_of<gco::face>(block, face_ids[i], GCO_FACE);
    if (!f || !f->edgeptr) continue;
    const int n = face_edge_use_count(f);
    for (int k = 0; k < n; ++k) {
      const int eid = f->edgeptr[k];
      auto* e = eid > 0 && in_map(eid, map_size) ? record_of<gco::edge>(block, eid, GCO_EDGE)
                                                 : nullptr;
      if (!e) continue;
      map[eid] = -1;
      for (int v : e->vertid)
        if (in_map(v, map_size) && record_of<gco::vertex>(block, v, GCO_VERTEX)) map[v] = -2;
    }
  }
  *nedges = static_cast<int>(std::count(map, map + map_size, -1));
  *nvertices = static_cast<int>(std::count(map, map + map_size, -2));
}

int build_ogl_edges(gco_block* block, int map_size, int* map, ogl_edge_data* edges) {
  int n = 0;
  // Records are numbered by ascending gco id. The driver gathers edge_ids in the same order, so
  // edges[n] and edge_ids[n] are the same edge.
  for (int id = 0; id < map_size; ++id) {
    if (map[id] != -1) continue;
    auto* e = record_of<gco::edge>(block, id, GCO_EDGE);
    ogl_edge_data& d = edges[n];
    d.curve = e->curvid;
    map[id] = n;
    d.face[0] = d.face[1] = -1;
    d.position[0] = d.position[1] = -1;
    for (int f = 0; f < std::min<int>(e->nface, 2); ++f) {
      const int fid = e->faceid[f];
      if (fid <= 0) {
        progress_error("Error in face linkage for edge id %d - face not defined", id);
        const int sid = slot_id(block, id);
        if (sid >= 0) progress_error(" - %d %d\n", sid, fid);
        else progress_error(" \n");
        return -1;
      }
      d.face[f] = fid;
      auto* face = record_of<gco::face>(block, fid, GCO_FACE);
      // A seam edge used twice by one face: its second face takes the second use.
      const int from = (f == 1 && fid == d.face[0] && d.position[0] >= 0) ? d.position[0] + 1 : 0;
      // For a seam edge first used at place 2, the search for the second use starts at 3. Without
      // that, both sides would get the same use. The position stays -1 when the face does not list
      // the edge.
      d.position[f] = use_position(face, id, from);
    }
    d.vertex[0] = e->vertid[0];
    d.vertex[1] = e->vertid[1];
    ++n;
  }
  return 0;
}

void build_ogl_vertices(gco_block* block, int map_size, int* map, ogl_edge_data* edges,
                        ogl_vertex_data* vertices) {
  // Must run after build_ogl_edges, because an edge is recognised here by a map entry that is
  // already an index of 0 or more.
  int n = 0;
  for (int id = 0; id < map_size; ++id) {
    if (map[id] != -2) continue;
    auto* v = record_of<gco::vertex>(block, id, GCO_VERTEX);
    ogl_vertex_data& d = vertices[n];
    d.id = slot_id(block, id);
    std::copy(v->org, v->org + 3, d.position);
    d.edges.clear();
    d.ends.clear();
    for (int k = 0; k < v->ncurves && v->edgelist; ++k) {
      const int eid = v->edgelist[k];
      auto* e = in_map(eid, map_size) ? record_of<gco::edge>(block, eid, GCO_EDGE) : nullptr;
      if (!e || map[eid] < 0) continue;  // not an edge of this solid
      const int end = e->vertid[0] == id ? 0 : (e->vertid[1] == id ? 1 : -1);
      if (end < 0) continue;
      const int ei = map[eid];
      // An edge listed twice by the vertex is taken once. A closed edge still gets both its ends,
      // since they are added together below.
      if (std::find(d.edges.begin(), d.edges.end(), ei) != d.edges.end()) continue;
      d.edges.push_back(ei);
      d.ends.push_back(end);
      edges[ei].vertex[end] = n;
      // A closed edge starts and ends here.
      if (e->vertid[0] == id && e->vertid[1] == id) {
        d.edges.push_back(ei);
        d.ends.push_back(1);
        edges[ei].vertex[1] = n;
      }
    }
    d.nedges = static_cast<int>(d.edges.size());
    map[id] = n;
    ++n;
  }
}

int repair_edge_vertex_links(gco_block* block, int map_size, const int* map,
                             ogl_edge_data* edges, ogl_vertex_data* vertices, int nedges,
                             int nvertices) {
  // Edge ids by record index, for the vertex records' gco ids.
  for (int i = 0; i < nedges; ++i) {
    // A link is good when the edge names the vertex and the vertex lists that edge with the same
    // end. The edge record does not keep its own gco id, so it is fetched back through its place
    // in the first face's use list, and the curve is compared to confirm it is the right edge.
    ogl_edge_data& e = edges[i];
    auto* face = record_of<gco::face>(block, e.face[0], GCO_FACE);
    if (!face || e.position[0] < 0 || e.position[0] >= face_edge_use_count(face)) continue;
    const int eid = face->edgeptr[e.position[0]];
    auto* er = record_of<gco::edge>(block, eid, GCO_EDGE);
    if (!er || er->curvid != e.curve) continue;
    for (int end = 0; end < 2; ++end) {
      const int vi = e.vertex[end];
      bool linked = false;
      if (vi >= 0 && vi < nvertices)
        for (std::size_t k = 0; k < vertices[vi].edges.size(); ++k)
          linked = linked || (vertices[vi].edges[k] == i && vertices[vi].ends[k] == end);
      if (linked) continue;
      // The edge's gco record decides which vertex belongs at this end. Its index comes from the
      // map, or failing that from a search by slot id; if neither finds it, the whole solid is
      // given up.
      const int vid = er->vertid[end];
      int found = -1;
      if (in_map(vid, map_size) && map[vid] >= 0 && map[vid] < nvertices) found = map[vid];
      else
        for (int k = 0; k < nvertices && found < 0; ++k)
          if (vertices[k].id == slot_id(block, vid)) found = k;
      if (found < 0) {
        auto* vr = record_of<gco::vertex>(block, vid, GCO_VERTEX);
        progress_info("Topology for brep id %d incorrectly defined\n", vr ? vr->solid : -1);
        progress_info("Links between edges and vertices not set and cannot be repaired\n");
        return -1;
      }
      e.vertex[end] = found;
      ogl_vertex_data& v = vertices[found];
      bool listed = false;
      for (std::size_t k = 0; k < v.edges.size(); ++k)
        listed = listed || (v.edges[k] == i && v.ends[k] == end);
      if (!listed) {
        v.edges.push_back(i);
        v.ends.push_back(end);
        v.nedges = static_cast<int>(v.edges.size());
      }
    }
  }
  return 0;
}

int build_ogl_faces(gco_block* block, const int* face_ids, int nfaces, int map_size, int* map,
                    int nedges, ogl_edge_data* edges, ogl_face_data* faces) {
  int rc = 0;
  for (int i = 0; i < nfaces; ++i) {
    const int fid = face_ids[i];
    gco_slot* s = gco_slot_at(block, fid);
    auto* f = record_of<gco::face>(block, fid, GCO_FACE);
    if (!s || s->id < 0 || !f) {
      progress_error("Error - this solid contains an invalid face - gco id %d\n", fid);
      rc = -1;
      // Goes on after an invalid face so that each one is reported before the call returns -1.
      continue;
    }
    ogl_face_data& d = faces[i];
    d.surface = f->surfid;
    gco_slot* ss = gco_slot_at(block, f->surfid);
    d.surface_type = (ss && ss->header) ? ss->header->type : 0;
    d.sense = f->dirn;
    d.nloops = f->ndom;
    d.edges_per_loop.assign(static_cast<std::size_t>(std::max(f->ndom, 0)), 0);
    std::vector<int> ids, idx;
    int k = 0, running = 0;
    for (int l = 0; l < f->ndom; ++l) {
      const gco::pcurve* prev = nullptr;
      // prev's length when it was measured as the previous use's curve.
      double prev_len = 0.0;
      bool prev_ok = false, prev_known = false;
      for (int j = 0; j < f->nedges[l]; ++j, ++k) {
        const int eid = f->edgeptr[k];
        // A null use is left out of the counts and of edge_list, but k still moves past it,
        // keeping edgeptr and edgecurve in step.
        if (eid < 1) continue;
        ++running;
        ++d.edges_per_loop[l];
        ids.push_back(eid);
        idx.push_back(in_map(eid, map_size) ? map[eid] : -1);
        const gco::pcurve* cur = f->edgecurve ? f->edgecurve[k] : nullptr;
        bool cur_known = false;
        double lc = 0.0;
        bool okc = false;
        if (prev && cur && prev->npoints > 0 && cur->npoints > 0 && prev->points && cur->points) {
          double pf[2], pl[2], cf[2], cl[2];
          uv_curve_ends(prev, pf, pl);
          uv_curve_ends(cur, cf, cl);
          const double gap2 = (cf[0] - pl[0]) * (cf[0] - pl[0]) + (cf[1] - pl[1]) * (cf[1] - pl[1]);
          if (!(gap2 > 1e-4)) {
            // No warning whatever the lengths: they are not measured, but the record
            // changes their measuring makes are.
            if (!prev_known) pcurve_length_record_checks(const_cast<gco::pcurve*>(prev));
            pcurve_length_record_checks(const_cast<gco::pcurve*>(cur));
          }
          double lp = prev_len;
          const bool okp = !(gap2 > 1e-4) || prev_known
                               ? prev_ok
                               : pcurve_length(const_cast<gco::pcurve*>(prev), &lp) == 0;
          if (gap2 > 1e-4) {
            okc = pcurve_length(const_cast<gco::pcurve*>(cur), &lc) == 0;
            cur_known = true;
          }
          // The gap measured against a tenth of each curve's length.
          const double gap = std::sqrt(gap2);
          // A gap is forgiven when it is under a tenth of either curve's length. A gap of 0.02
          // between curves 1 and 0.15 long passes, as 0.02 is below 0.1; between two curves 0.15
          // long it is reported. The warning does not change the return code.
          const bool small_p = okp && gap < 0.1 * lp, small_c = okc && gap < 0.1 * lc;
          if (gap2 > 1e-4 && !small_p && !small_c) {
            progress_warn("Warning - face parametric edge curve");
            progress_warn(" discontuity - face %s %d edge %d\n", label(), s->id, running);
            progress_warn("Surface %s %d\n", label(), slot_id(block, f->surfid));
          }
        }
        // Hands this curve's length on, so that the next gap need not measure it again. A use
        // without a curve leaves prev at the last one that had one.
        if (cur) {
          prev = cur;
          prev_known = cur_known;
          prev_len = lc;
          prev_ok = okc;
        }
      }
    }
    d.edge_list = ids;
    d.edge_list.insert(d.edge_list.end(), idx.begin(), idx.end());
    d.nuvals = d.nvvals = 0;
    if (in_map(fid, map_size)) map[fid] = i;
  }
  // Needs the map entries of all faces, so it cannot be folded into the loop above: an edge's
  // other face may come later in face_ids.
  for (int e = 0; e < nedges; ++e)
    for (int f = 0; f < 2; ++f) {
      const int fid = edges[e].face[f];
      edges[e].face_index[f] = (fid >= 0 && in_map(fid, map_size)) ? map[fid] : -1;
    }
  if (rc != 0) progress_error("Invalid solid\n");
  return rc;
}

namespace {
thread_local bool stop_at_uv_crossing = false;
}  // namespace

// Keeps the former value, so nested scopes leave the flag set until the outermost ends. The flag
// is per thread and does not affect solids processed on others.
stop_edges_at_uv_crossing_scope::stop_edges_at_uv_crossing_scope() : was(stop_at_uv_crossing) {
  stop_at_uv_crossing = true;
}
stop_edges_at_uv_crossing_scope::~stop_edges_at_uv_crossing_scope() { stop_at_uv_crossing = was; }

int process_solid_edges_ogl(gco_block* block, int solid_id) {
  if (!max_face_uv_read) {
    const char* env = std::getenv("QV_MAX_FACE_UV");
    max_face_uv = env ? std::atoi(env) : 0;
    max_face_uv_read = true;
  }
  const int M = max_face_uv;
  const int limit = std::abs(M);

  gco_slot* ss = gco_slot_at(block, solid_id);
  if (!ss || !ss->header || !ss->record ||
      (ss->header->type != GCO_BSOLID && ss->header->type != GCO_OSOLID)) {
    progress_error("OGL fsurf initialisation - memory allocation failure\n");
    return -1;
  }
  auto* sol = static_cast<gco::bsolid*>(ss->record);
  const int F = bsolid_face_count(sol);
  const int max_id = get_solid_max_id(block, solid_id);
  if (F < 0 || max_id < 0) return -1;
  // Ids index the map directly, so it needs one entry more than the largest id.
  const int map_size = max_id + 1;
  std::vector<int> map(static_cast<std::size_t>(map_size), -10);
  std::vector<int> face_ids(sol->faceid, sol->faceid + F);
  int E = 0, V = 0;
  mark_solid_topology(block, map_size, face_ids.data(), F, map.data(), &E, &V);
  std::vector<int> edge_ids;
  // Must come before build_ogl_edges, which overwrites the -1 marks this looks for.
  for (int id = 0; id < map_size; ++id)
    if (map[static_cast<std::size_t>(id)] == -1) edge_ids.push_back(id);
  std::vector<ogl_face_data> faces(static_cast<std::size_t>(F));
  std::vector<ogl_edge_data> edges(static_cast<std::size_t>(E));
  std::vector<ogl_vertex_data> vertices(static_cast<std::size_t>(V));

  int rc = build_ogl_edges(block, map_size, map.data(), edges.data());
  if (rc == 0) {
    build_ogl_vertices(block, map_size, map.data(), edges.data(), vertices.data());
    rc = repair_edge_vertex_links(block, map_size, map.data(), edges.data(), vertices.data(), E, V);
  }
  if (rc == 0)
    rc = build_ogl_faces(block, face_ids.data(), F, map_size, map.data(), E, edges.data(),
                         faces.data());
  facet_point_store store;
  bool store_kept = false;
  if (rc == 0) {
    // T is kept aside because the option is lowered for the point pass below and has to be set
    // back to this value.
    const double T = brep_options.surface_facet_tol;
    int D = 1, S = 0;
    // The count sets the run's tolerance to the edge tolerance itself (a tenth of T, or the
    // edge tolerance setting when it is below T): dividing here too would count at a
    // hundredth.
    std::vector<kept_edge_walk> walks;
    walks.swap(kept_edge_walks());
    rc = count_edge_points(block, E, &D, &S, edges.data(), &walks);
    if (rc == 0) {
      for (ogl_edge_data& e : edges) {
        // Every edge gets room for the largest count, whatever its own. With D = 8 that is 9
        // parameters, 9 point ids and 36 uv doubles, a pair per point for each of two faces.
        e.params.assign(static_cast<std::size_t>(D) + 1, 0.0);
        e.point_ids.assign(static_cast<std::size_t>(D) + 1, -1);
        e.uv.assign(4 * (static_cast<std::size_t>(D) + 1), 0.0);
        e.npts2 = e.npts;
      }
      // The store's arrays are kept per thread from solid to solid: the edge points' passes
      // read only points below npoints, each written when it was added.
      std::swap(store, kept_edge_store());
      store_kept = true;
      // An edge of k intervals has k - 1 interior points, so S - E + V points would hold them all
      // with the vertices; twice S leaves room beyond that.
      if (reuse_facet_point_store(&store, std::max(2 * S, 1) + V, 1, std::max(2 * E, 1)) != 0) {
        progress_error("Initial data allocation failure\n");
        rc = -1;
      }
    }
    for (int i = 0; rc == 0 && i < F; ++i) {
      // The grids use the full T, before the option is lowered to a tenth for the edge points.
      build_face_grid(block, i, faces.data(), T);
      ogl_face_data& f = faces[static_cast<std::size_t>(i)];
      if (M != 0 && (f.nuvals > limit || f.nvvals > limit)) {
        if (M > 0) {
          progress_error("ERROR: irregular face data (nuvals=%d, nvvals=%d), reset to user max (%d)\n",
                         f.nuvals, f.nvvals, M);
          f.nuvals = std::min(f.nuvals, M);
          f.nvvals = std::min(f.nvvals, M);
          if (f.u_values.size() > static_cast<std::size_t>(f.nuvals)) f.u_values.resize(static_cast<std::size_t>(f.nuvals));
          if (f.v_values.size() > static_cast<std::size_t>(f.nvvals)) f.v_values.resize(static_cast<std::size_t>(f.nvvals));
        } else {
          progress_error("ERROR: irregular face data (nuvals=%d, nvvals=%d) - skipping face\n",
                         f.nuvals, f.nvvals);
          rc = -1;
        }
      }
    }
    if (rc == 0) {
      brep_options.surface_facet_tol = T / 10.0;
      rc = compute_edge_points(block, D, E, edges.data(), V, vertices.data(), &store, &walks);
      // Set back before rc is looked at, so a failed pass does not leave the lower tolerance to
      // the rest of the run.
      brep_options.surface_facet_tol = T;
    }
    bound_kept_walks(&walks);
    walks.swap(kept_edge_walks());
    if (rc == 0 && F == 1) {
      // The count is taken before and after the cure, so a change shows that a crossing was found,
      // whether or not it could be cured.
      const long crossings = uv_polyline_crossings_found();
      rc = one_face_cure(block, face_ids.data(), faces, edges);
      if (rc == 0 && stop_at_uv_crossing && uv_polyline_crossings_found() != crossings)
        rc = kEdgesStoppedAtCrossing;
    }
    if (rc == 0 && overlap_correction) rc = overlap_correction(block, faces, edges, &store);
  }
  // After the swap the local store holds the empty one it began with, so the free below does not
  // touch the arrays kept for the next solid.
  if (store_kept) std::swap(store, kept_edge_store());
  free_facet_point_store(&store);
  if (rc == 0) {
    // The calls run in this order and stop at the first that fails, which turns the result into
    // -1.
    if (put_solid_ogl_attributes(block, solid_id, F, E, edge_ids.data()) != 0 ||
        put_face_ogl_attributes(block, face_ids.data(), faces.data(), F) != 0 ||
        put_edge_ogl_attributes(block, edge_ids.data(), edges.data(), E) != 0)
      rc = -1;
  }
  return rc;
}
