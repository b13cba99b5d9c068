/*
 * Puts views on NX drawings, either by importing a modelling view as a member view or by creating
 * a simple section view from a section line, and sets how they are displayed. The import needs the
 * modelling view's name in the shared current view name and replaces it with the member's name,
 * which apply_hlrerase_ug then relies on. NX tags are kept in the slots' second_id, so a section
 * view needs its drawing and parent view to have theirs already. Sheet positions are GCO positions
 * less the drawing's minimum extents, and model offsets are converted from part to drawing units
 * before they are added.
 */
#include "dbio/src/UG/drafting/drawings/ug_member_views.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/drafting/ug_drawing_contents.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

// The attribute with this code holds integers that apply_hlrerase_ug compares with the view's
// number.
constexpr int kHlrEraseCode = 102110;
constexpr double kPi = 3.14159265358979323846;

// Marks the run as failed and returns the status unchanged. A plain return of -1 leaves the mark
// alone, which create_section_view_ug uses when a normal view is to be made instead.
int fail(int status) {
  run_status.write_status = 1;
  return status;
}

// Takes an index into the slot array and does not look at the slot's id. Both slot_count and
// capacity bound it, so a caller may pass more than block->count to reach the extra slots behind
// it.
gco_slot* slot_in(gco_block* block, int slot_count, int gco_id) {
  if (!block || !block->slots || gco_id < 0 || gco_id >= slot_count || gco_id >= block->capacity) return nullptr;
  gco_slot* s = &block->slots[gco_id];
  return s->header && s->record ? s : nullptr;
}

// Null covers an index out of range, an empty slot and a record of another type, so callers need a
// single test before using the view.
gco::view* view_at(gco_block* block, int slot_count, int view_id) {
  gco_slot* s = slot_in(block, slot_count, view_id);
  return s && s->header->type == GCO_VIEW ? static_cast<gco::view*>(s->record) : nullptr;
}

// The slot of [0, slot_count) whose id is `id` and whose type is `type`, -1 when none.
int find_by_slot_id(gco_block* block, int slot_count, int id, int type) {
  // The first match wins. Slots with a negative id are skipped, so a reference of -1 finds
  // nothing, and neither does a search for a section line that create_section_view_ug has already
  // used up.
  for (int i = 0; block && i < slot_count && i < block->capacity; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id >= 0 && s.id == id && s.header && s.header->type == type && s.record) return i;
  }
  return -1;
}

int view_tag_by_name(const char* name, tag_t* tag) {
  *tag = 0;
  const int st = UF_VIEW_ask_tag_of_view_name(name, tag);
  // A null tag with status 0 is a failure too, so on a return of 0 the tag can be used without
  // another test.
  if (st == 0 && *tag != 0) return 0;
  char message[NXK_TEXT_BUFSIZE];
  progress_error("Error in getting view tag for view %s\n", name);
  progress_error("Error code %d, %s\n", st, uf_fail_text(st, message));
  return -1;
}

// An NX failure with its message on the line after.
void error_with_message(const char* line, int status) {
  char message[NXK_TEXT_BUFSIZE];
  // The text is used as the format itself, so it must contain exactly one %d for the status.
  progress_error(line, status);
  progress_error("%s\n", uf_fail_text(status, message));
}

// Line width of a hidden or smooth edge: density 0 takes the width (thin, normal, thick).
int width_code(int density, double width) {
  // With density 0 a width of 0.15 gives 2, 0.35 gives 0 and 0.7 gives 1; the limits 0.2 and 0.5
  // belong to the wider class. With any other density the width is ignored.
  if (density == 0) return width < 0.2 ? 2 : width < 0.5 ? 0 : 1;
  if (density == 3) return 2;
  if (density == 2) return 1;
  return 0;
}

void list_display(const char* view_name, const nx_view_display& d) {
  progress_debug("DRAW VIEW %s SETTINGS:-\n", view_name);
  progress_debug("-------------------------------------\n");
  progress_debug("Hidden Line                = %d\n", d.hidden_line);
  progress_debug("Hidden Line Colour         = %d\n", d.hidden_line_color);
  progress_debug("Hidden Line Font           = %d\n", d.hidden_line_font);
  progress_debug("Hidden Line Width          = %d\n", d.hidden_line_width);
  progress_debug("Visible Line Colour         = %d\n", d.visible_line_color);
  progress_debug("Visible Line Font           = %d\n", d.visible_line_font);
  progress_debug("Visible Line Width          = %d\n", d.visible_line_width);
  progress_debug("Edge Hiding Edge           = %d\n", d.edge_hiding_edge);
  progress_debug("Smooth                     = %d\n", d.smooth);
  progress_debug("Tolerance                  = %f\n", d.tolerance);
  progress_debug("Silhouettes                = %d\n", d.silhouettes);
  progress_debug("UV hatch                   = %d\n", d.uv_hatch);
  progress_debug("Smooth Edge Colour         = %d\n", d.smooth_edge_color);
  progress_debug("Smooth Edge Font           = %d\n", d.smooth_edge_font);
  progress_debug("Smooth Edge Width          = %d\n", d.smooth_edge_width);
}

// Clipping planes of the member view from the GCO view's depth range.
void set_clipping(const char* name, const gco::view* v) {
  const bool debug = ug_diagnostics_on();
  // Index 0 is the front plane and index 1 the back plane. Failures are only logged, and the
  // caller carries on with whatever clipping the view has.
  int status[2] = {0, 0};
  double dist[2] = {0, 0};
  int st = uc6436(name, status, dist);
  if (st != 0) {
    report_uf_error("Failure to read clipping plane settings on view", st);
    return;
  }
  if (debug) {
    progress_debug("Front clip status = %d, Back = %d\n", status[0], status[1]);
    if (status[0] > 1) progress_debug("Front clip distance settings = %f\n", dist[0]);
    if (status[1] > 1) progress_debug(" Back clip distance settings = %f\n", dist[1]);
    dump_gco_view(v);
  }
  // Captures the distances by reference, so after a swap it prints the values that were finally
  // set.
  auto report_manual = [&](int result) {
    if (result != 0) {
      report_uf_error("Failure to set view clipping planes", result);
      return;
    }
    progress_info("<INFO> - view clipping planes set on view %s\n", name);
    progress_info("<INFO> -   front = %f, back = %f\n", dist[0], dist[1]);
  };
  // Automatic planes are replaced only if the view's depth range lies strictly inside them. With
  // planes at 100 and -100, a range of 40 to -20 becomes the manual setting, while a range
  // reaching 120 leaves them automatic.
  if (status[0] == 3 && status[1] == 3) {
    if (v->zmin > dist[1] && dist[0] > v->zmax) {
      status[0] = status[1] = 2;
      dist[0] = v->zmax;
      dist[1] = v->zmin;
      report_manual(uc6437(name, status, dist));
    }
  } else if (status[0] == 1 && status[1] == 1) {
    // Both limits must be exceeded for the range to count as unbounded: 2000000 to -2000000
    // becomes automatic, but 2000000 to 0 is set as manual planes.
    if (v->zmax > 1000000.0 && v->zmin < -1000000.0) {
      // NX keeps the distances given with automatic clipping, and the reader takes them
      // as the depth range: the view's own range, not the zeros of clipping off.
      status[0] = status[1] = 3;
      dist[0] = v->zmax;
      dist[1] = v->zmin;
      st = uc6437(name, status, dist);
      if (st != 0)
        report_uf_error("Failure to set auto view clipping planes", st);
      else
        progress_info("<INFO> - view clipping planes set to automatic on view %s\n", name);
    } else {
      status[0] = status[1] = 2;
      dist[0] = v->zmax;
      dist[1] = v->zmin;
      st = uc6437(name, status, dist);
      // A range stored the other way round is tried once more: zmax -5 and zmin 10 are refused as
      // front and back, then sent as front 10 and back -5. The second result is reported whatever
      // it is.
      if (st == NXK_VIEW_FRONT_BEHIND) {
        progress_info("<INFO> - front plane behind back plane - swapping & retrying\n");
        std::swap(dist[0], dist[1]);
        st = uc6437(name, status, dist);
      }
      report_manual(st);
    }
  }
}

}  // namespace

// Reads the complete display record, changes the fields the GCO parameters cover and writes it all
// back, so the other settings keep their NX values. The view is found by name, so it must already
// exist in NX.
int set_view_hlr_ug(const char* view_name, const gco::view_parms* parms) {
  tag_t view = 0;
  int st = UF_VIEW_ask_tag_of_view_name(view_name, &view);
  if (st != 0 || view == 0) {
    if (st == 0) st = -1;
    error_with_message("Error in getting Draw view tag- %d\n", st);
    return st;
  }
  nx_view_display d;
  st = UF_DRAW_ask_view_display(view, &d);
  if (st != 0) {
    error_with_message("Error in reading Draw view settings- %d\n", st);
    return st;
  }
  // Widths from 5 to 13 are kept, and any other value that was read is sent back as -1.
  for (int& w : d.other_widths)
    if (w < 5 || w > 13) w = -1;
  if (write_options.dim_diags) list_display(view_name, d);
  // Without parameters the display is still written back, changed only by the width step above.
  if (parms) {
    const bool kwq_no_hlr = read_options.kwq && std::getenv("QVL_NO_SET_VIEW_HLR");
    // A value of 1 always turns hidden line removal on and 0 always turns it off. Any other value
    // turns it on too, unless the kwq option and the environment variable are both set.
    d.hidden_line = parms->hidden_line == 1 || (parms->hidden_line != 0 && !kwq_no_hlr) ? 1 : 0;
    // A colour of 0 or less leaves the colour NX already has; the smooth edge colour below follows
    // the same rule.
    if (parms->hidden_line_colour > 0) map_colour_ug(100, parms->hidden_line_colour, &d.hidden_line_color);
    const int hf = parms->hidden_line_font;
    // Fonts 0 and 2 to 7 pass through, and the rest, such as 1 or 9, become 1.
    d.hidden_line_font = hf == 0 ? 0 : (hf >= 2 && hf <= 7) ? hf : 1;
    d.hidden_line_width = width_code(parms->hidden_line_density, parms->hidden_line_width);
    d.smooth = parms->smooth_edges != 0 ? 1 : 0;
    if (parms->smooth_edge_colour > 0) map_colour_ug(100, parms->smooth_edge_colour, &d.smooth_edge_color);
    const int sf = parms->smooth_edge_font;
    // Unlike the hidden line font, 0 becomes 1 here, and it is -1 that gives 0.
    d.smooth_edge_font = (sf >= 2 && sf <= 7) ? sf : sf == -1 ? 0 : 1;
    d.smooth_edge_width = width_code(parms->smooth_edge_density, parms->smooth_edge_width);
    d.silhouettes = parms->silhouettes != 0 ? 1 : 0;
  }
  st = UF_DRAW_set_view_display(view, &d);
  if (st != 0) error_with_message("Error in Setting Draw view settings- %d\n", st);
  return st;
}

// Switches the view's perspective setting on through the NXOpen settings builder. Exceptions end
// here and the result is 0 in every case, so a failure does not stop the placing of the view.
int reinstate_view_perspective(const char* view_name, tag_t) {
  const bool debug = ug_diagnostics_on();
  if (debug) progress_debug("DEBG : Begin reinstate_view_perspective\n");
  const std::string name = view_name ? view_name : "";
  NXOpen::Drawings::EditViewSettingsBuilder* builder = nullptr;
  // A builder whose commit failed is destroyed all the same.
  auto destroy = [&builder]() {
    if (!builder) return;
    // The pointer is cleared before Destroy is called, so a second call does nothing, even if
    // Destroy threw.
    NXOpen::Drawings::EditViewSettingsBuilder* b = builder;
    builder = nullptr;
    try {
      b->Destroy();
    } catch (...) {
    }
  };
  try {
    NXOpen::Part* part = NXOpen::Session::GetSession()->Parts()->Work();
    // With no work part there is nothing to edit and the function just returns.
    if (part) {
      NXOpen::DraftingView* view = part->DraftingViews()->FindObject(name.c_str());
      std::vector<NXOpen::View*> views{view};
      builder = part->SettingsManager()->CreateDrawingEditViewSettingsBuilder(views);
      builder->ProcessForMultipleObjectsSettings();
      // A setting that is already on is first switched off, so that switching it on is a change
      // made within this builder.
      if (builder->Perspective()) builder->SetPerspective(false);
      builder->SetPerspective(true);
      builder->Commit();
      destroy();
    }
  } catch (const NXOpen::NXException& e) {
    // These messages go to standard output and not to the run log.
    std::printf("ERROR : Exception thown in 'reinstate_view_perspective' for view %s: Message : %s Code : %d\n",
                name.c_str(), e.Message(), e.ErrorCode());
    destroy();
  } catch (...) {
    std::printf("ERROR : Unknown Exception thown in reinstate_view_perspective \n");
    destroy();
  }
  if (debug) progress_debug("DEBG : End reinstate_view_perspective [0]\n");
  return 0;
}

// Scales the modelling view, opens the drawing, imports the view at a computed reference point,
// then sets its boundary, hidden lines, layers, clipping and perspective. define_drawing_view_ug
// must have run for the same view just before, because the shared name is the only link to the
// modelling view.
int add_member_view_ug(gco_block* block, int slot_count, int view_id) {
  gco::view* v = view_at(block, slot_count, view_id);
  if (!v) return fail(-1);
  const bool debug = ug_diagnostics_on();
  int st = UF_DRAW_set_display_state(2);
  if (st != 0) {
    report_uf_error("calling UF_DRAW_set_display_state", st);
    return fail(-1);
  }
  // The view refers to its drawing by slot id, so the slot has to be searched for; the result is
  // an index and may be used on the slot array.
  const int drawing_id = find_by_slot_id(block, slot_count, v->drawing_id, GCO_DRAWING);
  if (drawing_id < 0) {
    progress_error("Error in finding drawing for view - %d\n", view_id);
    return fail(-1);
  }
  const auto* dr = static_cast<const gco::drawing*>(block->slots[drawing_id].record);
  const std::string drawing_name = ug_drawing_nx_name(dr->name);
  // A copy is needed because the shared string is overwritten with the member view's name further
  // down, while this name still serves for the lookup, the import and the messages.
  const std::string model_name = ug_current_view_name();
  const char* mn = model_name.c_str();
  double old_scale = 1.0;
  double old_ref[3] = {0, 0, 0};
  // The reference point read here is the model point NX will place, and it enters the sheet offset
  // computed below.
  st = uc6442(mn, &old_scale, old_ref);
  if (st != 0) {
    progress_error("Error %d in getting view %d (%s) drawing parameters\n", st, view_id, mn);
    return fail(-1);
  }
  st = uc6443(mn, v->scale.x);
  if (st != 0) {
    progress_error("Error %d in scaling view %d (%s)\n", st, view_id, mn);
    return fail(-1);
  }
  // Opening the drawing makes it the current one, which is how its tag is obtained below.
  st = uc6494(drawing_name.c_str());
  if (st != 0) {
    progress_error("Error %d in retrieving drawing %s\n", st, drawing_name.c_str());
    return fail(-1);
  }
  const double min_x = dr->extents.min_extent.x;
  const double min_y = dr->extents.min_extent.y;
  // NX puts the view's centre (its model point, moved by the fit) at the reference point;
  // the GCO view places the model origin, so the centre's offset on the sheet is added.
  double ref[2] = {v->model_origin.x - min_x, v->model_origin.y - min_y};
  int part_units = UF_PART_metric;
  if (UF_PART_ask_units(UF_PART_ask_display_part(), &part_units) != 0) part_units = UF_PART_metric;
  const double part_mm = part_units == UF_PART_english ? 25.4 : 1.0;
  // Converts part units to drawing units: a millimetre part on an inch drawing gives 1 / 25.4, and
  // equal units give 1. A drawing without a positive unit value is taken to match the part.
  const double f = dr->units > 0.0 ? part_mm / dr->units : 1.0;
  // Each row turns the model point into one sheet coordinate. With an identity matrix, a point at
  // x = 254 mm, an inch drawing and scale 0.5, the reference point moves by 254 / 25.4 * 0.5 = 5
  // to the right.
  for (int r = 0; r < 2; ++r)
    ref[r] += (v->model_to_draw[r][0] * old_ref[0] + v->model_to_draw[r][1] * old_ref[1] +
               v->model_to_draw[r][2] * old_ref[2]) * f * v->scale.x;
  nx_view_info info;
  // Initialising must come first, since it would overwrite the fields set below; those not set
  // keep the values it gives.
  UF_DRAW_initialize_view_info(&info);
  info.view_status = 1;
  info.anchor_point = 0;
  info.view_scale = v->scale.x;
  info.use_ref_pt = 1;
  info.inherit_boundary = 1;
  info.keep_settings = 1;
  tag_t drawing = 0;
  st = UF_DRAW_ask_current_drawing(&drawing);
  if (st != 0 || drawing == 0) {
    char message[NXK_TEXT_BUFSIZE];
    progress_error("Error %d- Cannot get tag of UG drawing - %s\n", st, uf_fail_text(st, message));
    return fail(-1);
  }
  tag_t model_view = 0;
  if (view_tag_by_name(mn, &model_view) != 0) return fail(-1);
  if (debug) progress_debug("<DEBUG> - View '%s' ref_pt = (%f %f)\n", mn, ref[0], ref[1]);
  tag_t placed = 0;
  st = UF_DRAW_import_view_nocheck(drawing, model_view, ref, &info, &placed);
  if (st != 0) {
    char message[NXK_TEXT_BUFSIZE];
    progress_error("Error %d in adding view %s to drawing %s - %s\n", st, mn, drawing_name.c_str(),
                   uf_fail_text(st, message));
    return fail(-1);
  }
  // Counted only after the import has succeeded, so a refused view uses up no number.
  const int n = ++ug_member_view_count();
  std::string& name = ug_current_view_name();
  // The name is worked out here and not read back from NX: PLATE_D placed as the third view is
  // expected to be PLATE_D@3. If the count is out of step with NX, the tag lookup below fails.
  name = model_name + "@" + std::to_string(n);
  if (name.size() > 30)
    progress_error("<Warning> - Viewname %s is longer (%d) than max permitted (30)\n", name.c_str(),
                   static_cast<int>(name.size()));
  // A private copy keeps vn valid should a later call assign to the shared name.
  const std::string member_name = name;
  const char* vn = member_name.c_str();
  // The boundary is given relative to the sheet's corner: a view starting at x = 110 on a drawing
  // starting at x = 100 gets 10.
  const double rect[4] = {v->extents.min_extent.x - min_x, v->extents.min_extent.y - min_y,
                          v->extents.max_extent.x - min_x, v->extents.max_extent.y - min_y};
  tag_t member = 0;
  if (view_tag_by_name(vn, &member) != 0) return fail(-1);
  st = UF_DRAW_define_view_manual_rect(member, rect);
  if (st != 0) {
    char message[NXK_TEXT_BUFSIZE];
    progress_error("Error setting view %s, view_tag %d\n", vn, static_cast<int>(member));
    progress_error("Error code %d, %s\n", st, uf_fail_text(st, message));
    if (debug)
      progress_debug("<INFO> - View extents (%f, %f) (%f, %f)\n", rect[0], rect[1], rect[2], rect[3]);
    return fail(-1);
  }
  // Stored before the display steps, so the tag remains available if one of them fails. A section
  // view that has this view as its parent reads it from here.
  block->slots[view_id].second_id = static_cast<int>(member);
  // The result is not checked; the view stays placed with the display it has.
  set_view_hlr_ug(vn, v->parms);
  int flags[NXK_MAX_LAYER];
  ug_layer_flags(block, view_id, flags);
  st = uc6447(vn, 2, flags);
  if (st != 0) {
    progress_error("Error %d in setting Layer visibility Mask for view %d \n", st, view_id);
    return fail(-1);
  }
  set_clipping(vn, v);
  reinstate_view_perspective(vn, member);
  // Returns to the modelling state for the next view. A failure marks the run but the result is
  // still 0, because the view itself is in place.
  st = UF_DRAW_set_display_state(1);
  if (st != 0) {
    report_uf_error("calling UF_DRAW_set_display_state", st);
    fail(st);
  }
  return 0;
}

// Collects the drawing, the parent view and the section line, derives the cut and arrow
// directions, creates the section view, then shifts it so that the model origin falls where the
// GCO view puts it. On a non-zero result define_drawing_view_ug goes on to make an ordinary view.
int create_section_view_ug(gco_block* block, int slot_count, int view_id, tag_t* view_tag) {
  *view_tag = 0;
  gco::view* v = view_at(block, slot_count, view_id);
  if (!v) return fail(-1);
  const int drawing_id = find_by_slot_id(block, slot_count, v->drawing_id, GCO_DRAWING);
  if (drawing_id < 0) {
    progress_error("Error in finding drawing for view - %d\n", view_id);
    return fail(-1);
  }
  const int parent_id = find_by_slot_id(block, slot_count, v->parent_view, GCO_VIEW);
  if (parent_id < 0) {
    progress_error("Error in finding parent view for section view - %d\n", view_id);
    return fail(-1);
  }
  const int line_id = find_by_slot_id(block, slot_count, v->section_line, GCO_DIMENSION2);
  const auto* line = line_id >= 0 ? static_cast<const gco::dimension2*>(block->slots[line_id].record) : nullptr;
  // A slot of the right record type is not enough; the dimension must also be of the kind used for
  // section lines.
  if (!line || line->dim_type != 22) {
    progress_error("Error in finding section line for section view - %d\n", view_id);
    return fail(-1);
  }
  if (line->sub_type != 1) {
    progress_warn("Warning - Only SIMPLE section views currently supported\n");
    progress_warn("VIEW will be created as a NORMAL view\n");
    // Only a warning: the run is not marked as failed, because the caller makes a normal view
    // instead.
    return -1;
  }
  // The cut line and the arrow direction.
  bool have_cut = false, have_arrow = false;
  double cut[3] = {0, 0, 0}, arrow[3] = {0, 0, 0}, cut_start[3] = {0, 0, 0};
  // Graphics with a terminator symbol can supply the arrow, and those without one can supply the
  // cut line. The first usable one of each is taken.
  for (int i = 0; line->graphics && i < line->ngraphics; ++i) {
    const gco::graphics* g = line->graphics[i];
    if (!g) continue;
    if (g->nsymbols > 0 && g->term_symbols) {
      const int k = g->term_symbols[0];
      if (!have_arrow && k >= 0 && k < line->nsymbols && line->term_symbols && line->term_symbols[k]) {
        // The arrow points opposite to the symbol's angle: 270 degrees becomes 90, which gives the
        // direction (0, 1).
        const double a = (line->term_symbols[k]->angle - 180.0) * kPi / 180.0;
        arrow[0] = std::cos(a);
        arrow[1] = std::sin(a);
        have_arrow = true;
      }
    } else if (!have_cut && g->sub_type == 0) {
      const gco::graphics_line& l = g->dim_graphics.dim_line;
      cut[0] = l.end.x - l.start.x;
      cut[1] = l.end.y - l.start.y;
      cut_start[0] = l.start.x;
      cut_start[1] = l.start.y;
      // A line of zero length has no direction, so the search goes on, and the next candidate
      // replaces the start point as well.
      if (std::hypot(cut[0], cut[1]) > 0.0) {
        unitise_vector(cut);
        have_cut = true;
      }
    }
  }
  if (!have_cut || !have_arrow) {
    progress_error("Error in finding vectors for section view - %d\n", view_id);
    return fail(-1);
  }
  const auto* dr = static_cast<const gco::drawing*>(block->slots[drawing_id].record);
  const std::string drawing_name = ug_drawing_nx_name(dr->name);
  nx_drf_object position;
  UF_DRF_init_object_structure(&position);
  position.object_assoc_type = UF_DRF_dwg_pos;
  position.assoc_dwg_pos[0] = cut_start[0];
  position.assoc_dwg_pos[1] = cut_start[1];
  double ref[2] = {v->model_origin.x - dr->extents.min_extent.x, v->model_origin.y - dr->extents.min_extent.y};
  int st = uc6494(drawing_name.c_str());
  if (st != 0) {
    progress_error("Error %d in retrieving drawing %s\n", st, drawing_name.c_str());
    return fail(-1);
  }
  // Both tags come from earlier steps, so the drawing and the parent view must have been written
  // before the section view.
  const tag_t drawing = static_cast<tag_t>(block->slots[drawing_id].second_id);
  const tag_t parent = static_cast<tag_t>(block->slots[parent_id].second_id);
  const double cut_point[3] = {cut_start[0], cut_start[1], 0.0};
  tag_t sx = 0;
  const std::string view_name = v->name ? v->name : "";
  st = UF_DRAW_create_simple_sxview(drawing, v->scale.x, cut, arrow, parent, cut_point, ref, &sx);
  if (st != 0 || sx == 0) {
    char message[NXK_TEXT_BUFSIZE];
    progress_error("Error creating simple section view %s\n", view_name.c_str());
    progress_error("Error code %d, %s\n", st, uf_fail_text(st, message));
    return fail(-1);
  }
  char sx_name[NXK_TEXT_BUFSIZE] = "";
  st = UF_OBJ_ask_name(sx, sx_name);
  if (st != 0) {
    char message[NXK_TEXT_BUFSIZE];
    progress_error("Error asking simple section view %s name\n", view_name.c_str());
    progress_error("Error code %d, %s\n", st, uf_fail_text(st, message));
    return fail(-1);
  }
  *view_tag = sx;
  // NX chose this name itself, so it is read back and shared for the writers that follow.
  ug_current_view_name() = sx_name;
  double centre[3] = {0, 0, 0};
  double scale = 1.0;
  st = uc6430(sx_name, centre, &scale);
  if (st != 0) {
    progress_error("Error %d trying to obtain centre and scale for view %s\n", st, sx_name);
    return st;
  }
  const double run = run_options.units_factor;
  auto is = [](double a, double b) { return std::fabs(a - b) <= 0.000001; };
  // Brings the centre from run units to drawing units: 50.8 in a millimetre run becomes 2 on an
  // inch drawing. Equal units, and pairs other than the two below, leave it unchanged.
  double factor = 1.0;
  if (is(run, 1.0) && is(dr->units, 25.4)) factor = 1.0 / 25.4;
  else if (is(run, 25.4) && is(dr->units, 1.0)) factor = 25.4;
  for (double& c : centre) c *= factor;
  // NX orients the section view from its cut and arrow, not from the GCO view's matrix: the
  // centre's offset on the sheet is taken with the view's own matrix (rows model to sheet),
  // so that the model origin lands where the GCO view puts it whatever matrix that gave.
  double m[9];
  // The GCO matrix is only the fallback for when NX does not return its own.
  if (uc6433(sx_name, m) != 0)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m[3 * r + c] = v->model_to_draw[r][c];
  // With an identity matrix, a centre at x = 4 and scale 0.5, the reference point moves 2 to the
  // right.
  for (int r = 0; r < 2; ++r)
    ref[r] += (m[3 * r] * centre[0] + m[3 * r + 1] * centre[1] + m[3 * r + 2] * centre[2]) * v->scale.x;
  st = uc6484(sx_name, ref);
  if (st != 0) {
    char message[NXK_TEXT_BUFSIZE];
    progress_error("Error setting simple section view %s ref pt\n", sx_name);
    progress_error("Error code %d, %s\n", st, uf_fail_text(st, message));
    return fail(-1);
  }
  set_view_hlr_ug(sx_name, v->parms);
  nx_sxview_display sd;
  st = UF_DRAW_ask_sxview_display(sx, &sd);
  if (st != 0) {
    error_with_message("Error in reading Section view settings- %d\n", st);
    return fail(-1);
  }
  // Without parameters the section display is written back as it was read.
  if (v->parms) {
    sd.background = v->parms->section_background != 0;
    sd.crosshatch = v->parms->section_xhatch != 0;
  }
  st = UF_DRAW_set_sxview_display(sx, &sd);
  if (st != 0) {
    error_with_message("Error in setting Section view settings- %d\n", st);
    return fail(-1);
  }
  // The section line is now represented by the section view. A negative id takes it out of later
  // searches by id, which would otherwise still find it as a dimension.
  block->slots[line_id].id = -1;
  if (v->draw_data == 1 && v->draw_angle != 0.0) {
    // The GCO angle is in radians and NX is given degrees: 1.5708 becomes about 90.
    const double degrees = v->draw_angle * 180.0 / kPi;
    if (write_options.dim_diags) progress_debug("INFO : View Name %s : Angle = %f\n", sx_name, degrees);
    st = UF_DRAW_set_view_angle(sx, degrees);
    if (st != 0) {
      error_with_message("Error in setting Section view angle- %d\n", st);
      return fail(-1);
    }
  }
  return 0;
}

// Looks for the view's number among the integers of the body's attribute and, if it is there,
// changes the display of the current view. Returns 1 when the view was changed, 0 when the body
// does not name it and -1 on failure.
int apply_hlrerase_ug(gco_block* block, int view_id, int solid_id, int, int) {
  const gco::view* v = view_at(block, block ? block->count : 0, view_id);
  if (!v) return -1;
  if (find_by_slot_id(block, block->count, v->drawing_id, GCO_DRAWING) < 0) {
    progress_error("Error in finding drawing for view - %d\n", view_id);
    return fail(-1);
  }
  int index = -1;
  // Having no such attribute is the normal case for a body and not an error; an empty one is
  // treated the same way below.
  if (find_attr_by_code(block, solid_id, kHlrEraseCode, &index) != 0) return 0;
  int n = 0;
  if (get_attribute_length(block, solid_id, index, &n) != 0 || n <= 0) return 0;
  std::vector<int32_t> values;
  try {
    values.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    progress_error("Error - in malloc of HLRERASE attr vals\n");
    return -1;
  }
  if (get_attr_ints(block, solid_id, index, &n, values.data()) != 0) return 0;
  for (int k = 0; k < n; ++k) {
    // The values are view numbers, not slot ids: with values 2 and 5, only views numbered 2 or 5
    // are affected. The first match ends the search.
    if (values[static_cast<size_t>(k)] != v->number) continue;
    if (ug_diagnostics_on())
      progress_debug("<INFO> - Body '%d' has 'HLRERASE' prop in view '%d'\n", solid_id, v->number);
    // The NX view is taken from the shared name and not from view_id, so this must run while that
    // name still belongs to the same view.
    const std::string& name = ug_current_view_name();
    tag_t view = 0;
    const int st = UF_VIEW_ask_tag_of_view_name(name.c_str(), &view);
    if (st != 0) {
      report_uf_error("calling UF_VIEW_ask_tag_of_view_name", st);
      return -1;
    }
    set_view_display_ug(view, name.c_str(), 1);
    return 1;
  }
  return 0;
}

// Takes an object already written in model space to its place on the sheet with two
// transformations, first the scale and then the rotation and shift. The object must have its NX
// tag in second_id.
int move_view_dep_ent_to_sheet_ug(gco_block* block, int entity_id, int view_id, int drawing_id) {
  // Bounded by capacity and not by count, because the copies of view-dependent entities are held
  // in slots beyond count.
  const gco::view* v = view_at(block, block ? block->capacity : 0, view_id);
  const gco_slot* e = block && entity_id >= 0 && entity_id < block->capacity ? &block->slots[entity_id] : nullptr;
  const gco_slot* ds = block && drawing_id >= 0 && drawing_id < block->capacity ? &block->slots[drawing_id] : nullptr;
  if (!v || !e || e->second_id <= 0 || !ds || !ds->header || ds->header->type != GCO_DRAWING || !ds->record)
    return -1;
  const auto* dr = static_cast<const gco::drawing*>(ds->record);
  const tag_t object = static_cast<tag_t>(e->second_id);
  const int one = 1;
  int status = 0;
  double matrix[12];
  const double origin[3] = {0, 0, 0};
  const double scales[3] = {v->scale.x, v->scale.y, v->scale.x};
  // Scaling about the origin has to come first. With scale 2 and a shift of 5, a point at 10 goes
  // to 20 and then 25; shifting first would scale the shift too and give 30.
  uf5944(origin, scales, matrix);
  uf5947(matrix, &object, &one, &one, &status);
  double rotation[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rotation[3 * r + c] = v->model_to_draw[r][c];
  // The shift places the model origin relative to the sheet's corner, as for the reference point
  // of a placed view, and z stays at 0.
  const double move[3] = {v->model_origin.x - dr->extents.min_extent.x,
                          v->model_origin.y - dr->extents.min_extent.y, 0.0};
  uf5943(rotation, move, matrix);
  uf5947(matrix, &object, &one, &one, &status);
  return status;  // the printers flush after every line
}
