// Constant and variable-radius blends and chamfers, with their ribbon retries and counters.

#include "dbio/src/UG/features/edge_features_ug.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/features/feature_common.h"
#include "dbio/src/UG/features/feature_refs_ug.h"
#include "dbio/src/UG/features/form_features_ug.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/records/psol_subrecords.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"

namespace {

// The kinds prim_of demands before it casts. Each has to stay paired with its record type at the
// call, 23 with gco::pfill, 30 with gco::pvfll and 25 with gco::pchmf, because the static_cast
// itself checks nothing.
constexpr int kBlend = 23, kVariableBlend = 30, kChamfer = 25;

// Null when the slot holds no psol, the kind differs, or the sub-record or its feature info is
// absent. The writers pass r->feature straight to parent_count, which dereferences it, so the last
// test must stay.
template <typename T>
T* prim_of(gco_block* block, int prim_id, int kind) {
  gco::psol* p = ugfeat::psol_at(block, prim_id);
  if (!p || p->kind != kind || !p->prim) return nullptr;
  T* r = static_cast<T*>(p->prim);
  return r->feature ? r : nullptr;
}

// A count without an id array is taken as zero. The ribbon loops then do not start, as start 0 is
// not below 0, and settle finds no mismatch.
int parent_count(const gco::feature_info* f) { return f->edge_ids ? f->n_edges : 0; }

// NX hands back an allocated name, which is freed here. The pointer starts null, so a query that
// sets nothing prints an empty name.
void trace_made(const char* what, tag_t feat, tag_t body) {
  char* name = nullptr;
  UF_MODL_ask_feat_name(feat, &name);
  progress_debug("<FEAT> : %s feature %d name %s created on solid %d\n", what, static_cast<int>(feat),
                 name ? name : "", static_cast<int>(body));
  UF_free(name);
}

// One ribbon search from *start: false when the start did not move on (the walk ends).
bool next_ribbon(gco_block* block, int count, int id, tag_t body, int j, int* start, int* m,
                 nx_list_p* list) {
  // Progress is judged by *start alone, not by the status of the search: a failed search that
  // still moved on returns true with *m = 0, and the caller skips that ribbon. Without this test a
  // search that stands still would keep the callers' loops running for ever. On false the list is
  // already deleted; on true the caller must delete it.
  const int before = *start;
  std::vector<int> orient;
  *m = 0;
  *list = nullptr;
  if (find_feature_edges_ug(block, count, id, body, j, 1, start, m, list, &orient) != 0) *m = 0;
  if (*start > before) return true;
  ugfeat::delete_list_reported(list, "Failure to delete to blend edge list");
  return false;
}

// Mismatch warnings and the counters of a finished feature; the result after them.
int settle(int result, int total, int parents, int made, int* failed, int* problems, int* success) {
  // total adds up the edges found on all bodies. With 3 found for 4 parents and one feature made,
  // the warnings appear, the problems counter goes up by 1 and the result is still 0.
  const bool mismatch = total < parents;
  if (mismatch) {
    progress_warn("WARNING : Mismatch in the number of edges selected for feature \n");
    progress_warn("WARNING : This may cause a modelling error - check output part \n");
  }
  // Nothing made must come back as a failure even when no call gave an error status, for instance
  // when the searches found no edges.
  if (made == 0 && result == 0) {
    ++*failed;
    return -1;
  }
  // A status that is already nonzero passes through and leaves the three counters as they are.
  if (result == 0) *(mismatch ? problems : success) += made;
  return result;
}

void file_edges(gco_block* block, int count, int id) {
  progress_debug("<FEAT> : Reference edges will be filed as red curves\n");
  file_reference_edges_ug(block, count, id);
}

// Cuts text that is too long and ends it with a null in either case. dst must have room for
// NXK_TEXT_BUFSIZE characters, which cannot be checked through a plain pointer.
void copy_field(char* dst, const std::string& src) {
  std::snprintf(dst, NXK_TEXT_BUFSIZE, "%s", src.c_str());
}

// The edge-blend description of edges 0..n-1 of a list and fillet edges 0..n-1 of the record.
struct blend_desc {
  // data.edges points into edges, and an edge's points member into points. The struct must outlive
  // the NX call that reads data, and a copy of it would still point at the arrays of the original.
  nx_edge_blend_data data;
  std::vector<nx_blend_edge> edges;
  std::vector<std::vector<nx_blend_radius_point>> points;
};

// Fills d from scratch, so nothing of an earlier body or ribbon stays in it. A fillet edge with
// one point counts as constant and gives the blend's default radius; one with more points gets its
// own array of radii and positions.
void describe(const gco::pvfll* r, nx_list_p list, int n, blend_desc* d) {
  d->data = nx_edge_blend_data{};
  d->data.option_a = static_cast<char>(r->blend_flags[0]);
  d->data.option_b = static_cast<char>(r->blend_flags[1]);
  d->data.value = r->blend_value;
  d->data.option_c = static_cast<char>(r->blend_flags[2]);
  d->data.option_d = static_cast<char>(r->blend_flags[3]);
  d->data.option_e = static_cast<char>(r->blend_flags[4]);
  d->edges.assign(static_cast<size_t>(n), nx_blend_edge{});
  d->points.assign(static_cast<size_t>(n), {});
  int items = 0;
  // A list that cannot be counted is treated as empty. Entries past its end keep edge tag 0.
  if (list && UF_MODL_ask_list_count(list, &items) != 0) items = 0;
  // A constant edge's radius is the blend's default radius: a variable edge's first point
  // gives it only when no edge is constant, else the constant edge would take that radius.
  bool constant = false;
  // This pass has to finish before any edge is described, since a constant edge may follow a
  // variable one. With point counts 3 and 1 the flag is already true when edge 0 is handled, so
  // only edge 1 writes default_radius.
  for (int i = 0; i < n && r->edges && i < r->n_edges; ++i) {
    const gco::fillet_edge* fe = r->edges[i];
    constant = constant || (fe && fe->points && fe->npoints == 1 && fe->points[0]);
  }
  for (int i = 0; i < n; ++i) {
    nx_blend_edge& e = d->edges[static_cast<size_t>(i)];
    if (i < items) {
      if (int s = UF_MODL_ask_list_item(list, i, &e.edge)) {
        report_uf_error("Failure to ask edge list item", s);
        e.edge = 0;
      }
    }
    const gco::fillet_edge* fe = r->edges && i < r->n_edges ? r->edges[i] : nullptr;
    if (!fe) continue;
    // One edge of form 4 sets this for the whole blend, as the flag sits in the shared data and
    // not on the edge.
    if (fe->edge_form == 4) d->data.cliff_edge = 1;
    const int np = fe->points ? fe->npoints : 0;
    if (np == 1 && fe->points[0]) {
      copy_field(d->data.default_radius, feature_expression_string(fe->points[0]->radius_text, fe->points[0]->radius));
    } else if (np > 0) {
      auto& pts = d->points[static_cast<size_t>(i)];
      pts.assign(static_cast<size_t>(np), nx_blend_radius_point{});
      for (int k = 0; k < np; ++k) {
        const gco::fillet_point* p = fe->points[k];
        // A missing point keeps its zero-filled entry, so the indexes still agree with n_points.
        if (!p) continue;
        copy_field(pts[static_cast<size_t>(k)].radius, feature_expression_string(p->radius_text, p->radius));
        pts[static_cast<size_t>(k)].position = p->parameter;
      }
      e.n_points = np;
      e.points = pts.data();
      if (fe->points[0] && !constant)
        copy_field(d->data.default_radius, feature_expression_string(nullptr, fe->points[0]->radius));
    }
    copy_field(e.text1, fe->text_a ? fe->text_a : "");
    copy_field(e.text2, fe->text_b ? fe->text_b : "");
  }
  d->data.n_edges = n;
  d->data.edges = d->edges.data();
}

// The radius-point positions of the record, to put back after a body's searches.
std::vector<double> positions(const gco::pvfll* r) {
  // A null point gets 0.0 as a placeholder, so that a value's place depends on the edge and point
  // counts alone and restore can count along in the same way.
  std::vector<double> out;
  for (int i = 0; r->edges && i < r->n_edges; ++i)
    for (int k = 0; r->edges[i] && r->edges[i]->points && k < r->edges[i]->npoints; ++k)
      out.push_back(r->edges[i]->points[k] ? r->edges[i]->points[k]->parameter : 0.0);
  return out;
}
// Walks the record in the order positions used and steps over null points as well. A different
// loop condition in either function would shift values onto the wrong points, and the counts must
// not change between the two calls.
void restore(gco::pvfll* r, const std::vector<double>& v) {
  size_t at = 0;
  for (int i = 0; r->edges && i < r->n_edges; ++i)
    for (int k = 0; r->edges[i] && r->edges[i]->points && k < r->edges[i]->npoints; ++k, ++at)
      if (r->edges[i]->points[k] && at < v.size()) r->edges[i]->points[k]->parameter = v[at];
}

}  // namespace

// Tries one blend over all the edges found on a body. If NX refuses it, start walks through the
// parent edges and each ribbon is blended by itself. A failure on one body does not stop the next.
int wr_blend_ug(gco_block* block, int count, int feature_id, int body_count, const tag_t* bodies,
                csol_result* summary, tag_t* feature) {
  *feature = 0;
  auto* r = prim_of<gco::pfill>(block, feature_id, kBlend);
  if (!r) return -1;
  const int parents = parent_count(r->feature);
  const std::string radius = feature_expression_string(r->radius_exp, r->radius);
  // Made again before each later blend: once a blend holds the expression, the text that
  // defines it would clash, and its name is the text.
  int calls = 0;
  auto radius_text = [&]() { return calls++ == 0 ? radius : feature_expression_string(r->radius_exp, r->radius); };
  // result keeps the latest failing status, and a later body that succeeds does not clear it.
  // total and made run over all bodies, as settle judges the feature as a whole.
  int result = 0, total = 0, made = 0;
  for (int j = 0; j < body_count; ++j) {
    int start = 0, n = 0, body_status = 0;
    nx_list_p list = nullptr;
    std::vector<int> orient;
    const int s = find_feature_edges_ug(block, count, feature_id, bodies[j], j, 0, &start, &n, &list, &orient);
    // Added before the failure test, so the count of a failed search also enters the mismatch
    // check.
    total += n;
    if (s != 0 || !list) {
      progress_warn("WARNING : Edges for blend feature %d on solid %d not obtained\n", feature_id, j);
      ugfeat::delete_list_reported(&list, "Failure to delete to blend edge list");
      if (s != 0) result = s;
      continue;
    }
    const int first = UF_MODL_create_blend(radius_text().c_str(), list, 0, 0, 0, 0.0, feature);
    ugfeat::delete_list_reported(&list, "Failure to delete to blend edge list");
    // Both tests matter: a zero status without a feature tag also sends the body to the ribbon
    // retries.
    if (first == 0 && *feature) {
      trace_made("Blend", *feature, bodies[j]);
      ++made;
      continue;
    }
    report_uf_error("1st Attempt to blend body failed", first);
    if (ugfeat::diags()) progress_debug("<FEAT> : Attempting to blend with separate ribbons\n");
    // The whole-set search was given start and may have moved it, so the ribbon walk begins again
    // at the first parent.
    start = 0;
    int m = 0;
    while (start < parents && next_ribbon(block, count, feature_id, bodies[j], j, &start, &m, &list)) {
      if (m == n) {
        // The ribbon is the whole set NX just refused.
        ugfeat::delete_list_reported(&list, "Failure to delete to blend edge list");
        body_status = first;
        ++summary->fillet_failed;
      } else if (m > 0) {
        body_status = 0;
        const int rs = UF_MODL_create_blend(radius_text().c_str(), list, 0, 0, 0, 0.0, feature);
        report_uf_error("Failure to blend body", rs);
        if (rs == 0 && *feature) {
          trace_made("Blend", *feature, bodies[j]);
          ++made;
        } else {
          // A zero status without a feature becomes -1, or the ribbon would pass for a success.
          body_status = rs != 0 ? rs : -1;
        }
      }
      // Does nothing where the list was deleted above, because the pointer is null by then. Each
      // turn must end without a list, since next_ribbon overwrites the pointer.
      ugfeat::delete_list_reported(&list, "Failure to delete to blend edge list");
    }
    if (body_status != 0) result = body_status;
  }
  result = settle(result, total, parents, made, &summary->fillet_failed, &summary->fillet_problems,
                  &summary->fillet_success);
  if (result != 0) {
    progress_debug("<FEAT> : Failure to create blend %d radius %s\n", feature_id, radius.c_str());
    file_edges(block, count, feature_id);
  }
  return result;
}

// Takes the same path as wr_blend_ug, but describes the edges anew for each attempt. The searches
// can change the record's point positions, so these are saved before a body's first search and put
// back on both ways out of the loop body.
int wr_variable_blend_ug(gco_block* block, int count, int feature_id, int body_count,
                         const tag_t* bodies, csol_result* summary, tag_t* feature) {
  *feature = 0;
  auto* r = prim_of<gco::pvfll>(block, feature_id, kVariableBlend);
  if (!r) return -1;
  for (int i = 0; i < r->n_edges; ++i) {
    // A missing fillet edge counts as form 0 and so refuses the feature as an unknown type.
    const int kind = r->edges && r->edges[i] ? r->edges[i]->edge_form : 0;
    if (kind == 1 || kind == 2 || kind == 4) continue;
    if (kind == 3)
      progress_error("ERROR : Face-Face Fillet not currently supported in UG \n");
    else if (kind == 5)
      progress_error("ERROR : Tri-Tangent Fillet not currently supported in UG \n");
    else
      progress_error("ERROR : Unknown (Type %d) Fillet not currently supported in UG \n", kind);
    return -1;
  }
  const int parents = parent_count(r->feature);
  int result = 0, total = 0, made = 0;
  blend_desc desc;
  for (int j = 0; j < body_count; ++j) {
    const std::vector<double> saved = positions(r);
    int start = 0, n = 0, body_status = 0;
    nx_list_p list = nullptr;
    std::vector<int> orient;
    const int s = find_feature_edges_ug(block, count, feature_id, bodies[j], j, 0, &start, &n, &list, &orient);
    total += n;
    if (s != 0 || !list) {
      progress_warn("WARNING : Edges for blend feature %d on solid %d not obtained\n", feature_id, j);
      ugfeat::delete_list_reported(&list, "Failure to delete to blend edge list");
      // This early way out must restore too, or the next body would save the changed positions as
      // the given ones.
      restore(r, saved);
      if (s != 0) result = s;
      continue;
    }
    describe(r, list, r->n_edges, &desc);
    const int first = UF_MODL_create_edge_blend(&desc.data, feature);
    ugfeat::delete_list_reported(&list, "Failure to delete to blend edge list");
    if (first == 0 && *feature) {
      trace_made("Blend", *feature, bodies[j]);
      ++made;
    } else {
      start = 0;
      int m = 0;
      while (start < parents && next_ribbon(block, count, feature_id, bodies[j], j, &start, &m, &list)) {
        if (m == n) {
          ugfeat::delete_list_reported(&list, "Failure to delete to blend edge list");
          // The status of the first attempt stands for this ribbon; if that was 0 with no feature
          // made, -1 takes its place.
          body_status = report_uf_error("Failure to blend body", first != 0 ? first : -1);
          ++summary->fillet_failed;
        } else if (m > 0) {
          describe(r, list, m, &desc);
          const int rs = UF_MODL_create_edge_blend(&desc.data, feature);
          report_uf_error("Failure to blend body", rs);
          if (rs == 0 && *feature) {
            trace_made("Blend", *feature, bodies[j]);
            ++made;
          }
        }
        ugfeat::delete_list_reported(&list, "Failure to delete to blend edge list");
      }
    }
    restore(r, saved);
    if (body_status != 0) result = body_status;
  }
  result = settle(result, total, parents, made, &summary->fillet_failed, &summary->fillet_problems,
                  &summary->fillet_success);
  if (result != 0) {
    const gco::fillet_edge* fe = r->n_edges > 0 && r->edges ? r->edges[0] : nullptr;
    const gco::fillet_point* p = fe && fe->points && fe->npoints > 0 ? fe->points[0] : nullptr;
    progress_debug("<FEAT> : Failure to create variable blend %d radius[0] %s\n", feature_id,
                   p && p->radius_text ? p->radius_text : "");
    file_edges(block, count, feature_id);
  }
  return result;
}

// Works by ribbons from the start, so a wrong orientation can be put right on one chain without
// touching the others. NX statuses are reported but do not decide the result: one chamfer made on
// any body gives 0, none gives -1.
int wr_chamfer_ug(gco_block* block, int count, int feature_id, int body_count, const tag_t* bodies,
                  csol_result* summary, tag_t* feature) {
  *feature = 0;
  auto* r = prim_of<gco::pchmf>(block, feature_id, kChamfer);
  if (!r) return -1;
  const int t = r->chamfer_type >= 1 && r->chamfer_type <= 3 ? r->chamfer_type : 1;
  const int parents = parent_count(r->feature);
  // Exchanging the sides makes no real difference for a single offset or an angle close to 45
  // degrees. An angle of 45 therefore goes unchecked, while 30 and 60 are checked.
  const bool checked = t == 2 || (t == 3 && (r->angle < 44.9 || r->angle > 45.1));
  int total = 0, made = 0;
  for (int j = 0; j < body_count; ++j) {
    int start = 0, m = 0;
    nx_list_p list = nullptr;
    // at keeps the parent index where this ribbon began, because next_ribbon has already moved
    // start past it and the orientation check needs the beginning.
    for (int at = start; start < parents && next_ribbon(block, count, feature_id, bodies[j], j, &start, &m, &list);
         at = start) {
      total += m > 0 ? m : 0;
      if (m <= 0) {
        ugfeat::delete_list_reported(&list, "Failure to delete chamfer edge list");
        continue;
      }
      std::string o1 = feature_expression_string(r->offset1_exp, r->offset1), o2, ang;
      // The NX call takes all three texts whatever the type, so the one that does not apply is
      // passed as zero.
      if (t == 3) {
        ang = feature_expression_string(r->angle_exp, r->angle);
        o2 = feature_expression_string(nullptr, 0.0);
      } else {
        o2 = feature_expression_string(r->offset2_exp, r->offset2);
        ang = feature_expression_string(nullptr, 0.0);
      }
      int s = UF_MODL_create_chamfer(t, o1.c_str(), o2.c_str(), ang.c_str(), list, feature);
      report_uf_error("Failure to chamfer body", s);
      if (checked) {
        bool ok = s == 0 && *feature;
        // -1 means "make it again". As the starting value it sends a refused chamfer the same way
        // as a reversed one, while a check that itself fails sets 1 and keeps the chamfer.
        int flip = -1;
        if (ok) {
          // Must come before the check, which is given the block and the ids but not the new
          // feature's tag.
          block->slots[feature_id].second_id = static_cast<int>(*feature);
          if (check_chamfer_flip_ug(block, count, feature_id, at, m, &flip) != 0) flip = 1;
        }
        if (flip == -1) {
          // Starts true because a refused chamfer leaves nothing to delete. If a deletion fails,
          // no second chamfer is tried and the first one stays, still counted as made.
          bool deleted = true;
          if (ok) {
            nx_list_p del = nullptr;
            int d = UF_MODL_create_list(&del);
            if (d == 0) d = UF_MODL_put_list_item(del, *feature);
            if (d == 0) d = UF_MODL_delete_feature(del);
            if (del) UF_MODL_delete_list(&del);
            deleted = report_uf_error("Failure to delete chamfer feature before invert", d) == 0;
          }
          if (deleted) {
            std::swap(o1, o2);
            // Offset 10 at 30 degrees cuts 10 * tan(30) = 5.77 from the other face. Seen from
            // there, the same chamfer has the angle 90 - 30 = 60 and the offset 10 / tan(60) =
            // 5.77.
            if (t == 3) {
              // The angle measured from the other face, and offset 1 along it.
              const double a2 = 90.0 - r->angle;
              std::string phi;
              // Only the right-hand side can stand inside a larger formula, so the name up to "="
              // and a trailing "//" note are cut off: "A=30//x" leaves "30".
              if (r->angle_exp && *r->angle_exp) {
                const char* eq = std::strchr(r->angle_exp, '=');
                phi = eq ? eq + 1 : r->angle_exp;
                const size_t c = phi.find("//");
                if (c != std::string::npos) phi.resize(c);
              } else {
                phi = feature_expression_string(nullptr, r->angle);
              }
              const std::string off1 = r->offset1_exp && *r->offset1_exp ? std::string(r->offset1_exp)
                                                                          : feature_expression_string(nullptr, r->offset1);
              // std::tan takes radians, so a2 is converted for the number, while the expression
              // text stays in degrees.
              const double pi = 4.0 * std::atan(1.0);
              // The brackets keep a sum whole: "B+5" gives 90-(B+5), where 90-B+5 would be 10
              // degrees too large.
              ang = feature_expression_string(("90-(" + phi + ")").c_str(), a2);
              o1 = feature_expression_string((off1 + "/tan(90-(" + phi + "))").c_str(),
                                      r->offset1 / std::tan(a2 * pi / 180.0));
            }
            s = UF_MODL_create_chamfer(t, o1.c_str(), o2.c_str(), ang.c_str(), list, feature);
            report_uf_error("Failure to chamfer body", s);
          }
        }
      }
      ugfeat::delete_list_reported(&list, "Failure to delete chamfer edge list");
      // s belongs to the last attempt made, so a ribbon adds at most one to made, even when its
      // chamfer was created twice.
      if (s == 0 && *feature) {
        trace_made("Chamfer", *feature, bodies[j]);
        ++made;
      }
    }
  }
  const int result = settle(0, total, parents, made, &summary->chamfer_failed, &summary->chamfer_problems,
                            &summary->chamfer_success);
  if (result != 0) {
    progress_debug("<FEAT> : Failure to create chamfer %d offset1 %s offset2 %s offset_angle %s\n", feature_id,
                   r->offset1_exp ? r->offset1_exp : "", r->offset2_exp ? r->offset2_exp : "",
                   r->angle_exp ? r->angle_exp : "");
    file_edges(block, count, feature_id);
  }
  return result;
}
