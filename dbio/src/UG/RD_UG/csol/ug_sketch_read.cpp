/*
 * Collects the contents of one NX sketch as GCO ids, adding entities at the block's count.
 * Geometry goes through read_sketch_geom_ug, which first looks for an entity already held, while
 * dimensions and constraints share read_sketch_objects and are made anew. In both, slot_at_count
 * finds room, a reader fills the slot, and then finish_entity counts it or clear_pending empties
 * it. Geometry has to be read before dimensions and constraints, whose readers take its tags and
 * ids, and expression ids are looked up from the tags the dimension reader gives.
 */
#include "dbio/src/UG/RD_UG/csol/ug_sketch_read.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "dbio/src/UG/RD_UG/csol/sketch_dimensions.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_readers.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_records_pending.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/features/ug_sketches.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/psol.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

// Used only for the trace line of a geometry object; a type of 0 prints as UNKNOWN.
const char* gco_type_name(int type) {
  switch (type) {
    case GCO_POINT: return "POINT";
    case GCO_CONIC: return "CONIC";
    case GCO_STRING: return "STRING";
    case GCO_PCURVE: return "PCURVE";
    case GCO_EDGE: return "EDGE";
    case GCO_FACE: return "FACE";
    case GCO_BSOLID: return "BREPSOL";
    default: return "UNKNOWN";
  }
}

// Makes room for one more entity and returns the slot at the count without counting it. Null means
// the block could not grow, and a caller must then write nothing.
gco_slot* slot_at_count(gco_block* block) {
  if (block->count >= block->capacity && grow_gco_block(block, block->count + 1) != 0)
    return nullptr;
  // Tested again after growing, so a successful status alone is not taken as proof of room.
  if (block->count >= block->capacity) return nullptr;
  return &block->slots[block->count];
}

// Frees whatever a failed reader left in the slot at the count; the slot stays free.
void clear_pending(gco_block* block) {
  // After a failed growth the count can equal the capacity, and then there is no slot to clear.
  if (block->count >= block->capacity) return;
  gco_slot& s = block->slots[block->count];
  if (s.record || s.header || s.attrs || s.rels) delete_gco_entity(block->slots, block->count);
  s = gco_slot{};
}

// Header (mode 600, 'g'), colour and slot id of the entity just made at the count, which then
// advances. Returns its GCO id.
int finish_entity(gco_block* block, int type, int layer, int colour, int id, int second_id,
                  bool colour_always) {
  const int gco_id = block->count;
  // The reader must already have written the record here; this step only completes the slot around
  // it.
  gco_slot& s = block->slots[gco_id];
  s.header = create_entity_header(600, type, layer, 'm', 'y', 'y', 'g');
  s.rels = nullptr;
  s.id = id;
  s.second_id = second_id;
  // Counted before the colour is added, so the attribute goes to an entity that is already part of
  // the block.
  block->count++;
  // Geometry passes colour_always and has even colour 0 looked up. Dimensions and constraints do
  // not, so for them colour 0 means no attribute. A negative rgb adds none in either case.
  if (colour_always || colour != 0) {
    const int rgb = get_ug_colour_rgb(colour);
    if (rgb >= 0) add_colour_attr(block, gco_id, 100, rgb);
  }
  return gco_id;
}

}  // namespace

// Walks the sketch's feature list and looks up each tag among the slots. If a query fails part
// way, the ids found so far stay in the list and the failed status is returned.
int get_sketch_feature_prims(gco_block* block, int slot_count, tag_t sketch,
                             std::vector<int>* ids) {
  ids->clear();
  nx_list_p list = nullptr;
  int st = UF_SKET_ask_sketch_features(sketch, &list);
  if (st != 0) {
    report_uf_error("Failure to ask sketch features", st);
    return st;
  }
  int count = 0;
  st = UF_MODL_ask_list_count(list, &count);
  if (st != 0) {
    report_uf_error("Failure to ask sketch feature count", st);
  } else {
    ids->reserve(static_cast<size_t>(count));
  }
  // Failures inside leave by break, not return, so that the list is still deleted below.
  for (int i = 0; st == 0 && i < count; ++i) {
    tag_t feature = NULL_TAG;
    char* name = nullptr;
    char* type = nullptr;
    if ((st = UF_MODL_ask_list_item(list, i, &feature)) != 0) {
      report_uf_error("Failure to ask sketch feature tag", st);
      break;
    }
    if ((st = UF_MODL_ask_feat_name(feature, &name)) != 0) {
      report_uf_error("Failure to ask sketch feature name", st);
      break;
    }
    if ((st = UF_MODL_ask_feat_type(feature, &type)) != 0) {
      report_uf_error("Failure to ask sketch feature type", st);
      // The name was already handed over by the call before, so it has to be freed on this way out
      // too.
      UF_free(name);
      break;
    }
    progress_debug("<FEAT> SKETCH FEAT : Tag = %d Name = %s Type = %s GCO id ",
                   static_cast<int>(feature), name, type);
    UF_free(name);
    UF_free(type);
    // The caller's bound may lie above the slots in use, so the smaller of the two ends the
    // search.
    const int end = std::min(slot_count, block->count);
    for (int g = 0; g < end; ++g) {
      const gco_slot& s = block->slots[g];
      if (s.id != static_cast<int>(feature) || !s.header || s.header->type != GCO_PSOL ||
          !s.record)
        continue;
      const int kind = static_cast<const gco::psol*>(s.record)->kind;
      // A primitive of another kind does not end the search, because a later slot may carry the
      // same feature tag.
      if (kind != 6 && kind != 8 && kind != 27) continue;
      ids->push_back(g);
      progress_blank("%d", g);
      break;
    }
    progress_blank("\n");
  }
  UF_MODL_delete_list(&list);
  return st;
}

// Searches the block first and reads the object only when nothing fits. An unsupported type is no
// failure: it gives *id -1 with status 0, while a failed read gives -1 with the reader's status.
int read_sketch_geom_ug(gco_block* block, tag_t tag, int* id) {
  *id = -1;
  int type = 0, subtype = 0, layer = 0, shown = 0, colour = 0, font = 0, width = 0;
  ask_ug_object_display_info(tag, &type, &subtype, &layer, &shown, &colour, &font, &width);
  // Types without a GCO type are warned about below, once.
  const bool known = type == UF_point_type || type == UF_line_type || type == UF_circle_type ||
                     type == UF_conic_type || type == UF_spline_type || type == UF_solid_type;
  const int gco_type = known ? sketch_object_gco_type(type, subtype) : 0;
  // New entities are stored under this same absolute value, which is what lets a second call for
  // the tag find the first one's entity.
  const int slot_id = std::abs(static_cast<int>(tag));
  for (int g = 0; known && g < block->count; ++g) {
    const gco_slot& s = block->slots[g];
    // Tag and type must both agree; a slot with the same id but another GCO type is passed over.
    if (s.id == slot_id && s.header && s.header->type == gco_type) {
      *id = g;
      break;
    }
  }
  int status = 0;
  if (*id < 0) {
    int (*reader)(tag_t, gco_slot*) = nullptr;
    const char* word = "";
    int new_type = 0;
    switch (type) {
      case UF_point_type: reader = RD_point_UG, word = "point", new_type = GCO_POINT; break;
      case UF_line_type: reader = RD_line_UG, word = "line", new_type = GCO_STRING; break;
      case UF_circle_type: reader = RD_arc_UG, word = "circle", new_type = GCO_CONIC; break;
      case UF_conic_type: reader = RD_conic_UG, word = "conic", new_type = GCO_CONIC; break;
      case UF_spline_type: reader = RD_spline_UG, word = "b-curve", new_type = GCO_PCURVE; break;
      default: break;
    }
    // Solid types took part in the search above, so one already in the block is reused. Only one
    // that was not found ends here.
    if (type == UF_solid_type) {
      // Faces and edges too: no reader makes them sketch geometry.
      progress_warn("WARNING : Sketch object is solid type (%d, %d) - cannot process \n", type,
                    subtype);
    } else if (!reader) {
      progress_warn("WARNING : Sketch object is of type %d - cannot process \n", type);
    } else if (gco_slot* slot = slot_at_count(block); !slot) {
      status = -1;
    } else if ((status = reader(tag, slot)) != 0) {
      clear_pending(block);  // a failed read takes no slot
    } else {
      *id = finish_entity(block, new_type, layer, colour, slot_id, -1, true);
      log_processed_ug_entity(tag, layer, word, *id, colour);
    }
  }
  progress_debug("<FEAT> SKETCH GEOM : gco id %d tag %d : type %d : sub_type %d (%s)\n", *id,
                 static_cast<int>(tag), type, subtype, gco_type_name(gco_type));
  return status;
}

// Reads the geometry object by object and goes on after a failure, so ids stays parallel to tags.
// If the second of three readers fails with 7, ids holds a valid id, -1 and a valid id, and 7 is
// returned.
int RD_sketch_geoms_UG(gco_block* block, tag_t sketch, std::vector<tag_t>* tags,
                       std::vector<int>* ids) {
  tags->clear();
  ids->clear();
  int n = 0;
  tag_t* geoms = nullptr;
  const int st = UF_SKET_ask_geoms_of_sketch(sketch, &n, &geoms);
  if (st != 0) {
    report_uf_error("Failure to ask sketch geometry", st);
    UF_free(geoms);
    return st;
  }
  // Copied out so that the NX array can be freed before the readers run.
  tags->assign(geoms, geoms + n);
  UF_free(geoms);
  ids->reserve(static_cast<size_t>(n));
  int status = 0;
  for (tag_t t : *tags) {
    int id = -1;
    const int r = read_sketch_geom_ug(block, t, &id);
    if (r != 0) status = r;
    ids->push_back(id);
  }
  return status;
}

namespace {

// The dimension and constraint loops: `read` writes the record at the count.
template <typename Read>
int read_sketch_objects(gco_block* block, const tag_t* objects, int n, int gco_type,
                        const char* word, std::vector<int>* ids, Read read) {
  int status = 0;
  for (int i = 0; i < n; ++i) {
    int type = 0, subtype = 0, layer = 0, shown = 0, colour = 0, font = 0, width = 0;
    ask_ug_object_display_info(objects[i], &type, &subtype, &layer, &shown, &colour, &font,
                               &width);
    // The slot pointer serves only as a test for room; read finds the slot itself through the
    // block's count.
    int r = slot_at_count(block) ? read(i) : -1;
    // A reader that reports success but leaves no record counts as failed, so no empty entity is
    // added.
    if (r == 0 && !block->slots[block->count].record) r = -1;
    if (r != 0) {
      clear_pending(block);
      // The -1 keeps ids in step with objects, and since the count has not moved, the next object
      // uses the cleared slot.
      ids->push_back(-1);
      status = r;
      continue;
    }
    // The id here is the plain tag, not its absolute value as for geometry.
    const int id = finish_entity(block, gco_type, layer, colour, static_cast<int>(objects[i]), 0,
                                 false);
    log_processed_ug_entity(objects[i], layer, word, id, colour);
    ids->push_back(id);
  }
  return status;
}

}  // namespace

// Returns dim_ids and expr_tags parallel to each other, so that a dimension and its expression
// share an index. geom_tags and geom_ids must come from the same geometry read, as they are handed
// on as a pair.
int RD_sketch_dimensions_UG(gco_block* block, tag_t sketch, const std::vector<tag_t>& geom_tags,
                            const std::vector<int>& geom_ids, std::vector<int>* dim_ids,
                            std::vector<tag_t>* expr_tags) {
  dim_ids->clear();
  expr_tags->clear();
  int n = 0;
  tag_t* dims = nullptr;
  const int st = UF_SKET_ask_dimensions_of_sketch(sketch, &n, &dims);
  if (st != 0) {
    report_uf_error("Failure to ask sketch dimensions", st);
    UF_free(dims);
    return st;
  }
  dim_ids->reserve(static_cast<size_t>(n));
  // Sized before the loop because the reader writes through the address of element i. An
  // expression it does not set stays NULL_TAG.
  expr_tags->assign(static_cast<size_t>(n), NULL_TAG);
  const int r = read_sketch_objects(block, dims, n, GCO_DIMENSION2, "sketch dimension", dim_ids,
                                    [&](int i) {
                                      return RD_sketch_dimension_UG(sketch, dims[i], geom_tags,
                                                                    geom_ids, block,
                                                                    &(*expr_tags)[i]);
                                    });
  // Freed only after the loop, since the lambda reads the array on each pass.
  UF_free(dims);
  return r;
}

// Gives one entry per tag, in the same order, so the result can be paired by index with the
// dimensions. An expression not yet in the block is not read here but stays -1.
int get_sketch_expression_ids(gco_block* block, int slot_count,
                              const std::vector<tag_t>& expr_tags, std::vector<int>* ids) {
  ids->assign(expr_tags.size(), -1);
  const int end = std::min(slot_count, block->count);
  for (size_t i = 0; i < expr_tags.size(); ++i) {
    for (int g = 0; g < end; ++g) {
      const gco_slot& s = block->slots[g];
      if (s.id == static_cast<int>(expr_tags[i]) && s.header &&
          s.header->type == GCO_EXPRESSION) {
        (*ids)[i] = g;
        break;
      }
    }
    progress_debug("<FEAT> SKETCH expression tag = %d GCO id = %d\n",
                   static_cast<int>(expr_tags[i]), (*ids)[i]);
  }
  return 0;
}

// Works like the dimension reader, but with no expressions to return. The constraints refer to
// geometry through geom_tags and geom_ids, so that read has to come first.
int RD_sketch_constraints_UG(gco_block* block, tag_t sketch, const std::vector<tag_t>& geom_tags,
                             const std::vector<int>& geom_ids, std::vector<int>* con_ids) {
  con_ids->clear();
  int n = 0;
  tag_t* cons = nullptr;
  const int st = UF_SKET_ask_geo_cons_of_sketch(sketch, &n, &cons);
  if (st != 0) {
    report_uf_error("Failure to ask sketch constraints", st);
    UF_free(cons);
    return st;
  }
  con_ids->reserve(static_cast<size_t>(n));
  const int r = read_sketch_objects(block, cons, n, GCO_CONSTRAINT, "sketch constraint", con_ids,
                                    [&](int i) {
                                      return RD_sketch_constraint_UG(sketch, cons[i], geom_tags,
                                                                     geom_ids, block);
                                    });
  UF_free(cons);
  return r;
}
