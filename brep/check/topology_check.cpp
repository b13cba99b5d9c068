/*
 * Walks one solid of the block face by face and use by use, and logs the broken links it meets.
 * check_brep_topology hands each listed face to check_face, which cuts the face's flat use list
 * into domains and passes uses with a positive id to check_edge_use. That asks check_edge_usage
 * and check_vertex_links for reason codes and turns them into log lines. One counters object is
 * passed down by reference, and its totals decide the summary and the return value. Faces, edges
 * and vertices are reached through typed_record, so an id of the wrong type is reported instead of
 * followed.
 */
#include "brep/check/topology_check.h"

#include <algorithm>
#include <climits>

#include "brep/check/thin_face.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"

namespace {

// The record of `id` when the id lies in the block and its header has the type; else null.
template <class T>
T* typed_record(gco_block* block, long long id, int type) {
  // The range test runs on the wide id, so the narrowing to int below cannot change its value.
  if (id < 0 || id >= block->count) return nullptr;
  gco_slot* s = gco_slot_at(block, (int)id);
  if (!s || !s->header || !s->record || s->header->type != type) return nullptr;
  return static_cast<T*>(s->record);
}

// Number of uses of a face whose arrays are all there, else -1: a face read from a file
// may carry counts that its arrays do not back.
int usable_use_count(const gco::face* f) {
  const int n = face_edge_use_count(f);
  if (n < 0 || (n > 0 && (!f->edgeptr || !f->direction))) return -1;
  return n;
}

// Callers index edgeptr and direction of the returned face without further null tests. A face with
// no uses passes too, even when both arrays are null.
gco::face* usable_face(gco_block* block, long long id) {
  gco::face* f = typed_record<gco::face>(block, id, GCO_FACE);
  return f && usable_use_count(f) >= 0 ? f : nullptr;
}

// Totals for one solid. A non-zero entity outranks the rest in the return value, and a non-zero
// chain hides the back pointer line of the summary.
struct counters {
  int orientation = 0, entity = 0, back = 0, chain = 0, unclassified = 0;
  bool any() const { return orientation || entity || back || chain || unclassified; }
};

// The vertex a use ends at (at_end 1) or starts at (0), by its direction.
int use_vertex(const gco::edge* e, int direction, int at_end) {
  // A reversed use swaps the ends: with vertid {5, 9}, direction 1 ends at 9 and direction -1 ends
  // at 5. A direction of 0 counts as reversed.
  const bool forward = direction > 0;
  return e->vertid[(forward ? 1 : 0) == at_end ? 1 : 0];
}

// Tests use i of domain dom, whose uses fill first to last in the list. Only an id that names no
// edge stops the work at once; after any other fault the next tests still run, so one use can
// raise several counters. A shared edge is visited from both of its faces, so its usage fault can
// be logged twice.
void check_edge_use(gco_block* block, int solid_id, bool open_solid, int face_id,
                    const gco::face* f, int first, int last, int dom, int i, counters& c) {
  const int eid = f->edgeptr[i];
  const gco::edge* e = typed_record<gco::edge>(block, eid, GCO_EDGE);
  if (!e) {
    progress_info("#TMSG1 Error - solid %d face id %d edge id %d is not an edge\n", solid_id,
                  face_id, eid);
    ++c.entity;
    return;
  }
  // Limits the loop to the two entries of faceid, whatever nface a damaged record holds.
  const int nf = e->nface < 0 ? 0 : (e->nface > 2 ? 2 : e->nface);
  bool linked = false;
  for (int k = 0; k < nf; ++k) linked = linked || e->faceid[k] == face_id;
  if (!linked) {
    progress_info("#TMSG2 Error - solid %d face id %d edge id %d does not link to face\n",
                  solid_id, face_id, eid);
    ++c.back;
  } else if (!(e->nface == 2 && e->faceid[0] == e->faceid[1])) {
    // Two uses in one face are accepted only for a seam, whose two face ids are equal. Each
    // earlier match in this domain is logged, so a third use adds two more faults.
    for (int j = first; j < i; ++j)
      if (f->edgeptr[j] == eid) {
        progress_info("#TMSG2 Error - solid %d face id %d edge id %d used twice by face does "
                      "not have double link\n",
                      solid_id, face_id, eid);
        ++c.back;
      }
  }

  int code;
  // A border edge with one face is normal in an open solid, so only its face id is compared. In a
  // closed solid the same edge goes to check_edge_usage, which returns 1 for it.
  if (open_solid && e->nface == 1)
    code = e->faceid[0] == face_id ? 0 : 3;
  else
    code = check_edge_usage(block, eid);
  if (code != 0) {
    progress_info("#TMSG3 Error - solid %d face id %d edge id %d ", solid_id, face_id, eid);
    if (code == 2 || code == -2) {
      progress_info("- usage incorrect %d\n", code);
      ++c.orientation;
    } else if (code == 1) {
      // An open solid's edge with an nface other than 1 or 2 gets the same reason.
      progress_info("- nfaces incorrect %d\n", e->nface);
      ++c.back;
    } else if (code == 3) {
      progress_info("- linkage incorrect\n");
      ++c.back;
    } else {
      progress_info(" \n");
      ++c.unclassified;
    }
  }

  for (int k = 0; k < 2; ++k) {
    const int vid = e->vertid[k];
    // Id 0 lies inside the range that typed_record accepts, so it has to be refused here.
    if (vid <= 0) {
      progress_info("#TMSG4 Error - solid %d face id %d  edge id %d  vertex id %d  invalid\n",
                    solid_id, face_id, eid, vid);
      ++c.entity;
      continue;
    }
    const int vc = check_vertex_links(block, vid, eid, solid_id);
    if (vc == 0) continue;
    progress_info("#TMSG4 Error - solid %d face id %d edge id %d ", solid_id, face_id, eid);
    if (vc == 1) {
      progress_info("vertex %d (id %d) is not a vertex\n", k, vid);
      ++c.entity;
    } else if (vc == 2) {
      progress_info("vertex %d (id %d) does not link to edge\n", k, vid);
      ++c.back;
    } else if (vc == 3) {
      progress_info("vertex %d (id %d) does not link to solid\n", k, vid);
      ++c.back;
    } else {
      progress_info(" \n");
      ++c.unclassified;
    }
  }

  int n = -1;
  if (next_edge_use(f, i, dom, first, last, &n) != 0) return;
  const gco::edge* ne = typed_record<gco::edge>(block, f->edgeptr[n], GCO_EDGE);
  if (!ne) return;  // reported at its own turn
  const int end_v = use_vertex(e, f->direction[i], 1);
  const int next_v = use_vertex(ne, f->direction[n], 0);
  // The loop is closed here when the vertices agree: vertid {5, 9} used forward ends at 9, and a
  // next edge with vertid {12, 9} used in reverse starts at 9.
  if (end_v != next_v) {
    progress_info("#TMSG2 Error - solid %d face id %d edge id %d vert %d does not link to\n",
                  solid_id, face_id, eid, end_v);
    progress_info("#TMSG2                        next edge id %d vert %d \n", f->edgeptr[n],
                  next_v);
    ++c.chain;
  }
}

void check_face(gco_block* block, int solid_id, bool open_solid, int pos, int face_id,
                counters& c) {
  const gco::face* f = usable_face(block, face_id);
  if (!f) {
    progress_info("#TMSG1 Error - solid %d face %d (id %d) is not a face\n", solid_id, pos,
                  face_id);
    ++c.entity;
    return;
  }
  if (f->solid != solid_id) {
    progress_info("#TMSG2 Error - solid %d face id %d does not link to solid\n", solid_id,
                  face_id);
    ++c.back;
  }
  int first = 0;
  for (int d = 0; d < f->ndom; ++d) {
    // Domains lie back to back in the use list: nedges {4, 3} gives uses 0 to 3, then 4 to 6. An
    // empty domain makes last one less than first, so the inner loop is skipped and first stays
    // put.
    const int last = first + f->nedges[d] - 1;
    for (int i = first; i <= last; ++i) {
      const int value = f->edgeptr[i];
      if (value == 0) continue;
      if (value < 0) {
        // A vertex loop stores its vertex id negated, so -7 means vertex 7. Widening before the
        // negation keeps the smallest int from overflowing.
        const long long vid = -(long long)value;
        const gco::vertex* v = typed_record<gco::vertex>(block, vid, GCO_VERTEX);
        if (!v) {
          progress_info("#TMSG1 Error - solid %d face id %d edge id %d is not a vertex loop\n",
                        solid_id, face_id, value);
          ++c.entity;
        } else if (v->solid != solid_id) {
          progress_info("#TMSG5 Error - vertex id %d does not link to solid %d\n", (int)vid,
                        solid_id);
          ++c.back;
        }
        continue;
      }
      check_edge_use(block, solid_id, open_solid, face_id, f, first, last, d, i, c);
    }
    first = last + 1;
  }
}

void print_summary(int solid_id, const counters& c) {
  const char* stars =
      "#TMSG0 *******************************************************************\n";
  progress_info("#TMSG0\n");
  progress_info("%s", stars);
  progress_info("#TMSG0 Topology exceptions for solid id %d ...\n", solid_id);
  // Counters at zero print no line. The chain total has no line of its own, since each gap was
  // already logged where it was found.
  if (c.orientation) {
    progress_info("#TMSG0\n");
    progress_info("#TMSG0 %5d Orientation errors\n", c.orientation);
  }
  if (c.entity) {
    progress_info("#TMSG0\n");
    progress_info("#TMSG0 %5d Entity type errors - corrupt body\n", c.entity);
  }
  // A broken vertex chain means the loops themselves are wrong, so resewing is no way out.
  if (c.back && !c.chain) {
    progress_info("#TMSG0\n");
    progress_info("#TMSG0 %5d Back pointer errors\n", c.back);
    if (!c.entity) progress_info("#TMSG0 It may be possible to extract and resew the faces\n");
  }
  if (c.unclassified) {
    progress_info("#TMSG0\n");
    progress_info("#TMSG0 %5d Unclassified errors\n", c.unclassified);
  }
  progress_info("#TMSG0\n");
  progress_info("%s", stars);
}

}  // namespace

int check_brep_topology(gco_block* block, int solid_id) {
  gco_slot* s = gco_slot_at(block, solid_id);
  const int type = s && s->header ? s->header->type : 0;
  if (!s || !s->record || (type != GCO_BSOLID && type != GCO_OSOLID)) {
    progress_info("#TMSG0 Error - entity %d is not a brep solid or open solid\n", solid_id);
    return -1;
  }
  const auto* sol = static_cast<const gco::bsolid*>(s->record);
  if (sol->nshells <= 0) return 0;
  counters c;
  if (bsolid_face_count(sol) < 0) {
    // Face counts that the face list does not back: nothing of it can be trusted.
    progress_info("#TMSG1 Error - solid %d face counts are invalid\n", solid_id);
    ++c.entity;
  } else {
    // pos runs on across the shells because faceid is one flat list: with nfaces {6, 4}, the
    // second shell reads entries 6 to 9.
    int pos = 0;
    for (int sh = 0; sh < sol->nshells; ++sh)
      for (int k = 0; k < sol->nfaces[sh]; ++k, ++pos)
        check_face(block, solid_id, type == GCO_OSOLID, pos, sol->faceid[pos], c);
  }
  if (!c.any()) return 0;
  print_summary(solid_id, c);
  return c.entity ? -2 : -1;
}

int check_edge_usage(gco_block* block, int edge_id) {
  const gco::edge* e = typed_record<gco::edge>(block, edge_id, GCO_EDGE);
  if (!e || e->nface != 2) return 1;
  const bool seam = e->faceid[0] == e->faceid[1];
  long long sum = 0;
  int after = 0;
  for (int k = 0; k < 2; ++k) {
    const gco::face* f = usable_face(block, e->faceid[k]);
    if (!f || f->ndom <= 0) return 3;
    const int n = usable_use_count(f);
    // Both face ids of a seam name the same face, so the second search must pass the first use.
    // With the edge at 1 and 3, the first pass finds 1 and the second starts at 2; starting at 0
    // would count use 1 twice.
    const int from = k == 1 && seam ? after : 0;
    int found = -1;
    for (int i = from; i < n && found < 0; ++i)
      if (f->edgeptr[i] == edge_id) found = i;
    if (found < 0) return 3;
    // With both dirn 1, directions 1 and -1 cancel to 0, while 1 and 1 give 2. A face with dirn -1
    // flips its term, so equal directions then cancel.
    sum += (long long)f->direction[found] * f->dirn;
    after = found + 1;
  }
  // Directions are +1 or -1; anything else only has to stay unclassified, not overflow.
  return (int)std::clamp<long long>(sum, INT_MIN, INT_MAX);
}

int check_vertex_links(gco_block* block, int vertex_id, int edge_id, int solid_id) {
  const gco::vertex* v = typed_record<gco::vertex>(block, vertex_id, GCO_VERTEX);
  if (!v) return 1;
  bool listed = false;
  // A null list or a count of 0 or less leaves the edge unlisted and gives 2. That hides a wrong
  // solid, which is tested only afterwards.
  if (v->edgelist)
    for (int i = 0; i < v->ncurves && !listed; ++i) listed = v->edgelist[i] == edge_id;
  if (!listed) return 2;
  if (v->solid != solid_id) return 3;
  return 0;
}
