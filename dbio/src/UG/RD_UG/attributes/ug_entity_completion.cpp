/*
 * Finishes an entity whose geometry already sits in its slot by adding what NX knows about its
 * display and identity. It works out visibility and colour, rebuilds the header, then adds names,
 * user attributes and the link to a companion. Body types skip the rebuilding and keep their
 * header and slot id. Attributes are written through a local view of the block that shares its
 * slots, while the count is raised on the real block. The header has to exist before the name
 * tags, which are skipped without one.
 */
#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_aids.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/attributes/ug_user_attrs.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/dimension2.h"
#include "gco/records/fsol2.h"
#include "gco/typed_attributes.h"
#include "geometry/drafting/dim2_graphics_ops.h"
#include "platform/nxopen/uf.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_leaders.h"

namespace {

constexpr int kFacetModelType = 139;
constexpr int kBodyTypes[2] = {70, 201};
constexpr int kKeepsSlotIdType = 165;
constexpr int kMaxLogName = 769;

bool is_body_type(int nx_type) { return nx_type == kBodyTypes[0] || nx_type == kBodyTypes[1]; }

bool is_curve(int gco_type) {
  return gco_type == GCO_CONIC || gco_type == GCO_STRING || gco_type == GCO_PCURVE;
}

// Millimetres of the NX widths 5-13; 0 for others.
double width_mm(int width) {
  static const double mm[9] = {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0};
  // Width 5 reads the first entry, 0.13, and width 13 the last, 2.0.
  return width >= 5 && width <= 13 ? mm[width - 5] : 0.0;
}

// The line type and width of a curve; false when its font hides it.
bool curve_display(gco_block* block, int gco_id, int font, int width) {
  bool shown = true;
  // Fonts above 8 are stored as line type 1. A font below 1 gets no line type attribute and makes
  // the curve hidden.
  if (font >= 1) {
    add_int_attribute_k_u(block, gco_id, UG_LINE_TYPE_CODE, "QV_ATTR_LINE_TYPE",
                          font > 8 ? 1 : font, 'k');
  } else {
    shown = false;
  }
  // Widths 0 to 2 are only logged, as they have no millimetre value; 5 to 13 are stored, and
  // anything else is passed over silently.
  if (width >= 0 && width <= 2) {
    progress_debug("INFO : curve gco id %d has width %d thin/normal/thick\n", gco_id, width);
  } else if (width >= 5 && width <= 13) {
    progress_debug("INFO : curve gco id %d has width UF_OBJ_WIDTH_%d\n", gco_id, width - 4);
    add_double_attribute_k_u(block, gco_id, UG_LINE_WIDTH_MM_CODE, "LINE_WIDTH_MM",
                             width_mm(width), 'k');
  }
  return shown;
}

// The NX name as TAG of the entity, and of the one face of an open solid.
void add_name_tags(tag_t tag, gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || slot->id < 0 || !slot->header) return;
  char name[NXK_TEXT_BUFSIZE];
  int length = 0;
  get_ug_object_name(tag, name, &length);
  if (length < 1) return;
  if (std::getenv("QVL_DEBUG"))
    progress_debug("Adding NX entity name '%s', (length = %d) as tag attr to gco id %d\n", name,
                   length, gco_id);
  if (add_tag_attr(block, gco_id, name) != 0)
    progress_error("Error - Adding name '%s' as tag attr to gco ent %d\n", name, gco_id);
  if (slot->header->type != GCO_OSOLID) return;
  const auto* solid = static_cast<const gco::bsolid*>(slot->record);
  // With more than one face the name could not be assigned to a particular one, so only a
  // single-face open solid passes it on.
  if (!solid || bsolid_face_count(solid) != 1 || !solid->faceid) return;
  const int face = solid->faceid[0];
  std::string face_tag;
  // A result of 0 means that the face already has a tag, which is kept.
  if (face < 0 || get_tag_attr(block, face, face_tag) == 0) return;
  if (std::getenv("QVL_DEBUG"))
    progress_debug("Adding NX opensol entity name '%s', as tag attr to gco face id %d\n", name,
                   face);
  if (add_tag_attr(block, face, name) != 0)
    progress_error("Error - Adding name '%s' as tag attr to gco face ent %d\n", name, face);
}

}  // namespace

int complete_ug_entity(tag_t tag, gco_block* block, int gco_id, int gco_type, const char* word,
                       int extents_mode, int pmi_index, int companion) {
  // An id equal to the count is accepted because the slot may be filled before it is counted. With
  // a count of 10 and a larger capacity, ids 0 to 10 pass and 11 is turned away, with the same
  // result 0 as a completed entity.
  if (!block || !block->slots || gco_id < 0 || gco_id >= block->capacity || gco_id > block->count)
    return 0;
  // The slot just filled is usually the one at the count, which the attribute routines only
  // reach through a view that counts it.
  gco_block work = fixed_block_view(block->slots, std::max(block->count, gco_id + 1),
                                    block->capacity);
  gco_slot* slot = &block->slots[gco_id];
  int type = 0, subtype = 0, layer = 0, shown = 0, colour = 0, font = 0, width = 0;
  ask_ug_object_display_info(tag, &type, &subtype, &layer, &shown, &colour, &font, &width);
  char visible = shown ? 'y' : 'n';
  int rgb = get_ug_colour_rgb(colour);
  progress_debug("INFO : adding colour %d (RGB %d) to gco id %d (NX type %d)\n", colour, rgb,
                 gco_id, type);
  if (type == kFacetModelType && gco_type == GCO_FSOL2 && slot->record) {
    const auto* f = static_cast<const gco::fsol2*>(slot->record);
    // A facet colour outside the RGB range means none was given.
    if (f->nfac > 0 && f->facets && f->facets[0].colour != rgb && f->facets[0].colour >= 0 &&
        f->facets[0].colour <= 0xFFFFFF) {
      // The first facet's colour stands for the whole entity. Only the RGB value changes; the
      // colour name stored later still comes from the NX colour.
      rgb = f->facets[0].colour;
      progress_debug("INFO : changing colour to RGB %d (facet face colour)\n", rgb);
    }
  }
  // curve_display also writes the line attributes, so it runs even for a curve NX already hides.
  // It can turn visibility off but never on.
  if (is_curve(gco_type) && !curve_display(&work, gco_id, font, width)) visible = 'n';

  if (!is_body_type(type)) {
    // The old header is released first, because the pointer to it is overwritten by the new one.
    if (slot->header) free_entity_header(&slot->header);
    slot->header = create_entity_header(600, gco_type, layer, 'm', 'y', visible, 'n');
    int mode = extents_mode;
    double extents[8];
    // Mode 0 writes text extents only when the entity already carries an extents attribute, a
    // positive mode always does, and a negative one never does. The values read here serve only as
    // that test.
    if (mode == 0 && get_dim_extents_attr(slot->attrs, extents) == 0) mode = 1;
    if (mode > 0) put_dim2_text_extents(tag, &work, gco_id);
    if (write_options.pmi_attr && pmi_index >= 0) {
      set_pmi_polyline_attrs(&work, gco_id);
      std::string unicode;
      if (get_pmi_polyline_unicode_attr(&work, gco_id, unicode) == 0)
        progress_debug("INFO : pmi_attr unicode = '%s'\n", unicode.c_str());
    }
    if (rgb >= 0) {
      set_colour_attribute(&work, gco_id, 100, rgb, 'k');
      const std::string name = get_ug_colour_name(colour);
      // Passing 0 for replace keeps a material name the entity already has.
      if (!name.empty()) set_material_name_attr(&work, gco_id, name.c_str(), 0);
    }
    if (type != kKeepsSlotIdType) slot->id = std::abs(static_cast<int>(tag));
    // Counts the new entity when it was filled at the end. With a count of 10, completing id 10
    // has just given slot 10 a header and the count becomes 11; completing id 4 leaves it at 10 as
    // long as slot 10 has no header.
    if (block->count < block->capacity && block->slots[block->count].header) block->count++;
  }
  // This matters for body types, whose header was made earlier and has not yet received the
  // visibility found here.
  if (slot->header) slot->header->visible = visible;
  log_processed_ug_entity(tag, layer, word, gco_id, colour);
  if (nx_read_options.read_name) add_name_tags(tag, &work, gco_id);
  if (nx_read_options.read_attrs) {
    int added = 0;
    add_ug_user_attributes(&work, gco_id, tag, &added);
  }
  // Id 0 cannot be named as a companion, since only positive values count. The link is stored on
  // this entity, while the companion is only marked subordinate.
  if (companion > 0) {
    add_int_attribute_u(&work, gco_id, UG_SEMANTIC_PMI_CODE, "QV_ATTR_SEMANTIC_PMI", companion);
    gco_slot* other = gco_slot_at(block, companion);
    if (other && other->header) other->header->subordinate = 'g';
  }
  return 0;
}

void log_processed_ug_entity(tag_t tag, int layer, const char* word, int gco_id, int colour) {
  const char* w = word ? word : "";
  // Without a tag there is no NX object to ask for a name, so the id column is left blank.
  if (tag == NULL_TAG) {
    progress_read("%s            layer %d colour %d processed - gco id %d\n", w, layer, colour,
                  gco_id);
    return;
  }
  char name[NXK_TEXT_BUFSIZE];
  int length = 0;
  get_ug_object_name(tag, name, &length);
  // The precision limits the printed name to kMaxLogName characters.
  if (length > 0)
    progress_read("%s NX id %d ident %.*s layer %d colour %d processed - gco id %d\n", w,
                  static_cast<int>(tag), kMaxLogName, name, layer, colour, gco_id);
  else
    progress_read("%s NX id %d layer %d colour %d processed - gco id %d\n", w,
                  static_cast<int>(tag), layer, colour, gco_id);
}

// Stores the material name at most once per entity. Returns 1 when an existing name was replaced,
// -1 when one exists and replace is not 1, when changing it failed or when an argument is
// unusable, and otherwise the result of the append.
int set_material_name_attr(gco_block* block, int gco_id, const char* name, int replace) {
  if (!block || gco_id < 0 || !name) return -1;
  const attributes* list = slot_attributes(block, gco_id);
  for (int i = 0; list && i < list->count; ++i) {
    const attribute& a = list->items[i];
    // Both code and name must match, and the first match decides; a list that is null or has no
    // match leads to the append below.
    if (a.code != UG_MATERIAL_NAME_CODE || std::string(a.name) != "MATERIAL_NAME") continue;
    if (replace != 1) return -1;
    return modify_text_attr_values(block, gco_id, i, 1, &name) == 0 ? 1 : -1;
  }
  return add_text_attribute_u(block, gco_id, UG_MATERIAL_NAME_CODE, "MATERIAL_NAME", name);
}

