/*
 * Picks out the straight pieces of an annotation that leave the plane of its text and stores them
 * as 3D curves beside the flat record. The entry function walks the line components from NX,
 * off_plane decides which ones count, and make_line_entity puts each of those into a block slot of
 * its own. The slot numbers are collected on the way and add_pcurve_graphics ties them to the
 * record in one go after the loop. The caller's *count is the running slot number: it is raised
 * before an entity is made and taken back when that fails.
 */
#include "dbio/src/UG/RD_UG/pmi/pmi_component_check.h"

#include <cmath>
#include <new>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/pmi_nx_report.h"
#include "dbio/src/UG/RD_UG/objects/ug_csys_utils.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_readers.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/planes_lines.h"
#include "platform/nxopen/nxopen_annotations.h"
#include "platform/nxopen/nxopen_pmi.h"

namespace {

// Whether p lies more than 0.1 from the plane; false when the projection fails, as *found.
bool off_plane(const double p[3], const double n[3], const double origin[3], bool* found) {
  // The plane's normal also serves as the direction of the line through p, so r is the foot of the
  // perpendicular and the length of p - r is the distance to the plane. For the plane z = 0 and p
  // = (1, 2, 0.3), r is (1, 2, 0) and the distance 0.3 counts as off the plane.
  double r[3];
  *found = intersect_line_plane(p, n, origin, n, r) == 0;
  if (!*found) return false;
  const double diff[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]};
  return vec_norm(diff) > 0.1;
}

// The line entity in slot `id`: 0, or -1 with the slot left empty.
int make_line_entity(gco_block* block, int id, tag_t tag, const double s[3], const double e[3], int colour) {
  // Grows by just what is needed: slot 12 in a block of capacity 10 asks for 3 more. This comes
  // before the slot reference is taken, as growing may move the slots.
  if (id >= block->capacity && grow_gco_block(block, id + 1 - block->capacity) != 0) return -1;
  gco::string* line = nullptr;
  if (create_line_string(s, e, &line) != 0 || !line) return -1;
  const int old_count = block->count;
  if (block->count <= id) block->count = id + 1;
  gco_slot& slot = block->slots[id];
  slot.id = static_cast<int>(tag);
  slot.second_id = -1;
  slot.header = create_entity_header(600, GCO_STRING, 0, 'm', 'y', 'y', 'n');
  slot.record = line;
  // The conversion is given just the block and the slot number, so header and record have to be in
  // place before it. On failure the slot is cleared and the old count put back, which lets the
  // caller use the same slot for the next line.
  if (!slot.header || convert_curve_to_pcurve(block, id) != 1) {
    delete_gco_entity(block->slots, id);
    block->slots[id] = gco_slot{};
    block->count = old_count;
    return -1;
  }
  add_colour_attr(block, id, 100, colour);
  return 0;
}

// Appends one pcurve graphic per entity id. 0, or -1 when memory runs out (record unchanged).
int add_pcurve_graphics(gco::dimension2* d, const std::vector<int>& ids, int colour) {
  // The new array is built beside the old one and swapped in once every graphic exists. With 5
  // graphics and 2 ids, the new ones land at 5 and 6. The first 5 pointers are shared with the old
  // array, so a failure deletes the new graphics alone, and success frees the old array but not
  // what it points to.
  const int n = d->ngraphics + static_cast<int>(ids.size());
  auto** grown = new (std::nothrow) gco::graphics*[static_cast<size_t>(n)];
  if (!grown) return -1;
  for (int i = 0; i < d->ngraphics; ++i) grown[i] = d->graphics[i];
  for (size_t k = 0; k < ids.size(); ++k) {
    auto* g = new (std::nothrow) gco::graphics;
    if (!g) {
      for (size_t j = 0; j < k; ++j) delete grown[static_cast<size_t>(d->ngraphics) + j];
      delete[] grown;
      return -1;
    }
    g->type = -1;
    g->sub_type = 3;
    // Holds the entity's slot number rather than a pointer, so it stays good when the block grows.
    g->dim_graphics.dim_pcurve = ids[k];
    g->visible = 'y';
    g->colour = colour;
    g->line_font = 1;
    g->line_density = 1;
    g->line_width = -1.0;
    grown[static_cast<size_t>(d->ngraphics) + k] = g;
  }
  delete[] d->graphics;
  d->graphics = grown;
  d->ngraphics = n;
  return 0;
}

}  // namespace

int check_annotation_component_data(tag_t tag, gco::dimension2* d, int dim_slot, gco_block* block, int* count) {
  if (!d || d->ntext <= 0 || !d->text || !d->text[0] || d->text[0]->nstxt <= 0 || !d->text[0]->stxt ||
      !d->text[0]->stxt[0])
    return -1;
  if (!block || !block->slots || !count || dim_slot < 0 || dim_slot >= block->capacity) {
    progress_error("Error - slot %d of the PMI dimension is outside the block\n", dim_slot);
    return -1;
  }
  const bool trace = ug_read_state.trace != 0;
  if (trace) progress_debug("DEBG : Begin check_annotation_component_data\n");
  const gco::Gco_char_block2* t = d->text[0];
  const int colour = t->stxt[0]->params.colour;
  // Model-space form of the text plane: the normal is the third column of orient, and the origin
  // is multiplied by orient to give a point that can be compared with the NX coordinates.
  const double normal[3] = {t->orient[0][2], t->orient[1][2], t->orient[2][2]};
  double point[3];
  mat3_mult_vec(&t->orient[0][0], t->origin, point);
  int result = 0;
  std::vector<int> made;
  try {
    NXOpen::Part* display = NXOpen::Session::GetSession()->Parts()->Display();
    auto* ann = dynamic_cast<NXOpen::Annotations::Annotation*>(NXOpen::NXObjectManager::Get(tag));
    // Thrown on purpose, so that a missing display part or a tag that is no annotation is reported
    // and turned into -1 by the handler below.
    if (!display || !ann) throw NXOpen::NXException(NXK_ERR_WRONG_TYPE);
    NXOpen::Annotations::ComponentData* data = display->Annotations()->CreateComponentData(ann);
    const std::vector<NXOpen::Annotations::LineComponent*> lines = data->GetLineComponents();
    for (size_t j = 0; j < lines.size(); ++j) {
      const NXOpen::Point3d a = lines[j]->StartPoint(), b = lines[j]->EndPoint();
      const double s[3] = {a.X, a.Y, a.Z}, e[3] = {b.X, b.Y, b.Z};
      const int jj = static_cast<int>(j);
      progress_debug("INFO : LineComp %d start (%f %f %f) End (%f %f %f)\n", jj, s[0], s[1], s[2], e[0], e[1], e[2]);
      bool found = false, marked = false;
      if (off_plane(s, normal, point, &found)) {
        progress_debug("INFO : LineComp Start point is not in plane of PMI\n");
        marked = true;
      } else if (found && off_plane(e, normal, point, &found)) {
        progress_debug("INFO : LineComp End point is not in plane of PMI\n");
        marked = true;
      }
      if (!marked) continue;
      // With *count at 7 the line goes into slot 8; if it cannot be made, *count returns to 7 and
      // the next line tries slot 8 again. One failed line does not change the result.
      ++*count;
      if (make_line_entity(block, *count, tag, s, e, colour) != 0) {
        progress_error("Error creating line for dim2 lineComp %d\n", jj);
        --*count;
        continue;
      }
      made.push_back(*count);
    }
    if (!made.empty()) {
      result = add_pcurve_graphics(d, made, colour);
      // The headers are reached through the slot numbers, because the block may have grown since
      // the first line was made.
      for (int id : made) block->slots[id].header->subordinate = 'g';
      block->slots[dim_slot].record = d;
    }
  } catch (const NXOpen::NXException& e) {
    pmi_report_nx_exception("ERROR : Exception thown in 'check_annotation_component_data' for tag ", tag, e);
    result = -1;
  } catch (...) {
    pmi_report_unknown_exception("ERROR : Unknown Exception thown for Annotation ComponentData PMI Tag ", tag);
    result = -1;
  }
  if (trace) progress_debug("DEBG : End check_annotation_component_data [%d]\n", result);
  return result;
}
