/*
 * Repairs small features of a solid in place, steered by the check attributes stored on its faces
 * and edges. fix_solid_small_features runs four stages (short edges, sliver faces, edge spikes,
 * pinched faces) and has check_viewer_tols analyse the solid again after a stage that attempted
 * something, so that the next one works from current values. The stages edit the face lists they
 * walk, and a repair may remove an edge, a face or the whole solid, so records are looked up again
 * by slot id after an edit. Pinch repair can also split a face; the new faces are handled in the
 * same call.
 */
#include "brep/prep/small_features.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "brep/check/check_values.h"
#include "brep/check/edge_merge.h"
#include "brep/check/face_uv_area.h"
#include "brep/check/face_width.h"
#include "brep/check/segment_tree.h"
#include "brep/check/short_edge.h"
#include "brep/check/topology_check.h"
#include "brep/check/topology_edit.h"
#include "brep/faces/face_boundary.h"
#include "brep/prep/doubled_edges.h"
#include "brep/prep/entity_change_log.h"
#include "brep/prep/touching_loops.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_intersect.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"

namespace {

// Null for another slot type or a negative face count. The stages also use it to test whether the
// solid still exists, since deleting its last face can remove it too.
gco::bsolid* solid_record(gco_block* block, int id) {
  const int t = gco_slot_type(block, id);
  if (t != GCO_BSOLID && t != GCO_OSOLID) return nullptr;
  gco::bsolid* s = static_cast<gco::bsolid*>(block->slots[id].record);
  return bsolid_face_count(s) >= 0 ? s : nullptr;
}

int face_count(gco_block* block, int solid) {
  gco::bsolid* s = solid_record(block, solid);
  return s ? bsolid_face_count(s) : 0;
}

gco::face* face_at(gco_block* block, int id) {
  gco::face* f = gco_record_of<gco::face>(block, id, GCO_FACE);
  return (f && face_edge_use_count(f) >= 0) ? f : nullptr;
}

gco::edge* edge_at(gco_block* block, int id) {
  return gco_record_of<gco::edge>(block, id, GCO_EDGE);
}

gco::vertex* vertex_at(gco_block* block, int id) {
  return gco_record_of<gco::vertex>(block, id, GCO_VERTEX);
}

int uses_of(gco_block* block, int face) {
  gco::face* f = face_at(block, face);
  return f ? face_edge_use_count(f) : 0;
}

// A use whose edgeptr is 0 or less takes a place in the list without naming an edge: {12, 0, 15}
// has three uses, two of them real.
int real_uses(const gco::face* f) {
  int n = 0;
  for (int k = 0; k < face_edge_use_count(f); ++k) n += f->edgeptr[k] > 0;
  return n;
}

double distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// The values of the entity's first attribute with the code, when it holds doubles.
bool attr_values(gco_block* block, int id, int code, std::vector<double>* out) {
  // False when the attribute is missing, of another kind or without values; after true the vector
  // has at least one element, which is what lets attr_value read v[0].
  int index = -1;
  if (find_attr_by_code(block, id, code, &index) != 0) return false;
  int32_t c = 0;
  char kind = 0;
  int n = 0;
  if (get_attribute_by_index(block, id, index, &c, &kind, &n) != 0 || kind != 'd' || n < 1)
    return false;
  out->assign((size_t)n, 0.0);
  return get_attr_doubles(block, id, index, &n, out->data()) == 0;
}

bool attr_value(gco_block* block, int id, int code, double* value) {
  std::vector<double> v;
  if (!attr_values(block, id, code, &v)) return false;
  *value = v[0];
  return true;
}

// Position i of the solid's face list looked at next: the same position when the face
// that stood there has left it, else the one after.
int next_position(gco_block* block, int solid, int i, int face) {
  // A removal moves the later faces down: with faces {7, 8, 9} and i = 1, removing 8 gives {7, 9},
  // so position 1 now holds 9 and still has to be visited. If 8 is still there the result is 2.
  gco::bsolid* s = solid_record(block, solid);
  if (!s) return i + 1;
  if (i < bsolid_face_count(s) && s->faceid[i] == face) return i + 1;
  return i;
}

int face_at_position(gco_block* block, int solid, int i) {
  gco::bsolid* s = solid_record(block, solid);
  return (s && i >= 0 && i < bsolid_face_count(s)) ? s->faceid[i] : -1;
}

// Lengths come from the attribute and are not measured here, so an edge without it is skipped.
// attempts also counts failed tries; changed is set on success and not reset.
void small_edges(gco_block* block, int solid, double t, int* attempts, int* changed) {
  for (int i = 0; i < face_count(block, solid);) {
    const int face = face_at_position(block, solid, i);
    gco::face* f = face_at(block, face);
    bool gone = false;
    for (int k = 0; f && k < face_edge_use_count(f);) {
      const int e = f->edgeptr[k];
      gco::edge* er = e > 0 ? edge_at(block, e) : nullptr;
      double length = 0.0;
      // An edge is tried from the face in its faceid[0] and passed over elsewhere, so one that
      // failed is not tried again from its other face. Writing !(length < t) also skips a length
      // that is not a number.
      if (!er || er->faceid[0] != face || !attr_value(block, e, CHECK_EDGE_CURVE_LENGTH, &length) ||
          !(length < t)) {
        ++k;
        continue;
      }
      ++*attempts;
      const int rc = delete_short_edge(block, e, t);
      f = face_at(block, face);
      if (rc != 0) {
        progress_info("#AMSG00 Solid %d Face %d Small Edge remove FAILED (Error=%d)\n", solid, face,
                      rc);
        ++k;
        continue;
      }
      progress_info("#AMSG00 Solid %d Face %d Small Edge REMOVED\n", solid, face);
      *changed = 1;
      if (!f) {
        progress_info("#AMSG00 Removal of small edge has led to removal of face\n");
        gone = true;
        break;
      }
      // When another edge has moved into position k, k stays so that it is not missed. Otherwise k
      // moves on, which also stops the loop from retrying the same edge without end.
      if (!(k < face_edge_use_count(f) && f->edgeptr[k] != e)) ++k;
    }
    if (!solid_record(block, solid)) return;
    i = gone ? next_position(block, solid, i, face) : i + 1;
  }
}

void sliver_faces(gco_block* block, int solid, double t, int* attempts, int* changed) {
  for (int i = 0; i < face_count(block, solid);) {
    const int face = face_at_position(block, solid, i);
    double w = -1.0;
    // The limit is slightly above t: with t = 0.01 a width of 0.010005 is taken and 0.0101 is not.
    // Negative widths are ignored.
    if (!face_at(block, face) || !attr_value(block, face, CHECK_FACE_SLIVER_WIDTH, &w) ||
        !(w >= 0.0 && w < 1.001 * t)) {
      ++i;
      continue;
    }
    ++*attempts;
    const int rc = merge_face_edges(block, solid, face, t);
    if (rc != 0) {
      progress_info("#AMSG00 Error - Solid %d Sliver Face %d  NOT removed (Error=%d)\n", solid,
                    face, rc);
      ++i;
      continue;
    }
    *changed = 1;
    if (!face_at(block, face)) {
      progress_info("#AMSG00 Solid %d Sliver Face %d REMOVED\n", solid, face);
      if (!solid_record(block, solid)) return;
      i = next_position(block, solid, i, face);
      continue;
    }
    // The merge succeeded but the face survived, so the width measured earlier no longer describes
    // it. Without the attribute the face is left alone until the checks add a new one.
    remove_attributes_by_code(block, face, CHECK_FACE_SLIVER_WIDTH);
    progress_info("#AMSG00 Solid %d Sliver Face %d DELETION FAILED\n", solid, face);
    ++i;
  }
}

// The width attribute holds one value per edge use, matched by position. A list whose length
// differs from the use count cannot be matched, so that face is skipped.
void spike_edges(gco_block* block, int solid, double t, int* attempts, int* changed) {
  for (int i = 0; i < face_count(block, solid);) {
    const int face = face_at_position(block, solid, i);
    gco::face* f = face_at(block, face);
    std::vector<double> widths;
    const int n = f ? face_edge_use_count(f) : 0;
    if (!f || !attr_values(block, face, CHECK_FACE_EDGE_EDGE_WIDTH, &widths) ||
        (int)widths.size() != n) {
      ++i;
      continue;
    }
    bool fixed = false;
    for (int k = 0; k < n && !fixed; ++k) {
      // This test just decides whether the face needs work; fix_face_all_edge_edge_width then
      // walks the uses itself, so one call is enough. Its own limit is 1.001 * t: with t = 0.01 a
      // lone width of 0.01005 leads to a call that measures again but cuts nothing.
      if (f->edgeptr[k] <= 0 || !(widths[k] >= 0.0 && widths[k] < 1.01 * t)) continue;
      ++*attempts;
      const int rc = fix_face_all_edge_edge_width(block, face, n, widths.data(), t);
      f = face_at(block, face);
      if (rc != 0) {
        progress_error(
            "#AMSG00 Error=%d from fix_face_all_edge_edge_width (face %d from solid %d)\n", rc,
            face, solid);
        if (!f) break;
        continue;
      }
      *changed = 1;
      fixed = true;
    }
    f = face_at(block, face);
    // A face whose last real edges went with the spike has no boundary left. Deleting it may take
    // the solid along, hence the solid_record test before the topology check.
    if (fixed && f && real_uses(f) == 0) {
      if (delete_solid_face(block, face) != 0) {
        progress_error("#AMSG00 Error deleting face %d from solid %d\n", face, solid);
      } else {
        progress_info("#AMSG00 Removal of spike edge has led to removal of face\n");
        if (solid_record(block, solid) && check_brep_topology(block, solid) != 0)
          progress_error(
              "#AMSG00 Error with solid toplology after deleting face %d from solid %d\n", face,
              solid);
      }
    }
    if (!solid_record(block, solid)) return;
    i = next_position(block, solid, i, face);
  }
}

// Two walks: faces with a self-intersection attribute (at least 5 values: two ids and a point),
// then faces with a minimum width (at least 9 values, the third being the width compared with t).
// The second walk reads attributes that fix_pinched_face may have refreshed during the first.
void pinched_faces(gco_block* block, int solid, double t, int* attempts, int* changed) {
  for (int i = 0; i < face_count(block, solid);) {
    const int face = face_at_position(block, solid, i);
    std::vector<double> v;
    if (!face_at(block, face) || !attr_values(block, face, CHECK_FACE_SELF_INTERSECT, &v) ||
        v.size() < 5) {
      ++i;
      continue;
    }
    ++*attempts;
    const int rc = fix_pinched_face(block, face, t);
    if (rc != 0) {
      progress_info("#AMSG00 Solid %d Pinched Face %d NOT fixed (err=%d)\n", solid, face, rc);
    } else {
      progress_info("#AMSG00 Solid %d Pinched Face %d FIXED\n", solid, face);
      *changed = 1;
    }
    if (!solid_record(block, solid)) return;
    // When the face stays in place the walk goes on at i + 1, where fix_pinched_face expects a
    // face split off from it, so new faces get their turn too.
    i = next_position(block, solid, i, face);
  }
  for (int i = 0; i < face_count(block, solid);) {
    const int face = face_at_position(block, solid, i);
    std::vector<double> v;
    if (!face_at(block, face) || !attr_values(block, face, CHECK_FACE_MIN_WIDTH, &v) ||
        v.size() < 9 || !(v[2] < t)) {
      ++i;
      continue;
    }
    ++*attempts;
    const int rc = fix_pinched_face(block, face, t);
    if (rc != 0) {
      progress_info("#AMSG00 Solid %d Pinched Face %d NOT fixed (Error=%d)\n", solid, face, rc);
    } else {
      progress_info("#AMSG00 Solid %d Pinched Face %d FIXED\n", solid, face);
      *changed = 1;
    }
    if (!solid_record(block, solid)) return;
    i = next_position(block, solid, i, face);
  }
}

// The solid's slot holds an empty open solid (one shell of no faces).
void put_empty_open_solid(gco_block* block, int solid, int id, int second_id) {
  // The ids are passed in because removing the solid changes the slot's id; writing them back
  // keeps the slot's identity. A header that is still there is reused with its type set again.
  gco_slot& s = block->slots[solid];
  const int32_t none[1] = {0};
  s.record = create_bsolid(2400, 1, 1, none, nullptr);
  if (!s.header) s.header = create_entity_header(600, GCO_OSOLID, 0, 'm', 'y', 'y', 'n');
  if (s.header) s.header->type = GCO_OSOLID;
  s.id = id;
  s.second_id = second_id;
}

}  // namespace

// The solid must already carry the check attributes, as the first stage reads them before any
// analysis is made here. One repair can bring out another small feature, so up to three cycles
// run, ending early after one without a change. A failed analysis makes the result -1, even if
// later cycles go well.
int fix_solid_small_features(gco_block* block, double t, int solid_id) {
  if (!solid_record(block, solid_id)) return -1;
  const int slot_id = block->slots[solid_id].id;
  const int second_id = block->slots[solid_id].second_id;
  int result = 0;
  for (int cycle = 0; cycle < 3; ++cycle) {
    int changed = 0;
    for (int opt = 1; opt <= 4; ++opt) {
      progress_debug("INFO : Processing fix_opt=%d loop\n", opt);
      int attempts = 0;
      if (opt == 1) small_edges(block, solid_id, t, &attempts, &changed);
      if (opt == 2) sliver_faces(block, solid_id, t, &attempts, &changed);
      if (opt == 3) spike_edges(block, solid_id, t, &attempts, &changed);
      if (opt == 4) pinched_faces(block, solid_id, t, &attempts, &changed);
      if (!solid_record(block, solid_id)) {
        progress_info("#AMSG00 Removal of small features has led to deletion of solid\n");
        put_empty_open_solid(block, solid_id, slot_id, second_id);
        return result;
      }
      // Failed tries count as well, since they may have altered the solid before giving up. The
      // break leaves the stage loop but not the cycle loop: if something had changed, the next
      // cycle starts over with the small edges.
      if (attempts > 0 && face_count(block, solid_id) > 0 &&
          check_viewer_tols(block, solid_id, t, t, t) != 0) {
        progress_error("Error in analysis for solid id %d\n", solid_id);
        result = -1;
        break;
      }
    }
    if (!changed) break;
  }
  return result;
}

// Refuses a face whose first loop still has uses, so the edges must be gone beforehand. A solid
// with a single shell is removed with its last face; callers have to look it up again after
// success.
int delete_solid_face(gco_block* block, int face_id) {
  gco::face* f = face_at(block, face_id);
  if (!f) return -1;
  if (f->ndom > 0 && f->nedges[0] > 0) return -1;
  const int solid = f->solid;
  gco::bsolid* s = solid_record(block, solid);
  if (!s) return -1;
  const int nf = bsolid_face_count(s);
  int place = -1, shell = -1;
  // faceid is one flat list, shell after shell, with the lengths in nfaces. With nfaces {2, 3},
  // position 2 is the first face of shell 1; removing it moves two faces down and leaves {2, 2}.
  for (int sh = 0, before = 0; sh < s->nshells && place < 0; before += s->nfaces[sh], ++sh)
    for (int k = before; k < before + s->nfaces[sh]; ++k)
      if (s->faceid[k] == face_id) {
        place = k;
        shell = sh;
        break;
      }
  if (place < 0) return -1;
  if (f->ndom == 0) progress_info("INFO  : deleting face %d from solid %d\n", face_id, solid);
  for (int k = place; k + 1 < nf; ++k) s->faceid[k] = s->faceid[k + 1];
  --s->nfaces[shell];
  const int surf = f->surfid;
  // The surface goes too unless one of the nf - 1 remaining faces names it; clearing a shared one
  // would leave that face without its geometry.
  bool shared = false;
  for (int k = 0; k + 1 < nf; ++k) {
    gco::face* g = face_at(block, s->faceid[k]);
    shared = shared || (g && g->surfid == surf);
  }
  // Logged first, while the slot still holds the ids of the entity about to be cleared.
  log_entity_change(block->slots[face_id].id, block->slots[face_id].second_id, 1, GCO_FACE);
  if (!shared && gco_slot_at(block, surf) && block->slots[surf].header) {
    log_entity_change(block->slots[surf].id, block->slots[surf].second_id, 1,
                      block->slots[surf].header->type);
    clear_gco_entity(block->slots, surf);
  }
  clear_gco_entity(block->slots, face_id);
  if (s->nshells == 1 && s->nfaces[0] == 0) {
    log_entity_change(block->slots[solid].id, block->slots[solid].second_id, 1,
                      block->slots[solid].header->type);
    clear_gco_entity(block->slots, solid);
  }
  return 0;
}

// Cuts, measures and repeats until nothing narrow is left, a pass cuts nothing or n passes are
// done. widths is both input and output: the last measurements are copied back for the positions
// both lists have. The result is 0 in every case, even when the face is gone, so a caller must
// look at the face itself.
int fix_face_all_edge_edge_width(gco_block* block, int face_id, int n, double* widths, double t) {
  gco::face* f = face_at(block, face_id);
  if (!f || n < 0) return 0;
  const int solid = f->solid;
  std::vector<double> w(widths, widths + n);
  bool small = false;
  for (int pass = 0; pass < n; ++pass) {
    bool fixed = false;
    int count = face_edge_use_count(f);
    for (int c = 0; f && c < count;) {
      const double wc = c < (int)w.size() ? w[c] : 2.0 * t;
      const int e = f->edgeptr[c];
      if (!(wc >= 0.0 && wc < 1.001 * t)) {
        ++c;
        continue;
      }
      progress_info("#AMSG00 Face %d edge %d has edge-edge width value %f\n", face_id, e, wc);
      int done = 0;
      const int rc = fix_edge_spike(block, face_id, c, t, &done);
      f = face_at(block, face_id);
      // A return of 0 alone is not enough: fix_edge_spike also gives it when it found nothing to
      // cut.
      if (rc == 0 && done) {
        progress_info("#AMSG00 Solid %d Face %d Edge %d Edge Spike FIXED\n", solid, face_id, e);
        fixed = true;
        if (!f) break;
        // After a cut the positions no longer match w, so the pass ends and the widths are
        // measured anew. If the face gained two or more uses, the scan first goes on from the old
        // count.
        const int now = face_edge_use_count(f);
        if (now > count + 1) {
          c = count;
          count = now;
          continue;
        }
        break;
      }
      ++c;
    }
    if (!f) return 0;
    small = false;
    count = face_edge_use_count(f);
    if (count > 1) {
      // 2 * t stands for "not narrow" and stays in place for uses without an edge or with a failed
      // measurement. With t = 0.01, widths of 0.004 and 0.3 give w = {0.004, 0.02}.
      w.assign((size_t)count, 2.0 * t);
      for (int c = 0; c < count; ++c) {
        double ww = 0.0;
        if (f->edgeptr[c] > 0 && edge_edge_width(block, face_id, c, t, &ww) == 0 && ww < t) {
          w[c] = ww;
          small = true;
        }
        f = face_at(block, face_id);
      }
    }
    if (!(fixed && small)) break;
  }
  // The stored widths belong to uses that may be gone, so they are removed in any case and written
  // again just when something narrow remains. spike_edges skips a face without them.
  remove_attributes_by_code(block, face_id, CHECK_FACE_EDGE_EDGE_WIDTH);
  f = face_at(block, face_id);
  if (small && f) {
    progress_info("FACE_EDGE_EDGE_WIDTH added to face %d\n", face_id);
    for (int c = 0; c < (int)w.size(); ++c)
      if (w[c] < t)
        progress_info("  width %f located on edge %d edge id %d\n", w[c], c, f->edgeptr[c]);
    add_double_attribute_u(block, face_id, CHECK_FACE_EDGE_EDGE_WIDTH,
                           check_attr_name(CHECK_FACE_EDGE_EDGE_WIDTH), (int)w.size(), w.data());
  }
  for (int c = 0; c < n && c < (int)w.size(); ++c) widths[c] = w[c];
  return 0;
}

namespace {

struct along_test {
  bool ranged = false;  // the neighbour has a parameter range
  bool near = false;    // every sample projects within t, inside the widened range
  bool inside = false;  // some sample inside the range itself
};

// Stops at the first sample that misses, so inside has a meaning just together with near. For a
// range of 0 to 10, feet from -0.01 to 10.01 are accepted, while inside needs one strictly between
// 0 and 10. An id that is no edge gives all false.
along_test test_along(gco_block* block, int neighbour, const std::vector<double>& pts, double t) {
  along_test out;
  gco::edge* ne = edge_at(block, neighbour);
  double s[2];
  if (!ne || get_edge_param_range(block, neighbour, s) != 0) return out;
  out.ranged = true;
  const double widen = 0.001 * (s[1] - s[0]);
  for (size_t i = 0; i < pts.size() / 3; ++i) {
    double foot[3], u = 0.0, dist = 0.0;
    if (project_point_to_curve(block, ne->curvid, &pts[3 * i], foot, &u, &dist) != 0) return out;
    if (dist > t || u < s[0] - widen || u > s[1] + widen) return out;
    if (u > s[0] && u < s[1]) out.inside = true;
  }
  out.near = true;
  return out;
}

// Start and end as the face runs through the edge: vertid {3, 9} with direction -1 starts at 9 and
// ends at 3.
int use_start(const gco::edge* e, int dir) { return dir > 0 ? e->vertid[0] : e->vertid[1]; }
int use_end(const gco::edge* e, int dir) { return dir > 0 ? e->vertid[1] : e->vertid[0]; }

// Removes the spike E (use c) with the neighbour it doubles, or cuts the neighbour back.
// side -1: the neighbour before E (meeting E at E's start), +1 the one after.
int cut_at_side(gco_block* block, int face_id, int c, int neighbour, int side,
                const std::vector<double>& pts, double t) {
  gco::face* f = face_at(block, face_id);
  gco::edge* e = edge_at(block, f->edgeptr[c]);
  gco::edge* ne = edge_at(block, neighbour);
  int loop = -1, pos = -1, list = -1;
  if (!e || !ne || find_face_edge(f, neighbour, &loop, &pos, &list) != 0) return -1;
  const int dir = f->direction[c] > 0 ? 1 : -1;
  const int ndir = f->direction[list] > 0 ? 1 : -1;
  // V: the vertex E shares with the neighbour; far: E's other end; meet: the neighbour's far end.
  const int v = side < 0 ? use_start(e, dir) : use_end(e, dir);
  const int far = side < 0 ? use_end(e, dir) : use_start(e, dir);
  const int meet = side < 0 ? use_start(ne, ndir) : use_end(ne, ndir);
  const int v_end = ne->vertid[0] == v ? 0 : (ne->vertid[1] == v ? 1 : -1);
  gco::vertex* fv = vertex_at(block, far);
  gco::vertex* mv = vertex_at(block, meet);
  if (v_end < 0 || !fv || !mv) return -1;
  const double d = distance(fv->org, mv->org);
  // The pair is doubled when the far ends meet within t, or within 2 * t if E's far vertex
  // projects onto the neighbour's curve within t of the neighbour's far vertex. With t = 0.01 a
  // gap of 0.008 qualifies at once, 0.015 depends on the projection, and 0.025 leads to the cut
  // back.
  bool doubled = d <= t;
  if (!doubled && d <= 2.0 * t) {
    double foot[3], u = 0.0, dist = 0.0;
    doubled = project_point_to_curve(block, ne->curvid, fv->org, foot, &u, &dist) == 0 &&
              distance(foot, mv->org) <= t;
  }
  if (doubled) return remove_overlapping_edge_pair(block, face_id, c, neighbour, list, v_end);
  const int n = (int)pts.size() / 3;
  // The samples run in the direction of the use, so the one nearest E's far end is the last when E
  // starts at V (side -1) and the first when E ends at V.
  return cut_back_overlapped_edge(block, face_id, c, neighbour, side, loop, list, v_end,
                                  side < 0 ? n - 1 : 0, n, pts.data());
}

}  // namespace

// A spike is an edge that runs back along the edge before or after it in the loop. Points sampled
// on it are projected onto both neighbours to find which one it follows. A return of 0 with *done
// 0 means that no side could be chosen; after *done 1 the face and its edges must be looked up
// again.
int fix_edge_spike(gco_block* block, int face_id, int c, double t, int* done) {
  if (done) *done = 0;
  gco::face* f = face_at(block, face_id);
  if (!f || c < 0 || c >= face_edge_use_count(f)) return -1;
  const int e_id = f->edgeptr[c];
  gco::edge* e = edge_at(block, e_id);
  if (!e) return -1;
  const int dir = f->direction[c] > 0 ? 1 : -1;
  double r[2];
  if (get_edge_param_range(block, e_id, r) != 0) return -1;
  const double t0 = dir > 0 ? r[0] : r[1], t1 = dir > 0 ? r[1] : r[0];
  int n = 10;
  gco_slot* cs = gco_slot_at(block, e->curvid);
  const int type = (cs && cs->header && cs->record) ? cs->header->type : -1;
  // A conic of type 'a' gets samples by its parameter span: 3.14 gives 5 * 3.14 + 2 = 17.7, so 17.
  // A pcurve gets three more than its npoints.
  if (type == GCO_CONIC && static_cast<gco::conic*>(cs->record)->type == 'a')
    n = (int)(5.0 * std::fabs(t1 - t0) + 2.0);
  else if (type == GCO_STRING)
    n = 5;
  else if (type == GCO_PCURVE)
    n = static_cast<gco::pcurve*>(cs->record)->npoints + 3;
  if (n < 2) n = 2;
  // Keeps the samples off the ends, where the edge meets its neighbours anyway. The sign follows
  // the direction: a reversed use of range 0 to 1 has t0 = 1 and shrink = -0.001, so the samples
  // run from 0.999 down to 0.001.
  const double shrink = 0.001 * (t1 - t0);
  std::vector<double> params((size_t)n), pts(3 * (size_t)n);
  for (int i = 0; i < n; ++i) params[i] = t0 + shrink + i * (t1 - t0 - 2.0 * shrink) / (n - 1);
  if (eval_gco_curve(block, e->curvid, n, params.data(), 0, pts.data()) != 0) return -1;
  double length = 0.0;
  for (int i = 1; i < n; ++i) length += distance(&pts[3 * (i - 1)], &pts[3 * i]);
  // An edge shorter than t, measured by the chords between samples, would lie near its neighbours
  // whatever its shape, so it is removed as a short edge without comparing.
  if (t > length) {
    const int rc = delete_short_edge(block, e_id, t);
    if (done) *done = rc == 0;
    return rc;
  }

  // In a loop of one edge the neighbour found can be E itself, which E would trivially follow; it
  // is dropped.
  int prev = -1, next = -1;
  if (find_adjacent_loop_edge(block, face_id, e_id, use_start(e, dir), &prev) != 0 || prev == e_id)
    prev = -1;
  e = edge_at(block, e_id);
  if (find_adjacent_loop_edge(block, face_id, e_id, use_end(e, dir), &next) != 0 || next == e_id)
    next = -1;
  // The previous edge wins when samples fall inside its range. If they are near it but not inside,
  // the next edge is taken when they lie inside that one, and the previous one when the next is
  // not near at all. Near both and inside neither leaves side at 0.
  int side = 0;
  const along_test tp = test_along(block, prev, pts, t);
  if (tp.ranged && tp.near) {
    if (tp.inside) {
      side = -1;
    } else {
      const along_test tn = test_along(block, next, pts, t);
      if (tn.near && tn.inside)
        side = 1;
      else if (!tn.near)
        side = -1;
    }
  } else if (test_along(block, next, pts, t).near) {
    side = 1;
  }
  if (side == 0) return 0;
  const int rc = cut_at_side(block, face_id, c, side < 0 ? prev : next, side, pts, t);
  if (done) *done = rc == 0;
  return rc;
}

// Run after a cut so that the pinch loop sees the new shape. The old attributes go first: if a
// tree cannot be built, none are left and that loop stops. Uses without an edge add no tree, so
// positions in trees can differ from use positions.
int refresh_face_width_checks(gco_block* block, int face_id, double t) {
  gco::face* f = face_at(block, face_id);
  if (!f) return -1;
  remove_attributes_by_code(block, face_id, CHECK_FACE_SELF_INTERSECT);
  remove_attributes_by_code(block, face_id, CHECK_FACE_MIN_WIDTH);
  std::vector<curve_box_tree*> trees;
  auto free_trees = [&]() {
    for (curve_box_tree*& tree : trees) free_curve_box_tree(&tree);
  };
  for (int k = 0; k < face_edge_use_count(f); ++k) {
    if (f->edgeptr[k] <= 0) continue;
    gco::edge* e = edge_at(block, f->edgeptr[k]);
    const int type = e ? gco_slot_type(block, e->curvid) : -1;
    curve_box_tree* tree = nullptr;
    if ((type != GCO_CONIC && type != GCO_STRING && type != GCO_PCURVE) ||
        build_curve_box_tree(block->slots[e->curvid].record, type, &tree) != 0 || !tree) {
      free_trees();
      return -1;
    }
    trees.push_back(tree);
  }
  const int rc = check_face_self_intersect(block, face_id, trees, t);
  free_trees();
  return rc == 0 ? 0 : -1;
}

namespace {

// The curve of an edge, or the id itself when it names a curve; -1 otherwise.
int curve_of(gco_block* block, int id) {
  if (gco::edge* e = edge_at(block, id)) id = e->curvid;
  const int type = gco_slot_type(block, id);
  return (type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE) ? id : -1;
}

bool within(double u, double a, double b) { return u >= std::min(a, b) && u <= std::max(a, b); }

}  // namespace

// Returns 1 with the point moved when the refined place lies within the extents of both curves,
// else 0 with the point untouched, because the work is done on a copy. A caller can therefore go
// on with the point either way, as cut_face_pinches does.
int refine_pinch_point(gco_block* block, int id1, int id2, double point[3]) {
  const int c1 = curve_of(block, id1), c2 = curve_of(block, id2);
  if (c1 < 0 || c2 < 0) return 0;
  const double tol = 1e-6 / run_options.units_factor;
  double p[3] = {point[0], point[1], point[2]};
  double u = 0.0;
  gco_slot& s1 = block->slots[c1];
  gco_slot& s2 = block->slots[c2];
  if (closest_point_curve_curve(s1.record, s1.header->type, s2.record, s2.header->type, p, tol,
                                &u) != 0)
    return 0;
  double a0, a1, b0, b1;
  if (get_curve_extents(block, c1, &a0, &a1) != 0 || !within(u, a0, a1)) return 0;
  double foot[3], v = 0.0, dist = 0.0;
  if (project_point_curve_data(s2.record, s2.header->type, p, tol, foot, &v, &dist) != 0 ||
      get_curve_extents(block, c2, &b0, &b1) != 0 || !within(v, b0, b1))
    return 0;
  for (int k = 0; k < 3; ++k) point[k] = p[k];
  return 1;
}

namespace {

struct use_place {
  int list = -1, loop = -1, pos = -1;
};

// With nedges {4, 3}, list position 5 gives loop 1 and pos 1. A position beyond the loops leaves
// loop at -1.
use_place place_of(const gco::face* f, int list) {
  use_place p;
  p.list = list;
  for (int d = 0, start = 0; d < f->ndom; start += f->nedges[d], ++d)
    if (list >= start && list < start + f->nedges[d]) {
      p.loop = d;
      p.pos = list - start;
    }
  return p;
}

// List position of the use next to `list` in its loop (step +1 or -1), passing over uses
// without an edge; -1 when there is none.
int loop_neighbour(const gco::face* f, int list, int step) {
  const use_place p = place_of(f, list);
  if (p.loop < 0) return -1;
  const int start = p.list - p.pos, n = f->nedges[p.loop];
  for (int j = 1; j < n; ++j) {
    // Adding n and taking the remainder again brings a step back into range: n = 4, pos 0, step
    // -1, j = 1 gives -1, then 3.
    const int q = start + ((p.pos + step * j) % n + n) % n;
    if (f->edgeptr[q] > 0) return q;
  }
  return -1;
}

// One of the two places where the boundary meets the pinch point. near0 and near1 belong to
// vertid[0] and vertid[1], whatever the direction of the use.
struct pinch_side {
  int edge = -1;
  int list = -1;
  bool near0 = false, near1 = false;
  int first = -1, second = -1;  // list positions of the uses ending and starting at the point
};

}  // namespace

// Finds the two uses, splits an edge that has no vertex near the point, then chooses by where the
// touches lie. In one loop a short edge is deleted, a corner merged or the face split; two loops
// are joined. The ids may name edges or their curves. A result of 0 can also mean that nothing was
// cut.
int cut_face_at_pinch(gco_block* block, int face_id, int id1, int id2, const double point[3],
                      double t) {
  gco::face* f = face_at(block, face_id);
  if (!f) return -1;
  pinch_side sides[2];
  const int ids[2] = {id1, id2};
  for (int j = 0; j < 2; ++j) {
    for (int k = 0; k < face_edge_use_count(f) && sides[j].list < 0; ++k) {
      gco::edge* e = f->edgeptr[k] > 0 ? edge_at(block, f->edgeptr[k]) : nullptr;
      if (e && (f->edgeptr[k] == ids[j] || e->curvid == ids[j])) {
        sides[j].edge = f->edgeptr[k];
        sides[j].list = k;
      }
    }
    if (sides[j].list < 0) return -1;
  }
  // With the sides in list order, a split of the later use does not move the earlier one; the
  // opposite shift is made up for after the split of the first side, where a second side at 5
  // becomes 6.
  if (sides[1].list < sides[0].list) std::swap(sides[0], sides[1]);
  for (int j = 0; j < 2; ++j) {
    gco::edge* e = edge_at(block, sides[j].edge);
    gco::vertex* v0 = vertex_at(block, e->vertid[0]);
    gco::vertex* v1 = vertex_at(block, e->vertid[1]);
    if (!v0 || !v1) return -1;
    sides[j].near0 = distance(v0->org, point) <= t;
    sides[j].near1 = distance(v1->org, point) <= t;
  }
  for (int j = 0; j < 2; ++j) {
    if (sides[j].near0 || sides[j].near1) continue;
    if (split_edge_at_point(block, sides[j].edge, point, t) != 0) return -1;
    f = face_at(block, face_id);
    if (!f) return -1;
    const int k = sides[j].list;
    sides[j].first = k;
    sides[j].second = k + 1;
    if (j == 0 && sides[1].list > k) ++sides[1].list;
    sides[j].near0 = sides[j].near1 = true;  // the halves meet at the point
    // Works for position 0 too: 0 becomes -1 and 4 becomes -5, and -list - 1 gives both back in
    // the next loop.
    sides[j].list = -k - 1;                  // marks a split side
  }
  bool both_near_edge = false;
  for (int j = 0; j < 2; ++j) {
    pinch_side& s = sides[j];
    if (s.list < 0) {
      s.list = -s.list - 1;
      continue;
    }
    const int k = s.list;
    const int dir = f->direction[k] > 0 ? 1 : -1;
    if (s.near0 && s.near1) {
      s.first = s.second = k;
      // Exactly one end is near here. near0 on a forward use and near1 on a reversed one both put
      // the point at the use's start, so the use before it is the one that ends there.
      both_near_edge = true;
    } else if (s.near0 == (dir > 0)) {  // the point is at the use's start
      s.first = loop_neighbour(f, k, -1);
      s.second = k;
    } else {
      s.first = k;
      s.second = loop_neighbour(f, k, +1);
    }
    if (s.first < 0 || s.second < 0) return -1;
  }
  const int ef[2] = {f->edgeptr[sides[0].first], f->edgeptr[sides[1].first]};
  const int es[2] = {f->edgeptr[sides[0].second], f->edgeptr[sides[1].second]};
  if (ef[0] == ef[1]) return -1;
  const use_place p1 = place_of(f, sides[0].first), p2 = place_of(f, sides[1].first);
  const int solid = f->solid;
  if (p1.loop == p2.loop) {
    // An edge leaving one touch and arriving at the other spans the gap between them. If it is
    // short, deleting it closes the pinch and no split is needed.
    int shared = 0;
    if (ef[1] == es[0]) shared = es[0];
    if (es[1] == ef[0]) shared = ef[0];
    if (shared && is_short_edge(block, shared, t) == 1) return delete_short_edge(block, shared, t);
    // Just two uses lie between the touches and the first runs along the second, so they are
    // merged instead of being split off as a face. If that fails, the split is still tried as long
    // as the topology check passes.
    if (loop_neighbour(f, sides[0].second, +1) == sides[1].first &&
        edge_runs_along_next(block, face_id, sides[0].second, t) == 1) {
      if (merge_corner_edges(block, es[0], ef[1], face_id, t) == 0) return 0;
      if (check_brep_topology(block, solid) != 0) return -1;
      f = face_at(block, face_id);
      if (!f) return -1;
    }
    // The lower position goes first, with its edge. The order can be reversed because stepping
    // back from position 0 wraps: in a loop of 6, a touch at the start of use 0 has its first use
    // at 5, while the other side may be at 2.
    int i1 = p1.pos, i2 = p2.pos, a = ef[0], b = ef[1];
    if (i1 > i2) {
      std::swap(i1, i2);
      std::swap(a, b);
    }
    if (p1.loop > 0)
      return split_face_at_inner_touch(block, solid, face_id, p1.loop, a, b, i1, i2, t);
    if (both_near_edge) return 0;
    return split_face_at_outer_touch(block, solid, face_id, a, b, i1, i2, t);
  }
  const bool first_lower = p1.loop < p2.loop;
  const use_place& x = first_lower ? p1 : p2;
  const use_place& y = first_lower ? p2 : p1;
  return join_face_loops_at_touch(block, face_id, x.loop, y.loop, f->edgeptr[x.list], x.pos, x.list,
                                  f->edgeptr[y.list], y.pos, y.list, t);
}

namespace {

// Steps of the pinch repair on one face: cuts at FACE_SELF_INTERSECT, then at FACE_MIN_WIDTH,
// each up to limit times. -1 when a cut failed.
int cut_face_pinches(gco_block* block, int face_id, double t, int limit, bool added) {
  // The limit matters because a cut can return 0 without changing the face, and the same attribute
  // could then come back each time. The other end is an attribute that is no longer found.
  const int codes[2] = {CHECK_FACE_SELF_INTERSECT, CHECK_FACE_MIN_WIDTH};
  for (int code : codes) {
    for (int it = 0; it < limit; ++it) {
      gco::face* f = face_at(block, face_id);
      std::vector<double> v;
      if (!f || !attr_values(block, face_id, code, &v)) break;
      // Both attributes start with two ids. The minimum width has its width at index 2, so its
      // point begins one place later.
      const size_t at = code == CHECK_FACE_SELF_INTERSECT ? 2 : 3;
      if (v.size() < at + 3) break;
      double p[3] = {v[at], v[at + 1], v[at + 2]};
      if (code == CHECK_FACE_SELF_INTERSECT)
        progress_info(added ? "#AMSG00 New face %d has self intersect at %f, %f, %f\n"
                            : "#AMSG00 Face %d has self intersect at %f, %f, %f\n",
                      face_id, p[0], p[1], p[2]);
      else
        progress_info(added ? "#AMSG00 New face %d has pinch point at %f, %f, %f\n"
                            : "#AMSG00 Face %d has pinch point at %f, %f, %f\n",
                      face_id, p[0], p[1], p[2]);
      const int solid = f->solid;
      const int a = (int)v[0], b = (int)v[1];
      refine_pinch_point(block, a, b, p);
      if (cut_face_at_pinch(block, face_id, a, b, p, t) != 0) {
        progress_info("#AMSG00 Solid %d Face %d fix failed at %f, %f, %f\n", solid, face_id, p[0],
                      p[1], p[2]);
        return -1;
      }
      progress_info("#AMSG00 Solid %d Face %d fixed at %f, %f, %f\n", solid, face_id, p[0], p[1],
                    p[2]);
      if (!face_at(block, face_id)) return 0;
      refresh_face_width_checks(block, face_id, t);
    }
  }
  return 0;
}

}  // namespace

int fix_pinched_face(gco_block* block, int face_id, double t) {
  gco::face* f = face_at(block, face_id);
  if (!f) return -1;
  const int solid = f->solid;
  gco::bsolid* s = solid_record(block, solid);
  if (!s || s->nshells < 1) return -1;
  int shell = -1, place = -1, shell_start = 0;
  for (int sh = 0, before = 0; sh < s->nshells && place < 0; before += s->nfaces[sh], ++sh)
    for (int k = before; k < before + s->nfaces[sh]; ++k)
      if (s->faceid[k] == face_id) {
        shell = sh;
        place = k;
        shell_start = before;
        break;
      }
  if (place < 0) return -1;
  const int n = s->nfaces[shell];
  int index = -1;
  // Without either attribute there is nothing to steer the cuts, so the check is run here first.
  if (find_attr_by_code(block, face_id, CHECK_FACE_SELF_INTERSECT, &index) != 0 &&
      find_attr_by_code(block, face_id, CHECK_FACE_MIN_WIDTH, &index) != 0)
    refresh_face_width_checks(block, face_id, t);
  f = face_at(block, face_id);
  bool made = false;
  // uv curves are built when no use has one, and made records that they have to be freed again at
  // the end. Curves that were there before the call are not freed here.
  if (face_edge_use_count(f) > 0) {
    bool any = false;
    for (int k = 0; k < face_edge_use_count(f); ++k) any = any || f->edgecurve[k];
    if (!any) {
      if (regen_face_uv_data(block, face_id) != 0) {
        progress_error("Failure to create simple face edge curves - cannot proceed\n");
        f = face_at(block, face_id);
        if (f) free_face_uv_curves(f);
        return -1;
      }
      made = true;
    }
  }
  // The square of the use count bounds the cuts: 4 uses allow up to 16 for each of the two
  // attributes.
  int m = 0;
  for (int k = 0; k < face_edge_use_count(f); ++k) m += f->edgeptr[k] != 0;
  int rc = cut_face_pinches(block, face_id, t, m * m, false);
  std::vector<int> added;
  // New faces show as growth of the shell beyond n and are expected right after the face. With 5
  // faces and the face at place 2, one split gives 6: j = 1 takes position 3, and j = 2 exceeds 6
  // - 5 and ends the loop. The count is read afresh on each turn, so faces split off from a new
  // face are reached too.
  for (int j = 1; rc == 0; ++j) {
    s = solid_record(block, solid);
    if (!s || shell >= s->nshells || j > s->nfaces[shell] - n) break;
    const int at = place + j;
    if (at >= shell_start + s->nfaces[shell]) break;
    const int g = s->faceid[at];
    added.push_back(g);
    refresh_face_width_checks(block, g, t);
    const int uses = uses_of(block, g);
    rc = cut_face_pinches(block, g, t, uses * uses, true);
  }
  if (made) {
    if ((f = face_at(block, face_id))) free_face_uv_curves(f);
    for (int g : added)
      if ((f = face_at(block, g))) free_face_uv_curves(f);
  }
  return rc;
}
