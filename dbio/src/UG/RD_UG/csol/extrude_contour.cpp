#include "dbio/src/UG/RD_UG/csol/extrude_contour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dbio/src/UG/RD_UG/csol/boolean_history.h"
#include "dbio/src/UG/RD_UG/csol/contour_planes.h"
#include "dbio/src/UG/RD_UG/csol/feature_refs.h"
#include "dbio/src/UG/RD_UG/features/datum_planes.h"
#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/cont_def.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psol_subrecords.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/curves/profile_nesting.h"
#include "parasolid/reader/faces_rd.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"

namespace {

constexpr int kPlaneSurface = 4001;
constexpr int kDatumPlaneType = 197;

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Lines of the contour search: the EXTRUDE reader writes them straight to the progress
// file, the sweep reader through the printers; trace lines only with QVL_DEBUG.
#define CONTOUR_ERROR(rules, ...)                                            \
  do {                                                                       \
    if ((rules) == contour_rules::extrude) progress_read(__VA_ARGS__);       \
    else progress_error(__VA_ARGS__);                                        \
  } while (0)
#define CONTOUR_NOTE(rules, ...)                                             \
  do {                                                                       \
    if ((rules) == contour_rules::extrude) progress_read(__VA_ARGS__);       \
    else progress_debug(__VA_ARGS__);                                        \
  } while (0)
#define CONTOUR_TRACE(rules, ...)                                            \
  do {                                                                       \
    if (feature_trace_on()) CONTOUR_NOTE(rules, __VA_ARGS__);                \
  } while (0)

// The face's loops as curve gco_ids (edge uses that name no edge with a curve are left
// out of their loop). False when the face record is unusable.
bool face_loops(const gco::face* f, const gco_slot* slots, int n, std::vector<int>* curves, std::vector<int>* counts) {
  if (!f || f->ndom < 1 || !f->nedges) return false;
  const int uses = face_edge_use_count(f);
  if (uses < 0 || (uses > 0 && !f->edgeptr)) return false;
  int k = 0;
  for (int l = 0; l < f->ndom; ++l) {
    int in_loop = 0;
    for (int e = 0; e < f->nedges[l]; ++e, ++k) {
      const int edge = f->edgeptr[k];
      if (edge <= 0 || edge >= n || !slots[edge].header || slots[edge].header->type != GCO_EDGE) continue;
      const auto* ed = static_cast<const gco::edge*>(slots[edge].record);
      if (!ed || ed->curvid <= 0 || ed->curvid >= n) continue;
      curves->push_back(ed->curvid);
      ++in_loop;
    }
    if (in_loop > 0) counts->push_back(in_loop);
  }
  return !curves->empty();
}

}  // namespace

void put_outer_loop_first(contour_rules rules, gco_slot* slots, int n, int capacity, extrude_profile* p) {
  const int nloops = static_cast<int>(p->loop_counts.size());
  if (nloops < 2) return;
  std::vector<int> inside(static_cast<size_t>(nloops), -1);
  gco_block view{slots, n, capacity, 0, 1};
  if (nest_profile_loops(nloops, inside.data(), p->loop_counts.data(), p->curves.data(), p->cplane, &view, 0) != 0)
    return;
  for (int i = 0; i < nloops; ++i) CONTOUR_TRACE(rules, "inout flag %d = %d\n", i, inside[static_cast<size_t>(i)]);
  int outer = -1, n_outer = 0;
  for (int i = 0; i < nloops; ++i)
    if (inside[static_cast<size_t>(i)] == -1) ++n_outer, outer = outer < 0 ? i : outer;
  if (n_outer != 1) {
    CONTOUR_ERROR(rules, "<FEAT> - Multiple domain inout problem %d\n", n_outer);
    return;
  }
  if (outer == 0) {
    CONTOUR_TRACE(rules, "<FEAT> - domain order OK\n");
    return;
  }
  std::vector<int> first(static_cast<size_t>(nloops) + 1, 0);
  for (int i = 0; i < nloops; ++i) first[static_cast<size_t>(i) + 1] = first[static_cast<size_t>(i)] + p->loop_counts[static_cast<size_t>(i)];
  std::vector<int> curves, counts;
  auto take = [&](int l) {
    counts.push_back(p->loop_counts[static_cast<size_t>(l)]);
    for (int k = first[static_cast<size_t>(l)]; k < first[static_cast<size_t>(l) + 1]; ++k) curves.push_back(p->curves[static_cast<size_t>(k)]);
  };
  take(outer);
  for (int l = 0; l < nloops; ++l)
    if (l != outer) take(l);
  p->curves = curves;
  p->loop_counts = counts;
  for (size_t k = 0; k < curves.size(); ++k) CONTOUR_TRACE(rules, "pcurves[%d] = %d\n", static_cast<int>(k), curves[k]);
}

std::string g16(double v) {
  char buf[30];
  std::snprintf(buf, sizeof buf, "%.16g", v);
  return buf;
}

int contour_from_feature_faces(contour_rules rules, int index, feat_struc* feat, int count, gco_slot* slots,
                               int capacity, int* next_gco_id, int* n_booleaned, int booleaned_on_entry,
                               read_suppression* sup, extrude_profile* p) {
  const bool sweep = rules == contour_rules::sweep;
  int sign = 0;
  bool subtracted = false;
  const int ub = feat[index].ug_boolean;
  if (ub == 7 || (!sweep && ub == 6)) {
    const int before = *n_booleaned;
    check_booleaned_at_create(feat, index, count, n_booleaned);
    if (*n_booleaned != before) {
      subtracted = true;
      sign = ub == 6 ? -1 : 1;
      if (sweep) progress_debug("<FEAT> : Extrude feature subtracted at create time - profile checks reqd\n");
      else CONTOUR_TRACE(rules, "<FEAT> : Extrude feature subtracted/united at create time - profile checks reqd\n");
    }
  }
  CONTOUR_NOTE(rules, "<FEAT> -  Warning - Sweep offsets - get feature face info\n");
  restore_after_read(feat, index, sup);
  const tag_t feature = feat[index].ug_tag;
  nx_list_p faces = nullptr;
  int n_faces = 0;
  bool asked = report_uf_error("UF_MODL_ask_feature_faces for extrusion", UF_MODL_ask_feat_faces(feature, &faces)) == 0;
  if (asked) UF_MODL_ask_list_count(faces, &n_faces);
  if (asked) CONTOUR_TRACE(rules, "<FEAT> : No of faces in EXTRUSIOn = %d\n", n_faces);
  if (asked && n_faces == 0) {
    if (faces) UF_MODL_delete_list(&faces);
    CONTOUR_ERROR(rules, "Error : No. of feature faces returned = 0\n");
    *n_booleaned = booleaned_on_entry;
    return -2;
  }
  set_feature_ps_scale();
  bool taken = false;
  for (int i = 0; asked && i < n_faces && !taken; ++i) {
    tag_t face = 0;
    UF_MODL_ask_list_item(faces, i, &face);
    int ps = 0, surf_type = 0;
    if (report_uf_error("calling UF_PS_ask_ps_tag_of_object", UF_PS_ask_ps_tag_of_object(face, &ps))) continue;
    if (int st = ask_face_surface_type_ps(ps, &surf_type)) {
      CONTOUR_ERROR(rules, "Error : %d reading surftype for face via PS (ps tag = %d)\n", st, ps);
      continue;
    }
    if (surf_type != kPlaneSurface) {
      CONTOUR_TRACE(rules, "<FEAT> : surface type for face %d is type '%d', plane expected\n", i, surf_type);
      continue;
    }
    const int base = *next_gco_id;
    CONTOUR_TRACE(rules, "<FEAT> : Face tag = %d PS tag %d\n", static_cast<int>(face), ps);
    int face_id = -1, st_type = 0;
    if (int st = rd_face(ps, slots, capacity, next_gco_id, base, &face_id, &st_type)) {
      CONTOUR_ERROR(rules, "Error : %d reading face via PS (ps tag = %d)\n", st, ps);
      continue;
    }
    const auto* f = face_id >= 0 && face_id < *next_gco_id ? static_cast<const gco::face*>(slots[face_id].record) : nullptr;
    const int surf = f ? f->surfid : -1;
    const auto* pl = surf >= 0 && surf < *next_gco_id && slots[surf].header && slots[surf].header->type == GCO_PLANE
                         ? static_cast<const gco::plane*>(slots[surf].record)
                         : nullptr;
    if (!pl) continue;
    CONTOUR_TRACE(rules, "<FEAT> : Face (gco id %d) Surface (gco id %d) Type %d\n", face_id, surf, st_type);
    double trial[3] = {p->dir[0], p->dir[1], p->dir[2]};
    double frame[9] = {pl->org[0], pl->org[1], pl->org[2], pl->uvec[0], pl->uvec[1], pl->uvec[2],
                       pl->vvec[0], pl->vvec[1], pl->vvec[2]};
    const double normal[3] = {pl->a, pl->b, pl->c};
    CONTOUR_TRACE(rules, "<FEAT> - face plane normal = (%f %f %f)\n", normal[0], normal[1], normal[2]);
    const double dot = dot3(normal, trial);
    if (std::fabs(dot) < 1e-6) {
      CONTOUR_TRACE(rules, "<FEAT> - this face is parallel to extrude direction - try next one\n");
      continue;
    }
    // Which limit the face lies at: the profile point at that limit lies on it.
    gco_block view{slots, *next_gco_id, capacity, 0, 1};
    const int first_curve = p->curves.empty() ? -1 : p->curves[0];
    bool matched = false, at_end = false;
    for (int j = 0; j < 2 && !matched && first_curve >= 0; ++j)
      for (int attempt = 0; attempt < 2 && !matched; ++attempt) {
        double point[3], chord[3], proj[3];
        if (!sweep)
          CONTOUR_TRACE(rules, "<FEAT> - loop (j=%d), try2 = %d, using dir (%f %f %f),  limit dist[%d] = %f\n", j, attempt,
                    trial[0], trial[1], trial[2], j, p->lim[j]);
        if (get_profile_point_at_limit(&view, first_curve, trial, p->lim[j], point, chord) != 0) break;
        if (intersect_line_plane(point, normal, frame, normal, proj) != 0) break;
        const double dist = std::sqrt((point[0] - proj[0]) * (point[0] - proj[0]) +
                                      (point[1] - proj[1]) * (point[1] - proj[1]) +
                                      (point[2] - proj[2]) * (point[2] - proj[2]));
        CONTOUR_TRACE(rules, "<FEAT> - Intersection point = %f %f %f\n", proj[0], proj[1], proj[2]);
        if (!sweep) CONTOUR_TRACE(rules, "<FEAT> -      Profile point = %f %f %f\n", point[0], point[1], point[2]);
        CONTOUR_TRACE(rules, "<FEAT> - Dist = %f\n", dist);
        if (dist > 1e-6) {
          for (double& c : trial) c = -c;
          CONTOUR_NOTE(rules, "<FEAT> - Warning - Profile point does not lie on face plane - retry\n");
          continue;
        }
        matched = true;
        // The face caps the far end when it lies at the end limit along the direction itself.
        at_end = j == 1 && dot3(trial, p->dir) > 0;
        if (sign == -1 && j == 0) sign = 0;
      }
    CONTOUR_TRACE(rules, "<FEAT> - dot product = %f\n", dot);
    if (std::fabs(std::fabs(dot) - 1) > 1e-4) {
      CONTOUR_NOTE(rules, "<FEAT> - Warning - Extrude with offset is subtracted at create time\n");
      CONTOUR_NOTE(rules, "<FEAT> - Warning -   but Face used to derive contour is not perpendicular\n");
      CONTOUR_NOTE(rules, "<FEAT> - Warning -   to original extrude direction\n");
    }
    if (sweep ? subtracted : sign != 0) {
      for (double& c : p->dir) c *= (sweep ? 1 : sign) * dot;
    } else if (at_end) {
      // From a contour at the far end the sweep runs back to the start, else it would
      // cover the space beyond the solid.
      for (double& c : p->dir) c = -c;
    }
    if (!sweep) progress_debug("<FEAT> - direction set to %f %f %f)\n", p->dir[0], p->dir[1], p->dir[2]);
    if (std::fabs(p->lim[0]) > 1e-4) {
      p->lim[1] -= p->lim[0];
      p->lim[0] = 0;
      p->lim_text[0] = g16(p->lim[0]);
      p->lim_text[1] = g16(p->lim[1]);
    }
    std::vector<int> curves, counts;
    if (!face_loops(f, slots, *next_gco_id, &curves, &counts)) continue;
    std::copy(frame, frame + 9, p->cplane);
    p->settled = true;
    p->curves = curves;
    p->loop_counts = counts;
    CONTOUR_TRACE(rules, "<FEAT> - No. of domains = %d, ncurves = %d\n", static_cast<int>(counts.size()),
              static_cast<int>(curves.size()));
    // Of the entities read for the face only its edge curves stay in use.
    for (int s = base; s < *next_gco_id; ++s) {
      bool curve = false;
      for (int c : curves) curve = curve || c == s;
      if (!curve) slots[s].id = -1;
    }
    put_outer_loop_first(rules, slots, *next_gco_id, capacity, p);
    p->off[0] = p->off[1] = 0;
    p->off_text[0] = p->off_text[1] = "0.0";
    taken = true;
  }
  if (faces) UF_MODL_delete_list(&faces);
  if (!taken) {
    CONTOUR_ERROR(rules, "Error : Unable to determine extrusion plane\n");
    *n_booleaned = booleaned_on_entry;
    return -2;
  }
  return 0;
}

void read_trim_faces(const feature_refs& refs, int layer, gco_slot* slots, int capacity, int* next_gco_id,
                     std::vector<int>* faces, std::vector<int>* flags) {
  std::vector<const char*> names = refs.name_ptrs();
  std::vector<tag_t> tags = refs.tags;
  const int n = static_cast<int>(tags.size());
  int kind7 = 0;
  for (int i = 0; i < n; ++i) {
    if (classify_parent_string(names[static_cast<size_t>(i)]) != PARENT_TRIM_FACE) continue;
    ++kind7;
    int got = 0, id = -1, found = 0;
    read_ref_face_of_kind(slots, next_gco_id, capacity, n, names.data(), tags.data(), PARENT_TRIM_FACE, kind7, &got,
                          &id, &found);
    if (!found || id < 0) {
      id = -1;
      int type = 0, subtype = 0;
      if (report_uf_error("Failure from UF_OBJ_ask_type_and_subtype",
                          UF_OBJ_ask_type_and_subtype(tags[static_cast<size_t>(i)], &type, &subtype)) == 0 &&
          type == kDatumPlaneType) {
        const tag_t ref = tags[static_cast<size_t>(i)];
        const int at = find_plane_slot(ref, slots, *next_gco_id);
        tag_t dfeat = 0;
        if (at >= 0) {
          progress_read("<FEAT> -     plane_id (%d) already read (gco id = %d)\n", static_cast<int>(ref), at);
          id = at;
        } else if (report_uf_error("UF_MODL_ask_object_feat for datum plane", UF_MODL_ask_object_feat(ref, &dfeat)) == 0 &&
                   dfeat && *next_gco_id < capacity && !slots[*next_gco_id].record) {
          progress_read("<FEAT> -     processing plane_id (%d) into gco id %d\n", static_cast<int>(ref), *next_gco_id);
          gco_slot& s = slots[*next_gco_id];
          if (read_datum_plane_parms(dfeat, &s) == 0) {
            s.header = create_entity_header(600, GCO_PLANE, layer, 'm', 'y', 'n', 'g');
            s.rels = nullptr;
            s.id = static_cast<int>(ref);
            id = (*next_gco_id)++;
          }
        }
      }
    }
    if (id > 0) {
      faces->push_back(id);
      flags->push_back(1);
    }
  }
}

int append_linear_sweep(tag_t tag, int layer, int index, feat_struc* feat, const extrude_profile& p,
                        std::vector<int> faces, std::vector<int> flags, double taper, const std::string& taper_text,
                        gco_slot* slots, int capacity, int* next_gco_id) {
  if (*next_gco_id >= capacity || slots[*next_gco_id].record) {
    progress_error("<FEAT> - ERROR - no slot left for the primitive (%d slots)\n", capacity);
    return -1;
  }
  // A sweep needs a direction: a zero one would be stored as NaN.
  if (!(std::fabs(p.dir[0]) + std::fabs(p.dir[1]) + std::fabs(p.dir[2]) > 0)) {
    progress_error("<FEAT> - ERROR - no extrude direction, feature %d not made\n", static_cast<int>(tag));
    return -1;
  }
  if (flags.size() == 1) flags[0] = 8;
  if (flags.size() == 2) flags[0] = 5, flags[1] = 8;
  double start[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, end[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (p.settled) {
    offset_contour_plane(p.cplane, p.lim[0], p.dir, start);
    offset_contour_plane(p.cplane, p.lim[1], p.dir, end);
  }
  gco::feature_info* info = make_feature_info(faces, flags, {}, nullptr, nullptr);
  gco::cont_def* cd = build_cont_def(static_cast<int>(p.loop_counts.size()), p.loop_counts.data(), p.curves.data(), 1,
                                     p.cplane);
  gco::plswp* sw = create_plswp(2600, info, cd, p.dir, 1, p.lim[0], p.lim_text[0].c_str(), p.lim[1],
                                p.lim_text[1].c_str(), start, end, p.off[0], p.off_text[0].c_str(), p.off[1],
                                p.off_text[1].c_str(), taper, taper_text.c_str(), 0);
  free_feature_info(&info);
  free_cont_def(&cd);
  append_feature_prim("linear sweep", tag, layer, index, feat, 8, sw, slots, next_gco_id);
  return 0;
}
