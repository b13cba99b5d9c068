/*
 * Reads one NX view into a view_3d record in the block slot at *count. RD_view_3d_UG applies the
 * publish filter, and Read_view_3d_UG makes the view the work view, collects its geometry and
 * clipping, then fills the slot. Only after that do the model-view reader and the layer mask add
 * to the stored view, as both address it by its index. Failures before the slot is filled give -1,
 * while later ones leave the view in place.
 */
#include "dbio/src/UG/RD_UG/views/ug_view_3d.h"

#include <cstdint>
#include <string>

#include "dbio/src/UG/RD_UG/drawings/ug_drawing_views.h"
#include "dbio/src/UG/RD_UG/views/ug_model_view.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_visibility.h"
#include "dbio/src/UG/RD_UG/session/ug_work_view.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/view_3d.h"
#include "platform/nxopen/uf.h"

namespace {

bool trace_on() { return ug_read_state.trace != 0; }

// Used by the exits that come before the slot is filled, so -1 means that *count has not moved and
// no view was stored.
int skipped() {
  if (trace_on()) progress_debug("DEBG : End Read_view_3d_UG [-1]\n");
  return -1;
}

// Z clipping is on when neither status says "off" (1).
bool zclip_on(const int status[2]) { return status[0] != 1 && status[1] != 1; }

// Steps 1-2: the view becomes the work view, by the layout when uc6449 alone cannot.
bool set_work_view(tag_t view, const char* name) {
  // A failed query is handled like a failed switch: both go on to make_displayed_view and a second
  // uc6449, and only that second failure gives the view up. Nothing is switched when the view is
  // the work view already.
  tag_t work = 0;
  const int asked = UF_VIEW_ask_work_view(&work);
  report_uf_error("UF_VIEW_ask_work_view", asked);
  bool ok = asked == 0;
  if (ok && work != view) {
    if (uc6449(name) != 0) {
      progress_debug("INFO : Unable to change work view to '%s', attempting alt method\n", name);
      ok = false;
    } else {
      progress_debug("INFO : work view set to '%s'\n", name);
    }
  }
  if (ok) return true;
  make_displayed_view(view, name);
  if (const int s = uc6449(name)) {
    progress_error("ERROR: %d from uc6449 (changing work view after 'make_displayed_view') view [%s] will be skipped\n", s,
                   name);
    return false;
  }
  progress_debug("INFO : Alt method worked, work view set to '%s'\n", name);
  return true;
}

void log_layer_mask(tag_t view, const char* name, const int32_t* flags) {
  progress_debug("INFO : Layer mask added for view %d '%s'\n", view, name);
  for (int i = 0; i < NXK_MAX_LAYER; ++i)
    progress_debug("%d%c", flags[i], (i % 10 == 9 || i == NXK_MAX_LAYER - 1) ? '\n' : ' ');
}

}  // namespace

int RD_view_3d_UG(tag_t view, const char* name, gco_block* block, int* count) {
  if (trace_on()) progress_debug("DEBG : Begin RD_view_3d_UG\n");
  int result = 0;
  // A view is left out only when the filter is on and the view is not marked for disclosure; the
  // result is then 0, with block and count untouched.
  if (!(nx_read_options.publish_pfd_filter != 0 && is_publish_for_disclosure(view) == 0))
    result = Read_view_3d_UG(view, name, block, count);
  if (trace_on()) progress_debug("DEBG : End RD_view_3d_UG [0]\n");
  return result;
}

int Read_view_3d_UG(tag_t view, const char* name, gco_block* block, int* count) {
  if (trace_on()) progress_debug("DEBG : Begin Read_view_3d_UG\n");
  if (!block || !count || *count < 0 || !name) return skipped();
  // The view is the work view while it is read; the part's own work view comes back after.
  const ug_work_view_keep keep("Read_view_3d_UG");
  if (!set_work_view(view, name)) return skipped();

  double centre[3] = {0, 0, 0}, scale = 1.0, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Centre, scale and matrix are required, so a failure here skips the view. The queries further
  // down only log their failure and leave a default in the record.
  if (uc6430(name, centre, &scale) != 0) return skipped();
  if (uc6433(name, m) != 0) return skipped();

  // A window NX cannot give keeps the record's own default bounds.
  double xy[4] = {-1000.0, -1000.0, -1000.0, -1000.0};
  if (const int s = UF_VIEW_ask_xy_clip(view, xy)) {
    progress_debug("XY CLIP %s irc %d\n", name, s);
    // Set again so that nothing a failed call may have left in xy reaches the record.
    xy[0] = xy[1] = xy[2] = xy[3] = -1000.0;
  } else {
    progress_debug("XY CLIP view %s : X %f:%f : Y %f %f : scale %f\n", name, xy[0], xy[1], xy[2], xy[3], scale);
  }
  // The matrix is held by rows: m[0..2] is the X direction and m[3..5] the Y direction. The third
  // row is not passed on.
  const double* xvec = m;
  const double* yvec = m + 3;
  progress_debug("     origin %f, %f, %f, xvec %f, %f, %f, yvec %f, %f, %f\n", centre[0], centre[1], centre[2],
                 xvec[0], xvec[1], xvec[2], yvec[0], yvec[1], yvec[2]);

  // This centre and rotation go to the log only; the record is built from the uc6430 and uc6433
  // values.
  double c2[3] = {0, 0, 0}, rot[9] = {};
  if (report_uf_error("UF_VIEW_ask_center", UF_VIEW_ask_center(view, c2)) == 0)
    progress_debug("  View Center = %f %f %f\n", c2[0], c2[1], c2[2]);
  if (report_uf_error("UF_VIEW_ask_rotation", UF_VIEW_ask_rotation(view, rot)) == 0) {
    progress_debug("  View rotation matrix\n");
    progress_debug("  X-vec = %f %f %f\n", rot[0], rot[1], rot[2]);
    progress_debug("  Y-vec = %f %f %f\n", rot[3], rot[4], rot[5]);
    progress_debug("  Z-vec = %f %f %f\n", rot[6], rot[7], rot[8]);
  }

  int ptype = 0;
  double pdist_read = 0.0, pdist = 0.0;
  if (report_uf_error("UF_VIEW_ask_perspective", UF_VIEW_ask_perspective(view, &ptype, &pdist_read)) == 0) {
    progress_debug("  View persepctive type = %d\n", ptype);
    // The distance counts only for perspective type 2; for other types pdist stays 0 whatever the
    // call returned.
    if (ptype == 2) {
      progress_debug("  View persepctive dist = %f\n", pdist_read);
      pdist = pdist_read;
    }
  }

  int is_sx = 0, vtype = 0, vsub = 0;
  if (report_uf_error("UF_DRAW_is_sxview", UF_DRAW_is_sxview(view, &is_sx)) == 0) progress_debug("Is SX : %d\n", is_sx);
  if (report_uf_error("UF_VIEW_ask_type", UF_VIEW_ask_type(view, &vtype, &vsub)) == 0)
    progress_debug("View type : %d : %d\n", vtype, vsub);

  // Z clip asked twice, the second answer winning; once on it stays on.
  int zstatus[2] = {1, 1}, zclip = 0;
  double zdist[2] = {0, 0};
  if (const int s = uc6436(name, zstatus, zdist)) {
    progress_error("Error %d from uc6436 ( view zclip)\n", s);
    // Both statuses go back to off, so the distances from UF_VIEW_ask_Z_clip cannot switch
    // clipping on by themselves. After a good answer, {0, 0} clips while {0, 1} does not.
    zstatus[0] = zstatus[1] = 1;
  } else {
    progress_debug("  Z-clip status = %d %d\n", zstatus[0], zstatus[1]);
    if (zclip_on(zstatus)) {
      zclip = 1;
      progress_debug("  Z-clip = %f, %f\n", zdist[0], zdist[1]);
    }
  }
  double z2[2] = {0, 0};
  if (report_uf_error("UF_VIEW_ask_Z_clip", UF_VIEW_ask_Z_clip(view, z2)) == 0) {
    // The stand-in's form gives the distances only; the statuses stay those of uc6436.
    zdist[0] = z2[0], zdist[1] = z2[1];
    if (zclip_on(zstatus)) {
      zclip = 1;
      progress_debug("  Z-clip = %f, %f\n", zdist[0], zdist[1]);
    }
  }

  // Every field given: the record's perspective flag stays 0 while pdist keeps the distance.
  gco::view_3d* rec = create_view_3d(3403, name, centre, xvec, yvec, 0, scale, zclip, zclip ? zdist[1] : 0.0,
                                     zclip ? zdist[0] : 0.0, 0, pdist, xy[0], xy[1], xy[2], xy[3]);
  if (!rec) return skipped();
  entity_header* h = create_entity_header(600, GCO_VIEW_3D, 0, 'm', 'y', 'y', 'n');
  // Until the slot takes them over, the record and the header belong to this function, so each
  // failure exit from here on has to free both.
  if (!h || h->type != GCO_VIEW_3D) {
    free_entity_header(&h);
    free_view_3d(&rec);
    return skipped();
  }
  const int id = *count;
  // The slot may be indexed only once id is below the capacity. With capacity 100 and id 100 the
  // block is asked to grow by 100 + 1 - 100 = 1 slot.
  if (id >= block->capacity && grow_gco_block(block, id + 1 - block->capacity) != 0) {
    free_entity_header(&h);
    free_view_3d(&rec);
    return skipped();
  }
  if (block->slots[id].header || block->slots[id].record) {
    // Never overwrite an entity already in the slot.
    progress_error("ERROR: slot %d is in use - view [%s] will be skipped\n", id, name);
    free_entity_header(&h);
    free_view_3d(&rec);
    return skipped();
  }
  gco_slot& s = block->slots[id];
  // The view tag serves as the slot id; the cutting-plane pass turns it back into the NX view.
  s.id = static_cast<int>(view);
  s.second_id = 0;
  s.header = h;
  s.record = rec;
  if (block->count < id + 1) block->count = id + 1;

  // A copy, because the reader may move it on while id must keep naming the view's slot. With id
  // 40, an index left at 40 makes *count 41, and one moved to 43 makes it 44.
  int index = id;
  read_pmi_model_view(view, block, &index);
  if (ug_read_state.debug) dump_gco_view_3d(static_cast<gco::view_3d*>(block->slots[id].record));

  // The mask is stored only for mode 2. In other modes, or when uc6446 fails, the view is kept
  // without the attribute.
  int mode = 0, flags[NXK_MAX_LAYER] = {};
  if (const int st = uc6446(name, &mode, flags)) {
    progress_info("Error %d from uc6446 (layer mask) view %s\n", st, name);
  } else if (mode == 2) {
    int32_t mask[NXK_MAX_LAYER];
    for (int i = 0; i < NXK_MAX_LAYER; ++i) mask[i] = flags[i];
    if (add_view_layer_mask_attr(block, id, NXK_MAX_LAYER, mask) == 0 && ug_read_state.debug)
      log_layer_mask(view, name, mask);
  }
  // Entities the model-view reader appended lie behind the view's slot.
  *count = (index > id ? index : id) + 1;
  if (trace_on()) progress_debug("DEBG : End Read_view_3d_UG [%d]\n", id);
  // The result is the slot index of the view, not its NX tag, even when more entities were
  // appended behind it.
  return id;
}
