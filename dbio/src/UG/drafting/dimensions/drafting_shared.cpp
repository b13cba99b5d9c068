/*
 * Gathers drafting helpers that do not call one another: curve chain junctions, view visibility
 * types, character code conversion, removal of a C R radius text, and the NX drawing, coordinate
 * system and smart point behind an annotation. They look up GCO slots by index and check the
 * record before use, since an index may lead nowhere. An unresolved view or drawing raises the
 * run's error flag, while the smart point routine gives 0 and lets the caller go on without a
 * point.
 */
#include "dbio/src/UG/drafting/dimensions/drafting_shared.h"

#include <cmath>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/drafting_prefs_seams.h"
#include "dbio/src/UG/entities/ug_csys.h"
#include "dbio/src/UG/drafting/ug_pmi_data.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/records/view.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_intersect.h"
#include "platform/nxopen/uf_smart.h"

namespace {

// Falls back to 1 when the option is zero or negative, so the tolerances divided by it stay finite
// and positive.
double units_factor() { return run_options.units_factor > 0.0 ? run_options.units_factor : 1.0; }

double distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

void copy3(const double* from, double* to) {
  for (int k = 0; k < 3; ++k) to[k] = from[k];
}

// Compares GCO character codes, not a C string; the count must be exactly 2, so a longer text that
// starts with C R does not match.
bool is_c_r(const gco::stxt* s) {
  return s && s->string && s->string->nchars == 2 && s->string->gco_chars &&
         s->string->gco_chars[0] == 'C' && s->string->gco_chars[1] == 'R';
}

}  // namespace

// Measures the four end-to-end distances and takes the least as the junction. Example: curve i
// from (0,0,0) to (10,0,0) and curve j from (10,0,0) to (10,5,0) give 10, about 11.18, 0 and 5,
// hence pair code 2; in a chain of two, chain_start is (0,0,0) and chain_end (10,5,0). On -1 the
// chain ends are not written.
int find_curve_pair_junction(gco_block* block, const int* ids, int n, int i, int j,
                             double distances[4], double* smallest, int* pair_code,
                             double chain_start[3], double chain_end[3]) {
  if (!ids || i < 0 || j < 0 || i >= n || j >= n) return -1;
  double ei[6], ej[6];
  if (get_curve_end_points(block, ids[i], ei) != 0 || get_curve_end_points(block, ids[j], ej) != 0)
    return -1;
  const double* si = ei;
  const double* fi = ei + 3;
  const double* sj = ej;
  const double* fj = ej + 3;
  distances[0] = distance(si, sj);
  distances[1] = distance(si, fj);
  distances[2] = distance(fi, sj);
  distances[3] = distance(fi, fj);
  *smallest = 1e20;
  *pair_code = 0;
  for (int k = 0; k < 4; ++k) {
    // Strictly less, so the lower pair code wins a tie, as when both curves are closed at the same
    // point.
    if (distances[k] < *smallest) {
      *smallest = distances[k];
      *pair_code = k;
    }
  }
  const double f = units_factor();
  // The limits are scaled to model units: with a factor of 25.4 the gap limit is about 0.0039.
  // Within it the ends count as joined and no intersection is computed.
  if (*smallest > 0.1 / f) {
    gco_slot* a = gco_slot_at(block, ids[i]);
    gco_slot* b = gco_slot_at(block, ids[j]);
    int count = 0;
    double* p1 = nullptr;
    double* p2 = nullptr;
    // A record begins with its type code as an int32, so the type can be read before the concrete
    // record is known.
    const int ta = a && a->record ? *static_cast<int32_t*>(a->record) : -1;
    const int tb = b && b->record ? *static_cast<int32_t*>(b->record) : -1;
    const int r =
        a && b ? intersect_curves(a->record, ta, b->record, tb, 0.01 / f, &count, &p1, &p2) : -1;
    if (r == 0 && count > 0) {
      for (int k = 0; k < count; ++k) {
        progress_debug("<INFO> - Curves intersect %d, params %f %f\n", k + 1, p1[k], p2[k]);
        double q1[3], q2[3];
        if (eval_gco_curve(block, ids[i], 1, &p1[k], 0, q1) == 0)
          progress_debug("<INFO> - intersection pt 1 = %f %f %f\n", q1[0], q1[1], q1[2]);
        if (eval_gco_curve(block, ids[j], 1, &p2[k], 0, q2) == 0)
          progress_debug("<INFO> - intersection pt 2 = %f %f %f\n", q2[0], q2[1], q2[2]);
      }
      // The parameter arrays belong to this routine after the call, so both ways out of the block
      // free them; deleting a null pointer does nothing.
      delete[] p1;
      delete[] p2;
      return -1;
    }
    delete[] p1;
    delete[] p2;
    // Curves that neither touch nor cross are just logged: the result is still 0, and the caller
    // judges the gap from smallest.
    if (r != 0 || count == 0)
      progress_debug("<INFO> - curves %d and %d are not connected/intersected\n", i, j);
  }
  // Codes 0 and 1 join at the start of curve i, which leaves its end free; codes 0 and 2 join at
  // the start of curve j.
  if (i == 0) copy3(*pair_code <= 1 ? fi : si, chain_start);
  if (j == n - 1) copy3(*pair_code == 0 || *pair_code == 2 ? fj : sj, chain_end);
  return 0;
}

int is_view_vis_type_ug(int type, int subtype) {
  switch (type) {
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 9:
    case 22:
    case 25:
    case 26:
    case 45:
    case 46:
    case 139:
    case 144:
    case 151:
    case 158:
    case 164:
    case 165:
    case 197:
    case 205:
    case 251:
      return 1;
    // Types 63 and 70 count for a single subtype; for the types above the subtype is ignored.
    case 63:
      return subtype == 1;
    case 70:
      return subtype == 0;
    default:
      return 0;
  }
}

// One lead byte covers two rows, and a second byte below 159 picks the odd one. Example: bytes 130
// and 160 give adjust 0, row 2 * (130 - 112) - 32 = 4 and cell 160 - 126 - 32 = 2.
void sjis_to_kuten(int* c1, int* c2) {
  const int b1 = *c1 & 0xff;
  const int b2 = *c2 & 0xff;
  const int adjust = b2 < 159 ? 1 : 0;
  const int row_offset = b1 < 160 ? 112 : 176;
  // The second byte skips 127, so above it the offset is one larger and the cells stay
  // consecutive.
  const int cell_offset = adjust == 0 ? 126 : b2 > 127 ? 32 : 31;
  *c1 = 2 * (b1 - row_offset) - adjust - 32;
  *c2 = b2 - cell_offset - 32;
}

int take_cr_radius_text(gco::dimension2* d, int* mpi) {
  if (!d || d->dim_type != 1 || (d->sub_type != 0 && d->sub_type != 2)) return 0;
  for (int b = 0; b < d->ntext; ++b) {
    gco::Gco_char_block2* t = d->text[b];
    if (!t) continue;
    for (int k = 0; k < t->nstxt; ++k) {
      if (!is_c_r(t->stxt[k])) continue;
      mpi[17] = 5;
      if (t->nstxt < 2) {
        // The block goes as a whole, so that no block without sub-texts stays in the record.
        remove_dim2_text(d, b);
      } else {
        free_dim2_stxt(&t->stxt[k]);
        // Closes the gap so the used entries stay contiguous. With three sub-texts and k = 1,
        // entry 2 moves to 1, entry 2 becomes null and the count drops to 2; the nulling keeps the
        // moved pointer from being held twice.
        for (int m = k + 1; m < t->nstxt; ++m) t->stxt[m - 1] = t->stxt[m];
        t->stxt[--t->nstxt] = nullptr;
      }
      // Leaves at once, because the counts and arrays that both loops run over have just changed.
      return 0;
    }
  }
  return 0;
}

// Goes from the entity's realm id to the view of that number, then through the view's drawing_id
// to the drawing. view_tag and view_name are set as soon as the view is found, so they hold values
// even when the drawing step fails.
int open_entity_view_drawing_ug(gco_block* block, int gco_id, int* drawing_index, int* view_tag,
                                std::string* view_name) {
  *drawing_index = -1;
  const gco_slot* entity = gco_slot_at(block, gco_id);
  const gco::view* view = nullptr;
  int view_slot = -1;
  if (entity && entity->header) {
    // Stops at the first match, so the lowest slot wins if two views share a number.
    for (int i = 0; block && i < block->count && !view; ++i) {
      const gco_slot& s = block->slots[i];
      if (!s.header || s.header->type != GCO_VIEW || !s.record) continue;
      const auto* v = static_cast<const gco::view*>(s.record);
      if (v->number == entity->header->realm_id) {
        view = v;
        view_slot = i;
      }
    }
  }
  if (!view) {
    progress_error("Error - Cannot find view for Entity %d\n", gco_id);
    run_status.write_status = 1;
    return -1;
  }
  *view_tag = block->slots[view_slot].second_id;
  *view_name = view->name ? view->name : "";
  const gco_slot* drawing = gco_slot_at(block, view->drawing_id);
  const auto* dr =
      drawing && drawing->header && drawing->header->type == GCO_DRAWING && drawing->record
          ? static_cast<const gco::drawing*>(drawing->record)
          : nullptr;
  if (!dr) {
    progress_error("Error - Cannot find drawing for Entity %d\n", gco_id);
    run_status.write_status = 1;
    return -1;
  }
  *drawing_index = view->drawing_id;
  const char* name = dr->name ? dr->name : "";
  if (const int s = open_drawing_by_name_seam(name)) {
    progress_error("Error %d in retrieving drawing %s\n", s, name);
    run_status.write_status = 1;
    return -1;
  }
  return 0;
}

int create_text_csys_ug(const gco::Gco_char_block2* block, int* csys) {
  *csys = 0;
  if (!block) return -1;
  const double origin[3] = {0.0, 0.0, 0.0};
  progress_info("Csys origin %f, %f, %f\n", origin[0], origin[1], origin[2]);
  double m[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[3 * r + c] = block->orient[r][c];
  tag_t tag = 0;
  if (create_csys_ug(origin, m, &tag) != 0) return -1;
  *csys = tag;
  return 0;
}

// The attached geometry supplies the part tag, the GCO point the coordinates. The point is built
// from three scalars made in that same part, and 0 stands for no point whatever the reason.
int create_smart_point_on_assoc_ug(gco_block* block, int gco_id, int point_id) {
  std::vector<int> list;
  int flag = 0;
  if (get_pmi_assoc_geometry(block, gco_id, &list, &flag) != 0 || list.empty()) return 0;
  const gco_slot* geom = gco_slot_at(block, list[0]);
  if (!geom || !geom->record) return 0;
  int owner = -1;
  const int type = *static_cast<const int32_t*>(geom->record);
  if (type == GCO_FACE) owner = static_cast<const gco::face*>(geom->record)->solid;
  if (type == GCO_EDGE) owner = static_cast<const gco::edge*>(geom->record)->curvid;
  // Moves on to the solid or curve when its slot exists; otherwise the face or edge itself
  // supplies the tag.
  if (owner >= 0 && gco_slot_at(block, owner)) geom = gco_slot_at(block, owner);
  const tag_t in_part = geom->second_id;
  const gco_slot* ps = gco_slot_at(block, point_id);
  const auto* p = ps && ps->record && *static_cast<const int32_t*>(ps->record) == GCO_POINT
                      ? static_cast<const gco::point*>(ps->record)
                      : nullptr;
  if (in_part <= 0 || !p) return 0;
  tag_t scalars[3] = {0, 0, 0};
  const double xyz[3] = {p->x, p->y, p->z};
  for (int k = 0; k < 3; ++k) {
    if (report_uf_error("UF_SO_create_scalar_double",
                        UF_SO_create_scalar_double(in_part, 0, xyz[k], &scalars[k])) != 0)
      return 0;
  }
  tag_t point = 0;
  if (report_uf_error("calling UF_SO_create_point_3_scalars ",
                      UF_SO_create_point_3_scalars(in_part, 3, scalars, &point)) != 0)
    return 0;
  return point;
}
