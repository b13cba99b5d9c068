// Check-result attribute writers.

#include "brep/check/check_values.h"
#include "gco/slot_access.h"

#include <algorithm>
#include <cmath>

#include "brep/check/edge_refit.h"
#include "brep/check/face_width.h"
#include "brep/check/segment_tree.h"
#include "brep/check/thin_face.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"

namespace {

}  // namespace

// The returned pointers are string literals, so a caller can keep them for the whole run and frees
// nothing. A code added to the enum needs a case here as well, or attach_check_doubles attaches it
// under an empty name.
const char* check_attr_name(int code) {
  switch (code) {
    case CHECK_EDGE_TOL: return "EDGE_TOL";
    case CHECK_VERTEX_TOL: return "VERTEX_TOL";
    case CHECK_FACE_EDGE_TOL: return "FACE_EDGE_TOL";
    case CHECK_VERTEX_CURVE_TOL: return "VERTEX_CURVE_TOL";
    case CHECK_EDGE_CURVE_LENGTH: return "EDGE_CURVE_LENGTH";
    case CHECK_FACE_EDGE_ANGLES: return "FACE_EDGE_ANGLES";
    case CHECK_FACE_SLIVER_WIDTH: return "FACE_SLIVER_WIDTH";
    case CHECK_FACE_EDGE_EDGE_WIDTH: return "FACE_EDGE_EDGE_WIDTH";
    case CHECK_FACE_SELF_INTERSECT: return "FACE_SELF_INTERSECT";
    case CHECK_FACE_MIN_WIDTH: return "FACE_MIN_WIDTH";
    case CHECK_FACE_SPLIT_DOMAINS: return "FACE_SPLIT_DOMAINS";
    case CHECK_EDGE_TYPE_AND_FORM: return "EDGE_TYPE_AND_FORM";
    default: return "";
  }
}

// The slot is looked up first so that an id without a slot fails before anything is attached.
// Whatever nonzero status the attribute call gives is folded into -1, so callers have one failure
// value to test.
int attach_check_doubles(gco_block* block, int id, int code, int n, const double* values) {
  if (!gco_slot_at(block, id)) return -1;
  return add_double_attribute_u(block, id, code, check_attr_name(code), n, values) == 0 ? 0 : -1;
}

// Besides attaching the value, this raises face_gap, which attach_face_edge_tol reads later, so it
// has to run first for an edge. With gap1 = -1, gap2 = 0.002 and face_gap = 0.001, g is 0.002,
// face_gap becomes 0.002 and 0.00204 is attached.
int attach_edge_tol(gco_block* block, edge_data* entry) {
  const double g = std::max(std::max(entry->gap1, 0.0), entry->gap2);
  if (g > entry->face_gap) entry->face_gap = g;
  const double v = 1.02 * g;
  return attach_check_doubles(block, entry->edge, CHECK_EDGE_TOL, 1, &v);
}

int attach_face_edge_tol(gco_block* block, const edge_data& entry) {
  gco::edge* e = gco_record_of<gco::edge>(block, entry.edge, GCO_EDGE);
  if (!e) return -1;
  // A one-face edge has no second surface to differ from, so skipping it counts as success, not as
  // a failed attach.
  if (e->nface <= 1) return 0;
  const double v = 1.02 * entry.face_gap;
  return attach_check_doubles(block, entry.edge, CHECK_FACE_EDGE_TOL, 1, &v);
}

// The index is used unchecked here; attach_vertex_tol tests it before calling. Two kinds of
// distance feed one maximum: the stored surface gaps, and the distance from the vertex point to
// the curve of each edge slot.
void vertex_tol_value(gco_block* block, const std::vector<vertex_data>& vertices, int index,
                      const std::vector<edge_data>& edges, double* value) {
  double v = 0.0;
  const vertex_data& vd = vertices[index];
  gco::vertex* vr = gco_record_of<gco::vertex>(block, vd.vertex, GCO_VERTEX);
  for (int k = 0; k < vd.nsurf && k < (int)vd.gaps.size(); ++k) {
    // The surface gap is taken before the edge slot is looked at, so a slot with no usable edge
    // still contributes its gap.
    v = std::max(v, vd.gaps[k]);
    const int e = k < (int)vd.edges.size() ? vd.edges[k] : -1;
    if (e < 0 || e >= (int)edges.size()) {
      progress_debug("ERROR : vertex_data[%d].edges[%d] = %d\n", index, k, e);
      continue;
    }
    gco::edge* er = gco_record_of<gco::edge>(block, edges[e].edge, GCO_EDGE);
    gco_slot* cs = er ? gco_slot_at(block, er->curvid) : nullptr;
    // Without a vertex point or a curve record there is nothing to project. The loop goes on, so
    // the result then rests on the surface gaps and whichever slots can be projected.
    if (!vr || !cs || !cs->header || !cs->record) continue;
    double foot[3], t = 0, dist = 0;
    if (project_point_curve_data(cs->record, cs->header->type, vr->org,
                                 1e-6 / run_options.units_factor, foot, &t, &dist) == 0)
      v = std::max(v, dist);
  }
  *value = 1.02 * v;
}

int attach_vertex_tol(gco_block* block, const std::vector<vertex_data>& vertices, int index,
                      const std::vector<edge_data>& edges) {
  if (index < 0 || index >= (int)vertices.size()) return -1;
  double v = 0.0;
  vertex_tol_value(block, vertices, index, edges, &v);
  return attach_check_doubles(block, vertices[index].vertex, CHECK_VERTEX_TOL, 1, &v);
}

// The face count is tested first, so type plays no part for a one-face edge. With form1 = 2 and
// form2 = 4 the result is 1002 for one face, 1 for type 2, 124 for types 0 and 1, and 224 for
// other types.
int edge_type_and_form_code(int nface, const edge_data& entry) {
  if (nface < 2) return 1000 + entry.form1;
  if (entry.type == 2) return 1;
  const int forms = 10 * entry.form1 + entry.form2;
  if (entry.type == 0 || entry.type == 1) return 100 + forms;
  return 200 + forms;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// These three lists drive remove_check_attributes. A new code must be added to the list of the
// entity that carries it, otherwise a second run leaves the old value beside the new one.
const int kFaceCodes[] = {CHECK_FACE_EDGE_ANGLES,   CHECK_FACE_SLIVER_WIDTH,
                          CHECK_FACE_EDGE_EDGE_WIDTH, CHECK_FACE_SELF_INTERSECT,
                          CHECK_FACE_MIN_WIDTH,     CHECK_FACE_SPLIT_DOMAINS};
const int kEdgeCodes[] = {CHECK_EDGE_TOL, CHECK_FACE_EDGE_TOL, CHECK_EDGE_CURVE_LENGTH,
                          CHECK_EDGE_TYPE_AND_FORM};
const int kVertexCodes[] = {CHECK_VERTEX_TOL, CHECK_VERTEX_CURVE_TOL};

// Both solid kinds are read through the same record type. Null covers an empty slot, a negative
// slot id and any other entity type, which lets check_solids_before_ps use this as its filter over
// the whole block.
gco::bsolid* solid_record(gco_block* block, int solid) {
  gco_slot* s = gco_slot_at(block, solid);
  if (!s || s->id < 0 || !s->header || !s->record) return nullptr;
  if (s->header->type != GCO_BSOLID && s->header->type != GCO_OSOLID) return nullptr;
  return static_cast<gco::bsolid*>(s->record);
}

// The array length is deduced from the argument, so a code list can grow without a count being
// kept in step.
template <size_t N>
void remove_codes(gco_block* block, int id, const int (&codes)[N]) {
  if (!slot_attributes(block, id)) return;
  for (int c : codes) remove_attributes_by_code(block, id, c);
}

// Sliver width of one face (sliver_tol > 0) from its corner angles. [out] *w. Returns 1
// when a width was measured, 0 when no measurement succeeded.
int face_sliver_width(gco_block* block, int face, const gco::face* f, int n,
                      const std::vector<double>& angles, bool wide, double tol, double* w) {
  // A corner already reported the face as wide, so no width is measured. Twice the tolerance is
  // the value used throughout for wide enough, not a real width.
  if (wide) {
    *w = 2.0 * tol;
    return 1;
  }
  // Finds the sharpest corner strictly between 0 and pi. Uses without a measured angle hold 2 pi,
  // so they are never picked.
  int m = -1;
  for (int l = 0; l < n; ++l)
    if (angles[l] > 0.0 && angles[l] < kPi && (m < 0 || angles[l] < angles[m])) m = l;
  // The sharpest corner is tried first when it is below 45 degrees, and its answer is final if the
  // measurement succeeds. A failed measurement falls through to the sweep over all edge uses
  // below.
  double width = 0.0;
  if (m >= 0 && angles[m] < kPi / 4.0 && f->edgeptr[m] > 0 &&
      check_thin_face(block, face, m, tol, &width) == 0) {
    *w = width > 1.1 * tol ? 2.0 * tol : std::max(width, 0.0);
    return 1;
  }
  bool measured = false;
  *w = 0.0;
  for (int l = 0; l < n; ++l) {
    if (f->edgeptr[l] <= 0) continue;
    if (check_thin_face(block, face, l, tol, &width) != 0) continue;
    measured = true;
    *w = std::max(*w, width);
    // One edge use wider than 1.1 tol settles that the face is not a sliver, so the sweep stops
    // there. With tol = 0.01, widths 0.004 and 0.009 give 0.009, while a width of 0.012 gives 0.02
    // at once.
    if (width > 1.1 * tol) {
      *w = 2.0 * tol;
      break;
    }
  }
  return measured ? 1 : 0;
}

// Runs the checks of one face in a fixed order: corner angles, sliver width, edge-to-edge width,
// self-intersection and split domains, then the clean-up. The angles feed the sliver test, and a
// face found to be a sliver skips the width and intersection checks.
void face_checks(gco_block* block, const face_data& fd, std::vector<double>* values,
                 int first_size, const std::vector<curve_box_tree*>& trees, double sliver_tol,
                 double width_tol, double intersect_tol) {
  gco_slot* fs = gco_slot_at(block, fd.face);
  if (!fs || !fs->header || fs->header->type != GCO_FACE || !fs->record) return;
  // Checks below may replace the face record (uv curves made for a question), so it is
  // fetched again where needed.
  auto face_rec = [&]() { return static_cast<gco::face*>(gco_slot_at(block, fd.face)->record); };
  const int n = face_edge_use_count(face_rec());
  if (n < 0) return;
  // The buffer is shared by all faces and only ever grows, so entries from n on may be left over
  // from an earlier face. Everything below must stay within the first n.
  if (n > (int)values->size()) {
    progress_debug("INFO : check_viewer_tols values realloc from %d to %d\n", first_size, n);
    values->resize((size_t)n);
  }
  std::vector<double>& v = *values;
  bool wide = false;
  for (int l = 0; l < n; ++l) {
    double angle = 0.0;
    int w = 0;
    if (face_rec()->edgeptr[l] > 0 &&
        face_corner_angle(block, fd.face, l, sliver_tol, &angle, &w) == 0) {
      v[l] = angle;
      if (w) wide = true;
    } else {
      // Lone vertices and failed measurements get a full turn, which keeps one value per edge use
      // and keeps them out of the search for the sharpest corner.
      v[l] = 2.0 * kPi;
    }
  }
  attach_check_doubles(block, fd.face, CHECK_FACE_EDGE_ANGLES, n, v.data());

  bool sliver = false;
  if (sliver_tol > 0.0) {
    const std::vector<double> angles(v.begin(), v.begin() + n);
    double w = 0.0;
    // A face whose width could not be measured anywhere is not taken for a sliver.
    if (face_sliver_width(block, fd.face, face_rec(), n, angles, wide, sliver_tol, &w)) {
      // The factor 1.0001 lets a width equal to the tolerance apart from rounding still count.
      // With sliver_tol = 0.01, a width of 0.0105 is neither attached nor treated as a sliver,
      // although it is below the 1.1 limit used while measuring.
      if (w < 1.0001 * sliver_tol) attach_check_doubles(block, fd.face, CHECK_FACE_SLIVER_WIDTH, 1, &w);
      sliver = w <= 1.0001 * sliver_tol;
    }
  }

  if (width_tol > 0.0 && !sliver) {
    bool any = false;
    // The buffer stops holding angles here, so they must be attached and used before this point.
    // Edge uses with no narrow spot keep twice the tolerance, so position l in the attribute still
    // means edge use l.
    for (int l = 0; l < n; ++l) v[l] = 2.0 * width_tol;
    for (int l = 0; l < n; ++l) {
      if (face_rec()->edgeptr[l] <= 0) continue;
      double w = 0.0;
      if (edge_edge_width(block, fd.face, l, width_tol, &w) == 0 && w < width_tol) {
        v[l] = w;
        any = true;
      }
    }
    if (any) attach_check_doubles(block, fd.face, CHECK_FACE_EDGE_EDGE_WIDTH, n, v.data());
  }

  if (intersect_tol > 0.0 && !sliver) {
    // The tree list is empty when a tree could not be built for some edge. Self-intersection is
    // then skipped, but the split-domain check still runs because it needs no trees.
    if (!trees.empty()) {
      std::vector<curve_box_tree*> face_trees;
      bool complete = true;
      for (int r = 0; r < fd.nreal && r < (int)fd.list.size(); ++r) {
        const int idx = fd.list[r];
        if (idx < 0 || idx >= (int)trees.size()) {
          // One index outside the tree list drops the self-intersection check for the whole face,
          // so it is never run on part of the boundary.
          complete = false;
          break;
        }
        face_trees.push_back(trees[idx]);
      }
      if (complete) check_face_self_intersect(block, fd.face, face_trees, intersect_tol);
    }
    int edge_a = 0, edge_b = 0, vertex = 0;
    if (check_split_domains(block, fd.face, &edge_a, &edge_b, &vertex) == 1) {
      // The ids are stored as doubles because the attribute holds one array of doubles.
      const double split[3] = {(double)edge_a, (double)edge_b, (double)vertex};
      attach_check_doubles(block, fd.face, CHECK_FACE_SPLIT_DOMAINS, 3, split);
    }
  }
  // This has to come last, because it works on the findings the checks above have attached to the
  // face.
  clean_face_findings(block, fd.face, sliver_tol);
}

}  // namespace

// Walks from faces to edge uses to end vertices. An edge shared by two faces, or a vertex shared
// by several edges, is reached more than once; the later visits just find the codes gone.
int remove_check_attributes(gco_block* block, int solid) {
  gco::bsolid* s = solid_record(block, solid);
  if (!s) return -1;
  const int nf = bsolid_face_count(s);
  for (int i = 0; i < nf && s->faceid; ++i) {
    const int fid = s->faceid[i];
    gco::face* f = gco_record_of<gco::face>(block, fid, GCO_FACE);
    if (!f) continue;
    remove_codes(block, fid, kFaceCodes);
    const int n = face_edge_use_count(f);
    for (int u = 0; u < n; ++u) {
      const int id = f->edgeptr[u];
      // A negative edge use stands for a lone vertex, and lone_vertex_id turns it into the entity
      // id. Zero names neither, and the null edge below skips it.
      if (id < 0) {
        remove_codes(block, lone_vertex_id(id), kVertexCodes);
        continue;
      }
      gco::edge* e = id > 0 ? gco_record_of<gco::edge>(block, id, GCO_EDGE) : nullptr;
      if (!e) continue;
      remove_codes(block, id, kEdgeCodes);
      for (int k = 0; k < 2; ++k)
        if (gco_record_of<gco::vertex>(block, e->vertid[k], GCO_VERTEX))
          remove_codes(block, e->vertid[k], kVertexCodes);
    }
  }
  return 0;
}

// All measurements are collected first, then old attributes are removed and new ones attached,
// edges before vertices before faces. The entries of edges are also the index space for the vertex
// tables and the trees, so their order must not change in between.
int check_viewer_tols(gco_block* block, int solid, double sliver_tol, double width_tol,
                      double intersect_tol) {
  if (!solid_record(block, solid)) return -1;
  std::vector<face_data> faces;
  std::vector<int> edge_ids, vertex_ids;
  if (collect_solid_topology(block, solid, &faces, &edge_ids, &vertex_ids) != 0) return -1;
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices;
  int status = calc_edge_tolerances(block, edge_ids, &edges);
  status += calc_vertex_tolerances(block, vertex_ids, &vertices);
  status += build_vertex_edge_table(block, &vertices, &edges);
  // The recheck needs the results of all three passes. Its own failure is only reported and does
  // not alter the returned status.
  if (status == 0 && recheck_vertex_surface_gaps(block, &vertices) != 0)
    progress_error("Error in processing vertex surface gaps\n");
  remove_check_attributes(block, solid);

  // This loop is finished before the next one starts, since it may raise the face_gap values that
  // the next one attaches.
  for (edge_data& ed : edges) attach_edge_tol(block, &ed);
  for (const edge_data& ed : edges) attach_face_edge_tol(block, ed);
  for (const edge_data& ed : edges) {
    gco::edge* e = gco_record_of<gco::edge>(block, ed.edge, GCO_EDGE);
    if (e)
      add_int_attribute_u(block, ed.edge, CHECK_EDGE_TYPE_AND_FORM,
                          check_attr_name(CHECK_EDGE_TYPE_AND_FORM),
                          edge_type_and_form_code(e->nface, ed));
  }
  // VERTEX_TOL is computed from the surface gaps, so it must be attached before
  // calc_vertex_curve_gaps is handed the same entries to update.
  for (int i = 0; i < (int)vertices.size(); ++i) attach_vertex_tol(block, vertices, i, edges);
  if (status == 0 && calc_vertex_curve_gaps(block, &vertices, edges) != 0)
    progress_error("Error in processing vertex edge gaps\n");
  for (const vertex_data& vd : vertices) {
    double g = 0.0;
    for (int k = 0; k < vd.nsurf && k < (int)vd.gaps.size(); ++k) g = std::max(g, vd.gaps[k]);
    const double value = 1.02 * g;
    attach_check_doubles(block, vd.vertex, CHECK_VERTEX_CURVE_TOL, 1, &value);
  }
  for (const edge_data& ed : edges) {
    double length = 0.0;
    if (get_edge_curve_length(block, ed.edge, &length) == 0)
      attach_check_doubles(block, ed.edge, CHECK_EDGE_CURVE_LENGTH, 1, &length);
  }

  // One tree per edge, at the same index as in edges, because the faces refer to edges by that
  // index. If any edge gives no tree, those already built are freed and the list is emptied, since
  // a gap would shift the later indices.
  std::vector<curve_box_tree*> trees;
  if (intersect_tol > 0.0) {
    for (const edge_data& ed : edges) {
      gco::edge* e = gco_record_of<gco::edge>(block, ed.edge, GCO_EDGE);
      gco_slot* cs = e ? gco_slot_at(block, e->curvid) : nullptr;
      curve_box_tree* t = nullptr;
      if (!cs || !cs->header || !cs->record ||
          build_curve_box_tree(cs->record, cs->header->type, &t) != 0 || !t) {
        for (curve_box_tree*& made : trees) free_curve_box_tree(&made);
        trees.clear();
        break;
      }
      trees.push_back(t);
    }
  }

  // Only a starting size. With 3 edges it is 5, and a face that uses each edge twice has 6 uses
  // and makes face_checks enlarge the buffer.
  const int first_size = (int)edges.size() + 2;
  std::vector<double> values((size_t)first_size, 0.0);
  for (const face_data& fd : faces)
    face_checks(block, fd, &values, first_size, trees, sliver_tol, width_tol, intersect_tol);
  // The trees are owned here and shared by all faces, so they can be freed only after the last
  // face.
  for (curve_box_tree*& t : trees) free_curve_box_tree(&t);
  return status;
}

int replace_solid_edge_pcurves(gco_block* block, int solid, double tol, int diags, int* examined,
                               int* lines, int* arcs) {
  gco::bsolid* s = solid_record(block, solid);
  if (!s) return 0;
  // The limit is converted to model units: a units_factor of 1000 gives 100.
  const double max_radius = 100000.0 / run_options.units_factor;
  const int nf = bsolid_face_count(s);
  for (int i = 0; i < nf && s->faceid; ++i) {
    const int fid = s->faceid[i];
    gco::face* f = gco_record_of<gco::face>(block, fid, GCO_FACE);
    if (!f) continue;
    const int n = face_edge_use_count(f);
    for (int u = 0; u < n; ++u) {
      const int id = f->edgeptr[u];
      gco::edge* e = id > 0 ? gco_record_of<gco::edge>(block, id, GCO_EDGE) : nullptr;
      // Only the first face of an edge handles it, so an edge between two faces is not treated a
      // second time from the other one.
      if (!e || e->nface < 1 || e->faceid[0] != fid) continue;
      gco_slot* cs = gco_slot_at(block, e->curvid);
      if (!cs || cs->id < 0 || !cs->header || cs->header->type != GCO_PCURVE || !cs->record)
        continue;
      auto* pc = static_cast<gco::pcurve*>(cs->record);
      if (examined) ++*examined;
      gco::string* line = nullptr;
      if (pcurve_to_line(pc, tol, &line) == 0 && line) {
        // The old record is freed and the slot takes ownership of the new one. Record and header
        // type must change together, because readers cast the record according to that type.
        free_pcurve(&pc);
        cs->record = line;
        cs->header->type = GCO_STRING;
        if (lines) ++*lines;
        if (diags) progress_info("SIMP : Pcurve entity %d changed to string\n", e->curvid);
        continue;
      }
      gco::conic* arc = nullptr;
      if (pcurve_to_arc(pc, tol, &arc) != 0 || !arc) continue;
      // An arc at or above the limit is discarded and the pcurve stays in place, so the arc must
      // be freed here as no slot owns it.
      if (arc->hmajor < max_radius) {
        free_pcurve(&pc);
        cs->record = arc;
        cs->header->type = GCO_CONIC;
        if (arcs) ++*arcs;
        if (diags) progress_info("SIMP : Pcurve entity %d changed to arc\n", e->curvid);
      } else {
        free_conic(&arc);
      }
    }
  }
  return 0;
}

// Old attributes are removed here as well as inside check_viewer_tols, which can return early
// before its own removal. With tol = 0.01 the measuring and edge improvement run at 0.001, while
// curve replacement may use the full 0.01.
int check_solids_before_ps(gco_block* block, double tol) {
  if (!block) return -1;
  int result = 0;
  for (int i = 0; i < block->count; ++i) {
    if (!solid_record(block, i)) continue;
    // A solid that cannot be measured is reported and left; the others still get their pass.
    if (remove_check_attributes(block, i) != 0 ||
        check_viewer_tols(block, i, tol / 10.0, tol / 10.0, tol / 10.0) != 0) {
      progress_error("Error in analysis for solid id %d\n", i);
      result = -1;
      continue;
    }
    // Both repairs follow the measurement, so the attached values describe the solid as it was
    // before them.
    improve_edge_tolerances(block, i, tol / 10.0);
    replace_solid_edge_pcurves(block, i, tol, 0, nullptr, nullptr, nullptr);
  }
  return result;
}
