/*
 * Turns the section data of a lightweight view into attributes, cut bodies and curves for the view
 * whose slot is *index. It settles the cap, the layer and the visible target bodies, lays out the
 * section planes, and then either has the box or plane function read cut bodies or writes a clip
 * plane. Whether *index has moved past the view slot, together with the cap setting for plane
 * sections, decides between blanking solids and falling back to the clip plane. Curves come last,
 * behind the bodies that were read.
 */
#include "dbio/src/UG/RD_UG/views/ug_lw_section_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "dbio/src/UG/RD_UG/pmi/pmi_dim2_curves.h"
#include "dbio/src/UG/RD_UG/views/ug_lw_section_bodies.h"
#include "dbio/src/UG/RD_UG/views/ug_model_view.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

double unit_factor() { return ug_read_state.unit_factor > 0 ? ug_read_state.unit_factor : 1.0; }

// Reads the slot without a range check, so i must lie in 0 to block->count - 1, as the loop in
// solid_slot_of ensures.
bool solid_slot(const gco_block* block, int i) {
  const gco_slot& s = block->slots[i];
  return s.header && (s.header->type == GCO_BSOLID || s.header->type == GCO_OSOLID);
}

// The first solid slot before `end` holding tag (or its prototype), else -1.
int solid_slot_of(const gco_block* block, int end, tag_t tag, tag_t proto) {
  // The view may show an occurrence while the slot holds the tag of its prototype, so either one
  // matches. With proto 0 only the tag itself counts.
  for (int i = 0; i < end && i < block->count; ++i)
    if (solid_slot(block, i) && block->slots[i].id > 0 &&
        (block->slots[i].id == static_cast<int>(tag) || (proto && block->slots[i].id == static_cast<int>(proto))))
      return i;
  return -1;
}

// Both attributes share one code and differ by name, which is how create_body_rep_of_plane_section
// finds them for removal. With the adjustment on, factor 1 and v = 0.5, an origin of (0,0,10) with
// k = (0,0,1) is stored as (0,0,10.5).
void write_clip(gco_block* block, int id, const double o[3], const double k[3], bool adjust) {
  double org[3] = {o[0], o[1], o[2]};
  const double v = nx_read_options.xsec_org_distance;
  if (adjust && nx_read_options.xsec_org_adjust != 0 && std::fabs(v) > 1e-5) {
    for (int c = 0; c < 3; ++c) org[c] += v / unit_factor() * k[c];
    progress_debug("orgX3 (after adj) = %f %f %f\n", org[0], org[1], org[2]);
  }
  add_double_attribute_u(block, id, ATTR_CODE_VIEW_POINT, "CLIP_PLANE_ORG", 3, org);
  add_double_attribute_u(block, id, ATTR_CODE_VIEW_POINT, "CLIP_PLANE_NORM", 3, k);
}

// Hides in the view the B-rep solids before its slot; with `all` false those not listed.
void blank_solids(gco_block* block, int view_id, tag_t view, const std::vector<int>& listed, bool all) {
  // Stopping at the view's slot spares the section bodies: they are read into slots behind it and
  // must keep their state 2.
  for (int i = 0; i < view_id; ++i) {
    const gco_slot& s = block->slots[i];
    if (!s.header || s.header->type != GCO_BSOLID || s.id <= 0) continue;
    if (!all && std::find(listed.begin(), listed.end(), i) != listed.end()) continue;
    progress_debug("INFO : blanking solid gco id %d (Tag %d)\n", i, s.id);
    set_view_vis_attr(block->count, block, i, view_id, view, 0);
  }
}

}  // namespace

int read_lw_section_view(tag_t view, gco_block* block, int* index, const ug_lw_section_data& d) {
  if (!block || !index) return 0;
  const int view_id = *index;
  gco_slot* vs = gco_slot_at(block, view_id);
  if (!vs || !vs->header || vs->header->type != GCO_VIEW_3D || !vs->record) return 0;
  const std::string vname = static_cast<gco::view_3d*>(vs->record)->name ? static_cast<gco::view_3d*>(vs->record)->name : "";
  const double uf = unit_factor();

  // Option values 1 and 0 override the view; with another value the flag read from the view
  // decides.
  const int show_cap = nx_read_options.show_cap == 1 ? 1 : nx_read_options.show_cap == 0 ? 0 : d.cap_shown;
  progress_debug("INFO : g_showCap = %d, CapShown read = %d\n", nx_read_options.show_cap, d.cap_shown);
  progress_debug("INFO : CapShown set = %d\n", show_cap);
  // Packs three fractions from 0 to 1 into one number with red highest: (1, 1, 0) gives (65280 +
  // 255) * 256 = 16776960.
  const double rgb = (d.cap_rgb[0] * 255 * 256 + d.cap_rgb[1] * 255) * 256 + d.cap_rgb[2] * 255;
  int cap_colour = 0;
  map_colour_ug(100, static_cast<int>(rgb), &cap_colour);

  // Layers: the last GCO solid of a display-part body, then of a target.
  int layer = 0;
  const tag_t display = UF_PART_ask_display_part();
  for (tag_t b = 0; UF_OBJ_cycle_objs_in_part(display, UF_solid_type, &b) == 0 && b;) {
    progress_debug("INFO : Body Tag %d \n", b);
    const int s = solid_slot_of(block, view_id, b, 0);
    if (s >= 0) layer = block->slots[s].header->layer;
  }
  std::vector<int> target_ids;
  std::vector<tag_t> target_tags;
  for (tag_t o = 0; UF_VIEW_cycle_objects(view, UF_VIEW_VISIBLE_OBJECTS, &o) == 0 && o;) {
    int type = 0, sub = 0;
    if (report_uf_error("UF_OBJ_ask_type_and_subtype for view visible bodies", UF_OBJ_ask_type_and_subtype(o, &type, &sub)) != 0 ||
        type != UF_solid_type || sub != UF_solid_body_subtype)
      continue;
    const tag_t proto = UF_ASSEM_is_occurrence(o) ? UF_ASSEM_ask_prototype_of_occ(o) : 0;
    target_tags.push_back(o);
    const int s = solid_slot_of(block, view_id, o, proto);
    // Both vectors are filled in step, so index i means the same body in each. A body without a
    // GCO solid gets -1 here, and the section functions pass over it.
    target_ids.push_back(s);
    if (s >= 0) layer = block->slots[s].header->layer;
  }
  progress_debug("INFO :No. of Target bodies before section Cut = %d\n", static_cast<int>(target_tags.size()));

  const int type = d.type == 1 || d.type == 2 ? d.type : 0;
  progress_debug(type == 0 ? "Section type : OnePlane\n" : type == 1 ? "Section type : TwoParallelPlanes\n" : "Section type : Box\n");
  const int nplanes = type == 2 ? 3 : 1;
  bool clip_slice = type == 1;
  // Tests the raw type: a value other than 0, 1 or 2 is handled as one plane but does not become a
  // clip slice through clip_type.
  if (d.type == 0 && d.clip_type == 1) {
    clip_slice = true;
    progress_debug("\tDisplay is ClipSlice\n");
  }
  vs->second_id = -999;

  double points[18] = {}, normals[18] = {}, edges[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, thick[3] = {0, 0, 0};
  double plane_thickness = 0.0, last_o[3] = {0, 0, 0}, kept[3] = {0, 0, 1};
  double high[3][3] = {}, low[3][3] = {};
  for (int m = 0; m < nplanes; ++m) {
    const double* o = d.origin[m];
    const double* n = d.normal[m];
    // Written before the bodies are made, so that create_body_rep_of_plane_section can take it off
    // again once cut solids replace the clipping.
    if (m == 0 && type != 2 && !clip_slice) write_clip(block, view_id, o, n, true);
    // Plane m takes entries 2m and 2m + 1: its own origin starts at 6m, the parallel plane behind
    // it at 6m + 3.
    std::copy(o, o + 3, points + 6 * m);
    std::copy(n, n + 3, normals + 6 * m);
    std::copy(o, o + 3, last_o);
    std::copy(n, n + 3, kept);
    std::copy(o, o + 3, high[m]);
    std::copy(o, o + 3, low[m]);
    if (type == 1 || type == 2) {
      double t = d.thickness[m];
      if (t < 0.01) t = 0.2 / uf;  // a thickness NX gives as none
      if (std::fabs(t) > 1e-5) {
        const double r[3] = {-n[0], -n[1], -n[2]};
        const double o2[3] = {o[0] + t * r[0], o[1] + t * r[1], o[2] + t * r[2]};
        std::copy(o2, o2 + 3, points + 6 * m + 3);
        std::copy(r, r + 3, normals + 6 * m + 3);
        std::copy(r, r + 3, kept);
        // Only the x coordinates decide which point is low.
        const bool o_low = o2[0] > o[0];
        // Either way low + t * edge gives high, which the box tool relies on. With o at the
        // origin, n = (1,0,0) and t = 5, o2 = (-5,0,0) is low and the edge is n. With n =
        // (-1,0,0), o2 = (5,0,0) is high and the edge is r = (1,0,0). If both x are equal, o2
        // counts as low and the edge is n, which still fits.
        std::copy(o_low ? o : o2, (o_low ? o : o2) + 3, low[m]);
        std::copy(o_low ? o2 : o, (o_low ? o2 : o) + 3, high[m]);
        std::copy(o_low ? r : n, (o_low ? r : n) + 3, edges + 3 * m);
        thick[m] = t;
        plane_thickness = t;
      }
    }
  }

  const bool bodies_on = nx_read_options.trim_section_bodies != 0 && !target_tags.empty();
  const int start = *index;
  if (bodies_on) {
    const ug_section_targets targets{target_ids.data(), target_tags.data(), static_cast<int>(target_tags.size())};
    if (type == 2) {
      double bp[18], bn[18];
      for (int m = 0; m < 3; ++m) {
        const double r[3] = {-d.normal[m][0], -d.normal[m][1], -d.normal[m][2]};
        std::copy(high[m], high[m] + 3, bp + 6 * m);
        std::copy(d.normal[m], d.normal[m] + 3, bn + 6 * m);
        std::copy(low[m], low[m] + 3, bp + 6 * m + 3);
        std::copy(r, r + 3, bn + 6 * m + 3);
      }
      create_body_rep_of_box_section(view, view_id, block, index, 0, edges, bp, bn, thick, targets, layer, cap_colour,
                                     show_cap);
      // No slot was added, so the view gets a clip plane instead, taken unshifted from the last
      // plane set in the loop above.
      if (*index == start) {
        write_clip(block, view_id, last_o, kept, false);
      } else {
        progress_debug("INFO : blanking solids in view '%s'\n", vname.c_str());
        blank_solids(block, view_id, view, target_ids, false);
      }
    } else {
      create_body_rep_of_plane_section(view, view_id, block, index, 0, points, normals, targets, layer, cap_colour,
                                       show_cap, clip_slice ? 1 : 0, plane_thickness);
      if (*index == start && show_cap) {
        write_clip(block, view_id, last_o, kept, false);
      } else {
        progress_debug("INFO : blanking solids in view '%s'\n", vname.c_str());
        // With the cap off the plane function reads nothing, and the last argument then hides the
        // targets too. With the cap on, the targets keep the state that function left them in.
        blank_solids(block, view_id, view, target_ids, !show_cap);
      }
    }
  } else {
    write_clip(block, view_id, last_o, kept, true);
  }
  const bool plane_clip = d.show_clip && type != 2;
  if (plane_clip) {
    add_double_attribute_u(block, view_id, ATTR_CODE_SECTION_CORNERS, "SECTION_PLANE_CORNER_PTS", 12, d.corners);
    add_double_attribute_u(block, view_id, ATTR_CODE_SECTION_ORIGIN, "SECTION_PLANE_ORIGIN", 3, d.datum_origin);
  }

  if (!d.curves.empty()) {
    double lo[3] = {100000, 100000, 100000}, hi[3] = {-100000, -100000, -100000};
    int evaluated = 0;
    // Curves go behind the bodies just read and behind slots already in use, so nothing filled is
    // overwritten.
    int next = std::max(*index + 1, block->count);
    for (tag_t c : d.curves) {
      const int at = next;
      if (add_nx_curve_to_block(c, block, &next) == 0 && next > at) {
        block->slots[at].header->visible = 'y';
        set_view_vis_attr(block->count, block, at, view_id, view, 2);
        *index = next - 1;
      }
      if (!plane_clip) continue;
      nx_eval_p ev = nullptr;
      double lim[2], p0[3], p1[3];
      if (UF_EVAL_initialize(c, &ev) != 0) continue;
      const bool ok = UF_EVAL_ask_limits(ev, lim) == 0 && UF_EVAL_evaluate(ev, 0, lim[0], p0, nullptr) == 0 &&
                      UF_EVAL_evaluate(ev, 0, lim[1], p1, nullptr) == 0;
      UF_EVAL_free(ev);
      if (!ok) continue;
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p0[k]), hi[k] = std::max(hi[k], p1[k]);
      progress_debug("INFO Section curve %d, Limits (%f %f %f) (%f %f %f)\n", c, p0[0], p0[1], p0[2], p1[0], p1[1], p1[2]);
      ++evaluated;
    }
    // Without an evaluated curve lo and hi would still hold their start values of 100000 and
    // -100000, which must not be stored as extents.
    if (evaluated > 0) {
      const double diag = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                    (hi[2] - lo[2]) * (hi[2] - lo[2]));
      progress_debug("INFO : Section plane (diagDist = %f, Extents (%f %f %f)  (%f %f %f)\n", diag, lo[0], lo[1], lo[2],
                     hi[0], hi[1], hi[2]);
      const double ext[6] = {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
      add_double_attribute_u(block, view_id, ATTR_CODE_SECTION_EXTENTS, "SECTION_EXTENTS", 6, ext);
    }
  }
  return 0;
}
