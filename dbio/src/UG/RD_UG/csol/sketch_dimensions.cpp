/*
 * Turns one NX sketch dimension or geometric constraint into a gco record, together with the
 * geometry it refers to. Both readers ask NX for the raw data, build the record and send the
 * attached objects through get_sketch_assoc_gco_id, which finds an object's slot or reads it into
 * the block. That can advance block->count, so the finished record is stored last, in the slot at
 * the count as it then stands. The count is not advanced for the record itself and its header and
 * id are not set here, so the caller has to complete the slot before adding anything else.
 */
#include "dbio/src/UG/RD_UG/csol/sketch_dimensions.h"

#include "dbio/src/UG/RD_UG/csol/feature_refs.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/RD_UG/csol/sketch_dim_text.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_readers.h"
#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/features/ug_sketches.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/constraint.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_sketch.h"

namespace {

// Room kept free before a kernel read of an edge or face, which may add several slots.
constexpr int kernel_read_room = 64;
// Named for the debug log. There is no reader for this type below, so a pattern gets an id only if
// it is among the known geometry already.
constexpr int nx_pattern_type = 10;

const char* nx_constraint_type_name(int type) {
  // An entry's place is its NX number, so the reserved names must stay to keep the later ones in
  // step: the perimeter dimension is 36.
  static const char* const names[] = {
      "UF_SKET_no_con", "UF_SKET_fixed", "UF_SKET_horizontal", "UF_SKET_vertical",
      "UF_SKET_parallel", "UF_SKET_perpendicular", "UF_SKET_collinear",
      "UF_SKET_equal_length", "UF_SKET_equal_radius", "UF_SKET_constant_length",
      "UF_SKET_constant_angle", "UF_SKET_coincident", "UF_SKET_concentric", "UF_SKET_mirror",
      "UF_SKET_point_on_curve", "UF_SKET_midpoint", "UF_SKET_tangent", "UF_SKET_radius_dim",
      "UF_SKET_diameter_dim", "UF_SKET_horizontal_dim", "UF_SKET_vertical_dim",
      "UF_SKET_parallel_dim", "UF_SKET_perpendicular_dim", "UF_SKET_angular_dim",
      "UF_SKET_reserved_con_1", "UF_SKET_reserved_con_2", "UF_SKET_reserved_con_3",
      "UF_SKET_reserved_con_4", "UF_SKET_reserved_con_5", "UF_SKET_reserved_con_6",
      "UF_SKET_point_on_string", "UF_SKET_slope", "UF_SKET_uniform_scaled",
      "UF_SKET_non_uniform_scaled", "UF_SKET_reserved_con_7", "UF_SKET_reserved_con_8",
      "UF_SKET_perimeter_dim"};
  return type >= 0 && type < static_cast<int>(sizeof names / sizeof *names) ? names[type]
                                                                            : "Unknown";
}

const char* assoc_type_name(int type) {
  static const char* const names[] = {"UF_SKET_assoc_type_none", "UF_SKET_end_point",
                                      "UF_SKET_arc_center",      "UF_SKET_tangency",
                                      "UF_SKET_curve_point",     "UF_SKET_anchor_point"};
  return type >= 0 && type < 6 ? names[type] : "Unknown";
}

const char* vertex_type_name(int type) {
  static const char* const names[] = {"UF_SKET_no_vertex",     "UF_SKET_start_vertex",
                                      "UF_SKET_end_vertex",    "UF_SKET_center_vertex",
                                      "UF_SKET_spline_defining_point", "UF_SKET_anchor_vertex"};
  return type >= 0 && type < 6 ? names[type] : "Unknown";
}

const char* help_name(int help) {
  static const char* const names[] = {"UF_SKET_no_help_data", "UF_SKET_use_help_pt",
                                      "UF_SKET_use_help_param"};
  return help >= 0 && help < 3 ? names[help] : "Unknown";
}

void log_dim_object(int k, const nx_sket_dim_object& o) {
  progress_debug("<FEAT> - SKETCH DIMENSION : object%d tag  %d : assoc_type %d (%s) ", k,
                 static_cast<int>(o.object), o.assoc_type, assoc_type_name(o.assoc_type));
  // The modifier names one of two ends for an end point; for other association types just the
  // number is logged.
  if (o.assoc_type == UF_SKET_end_point)
    progress_blank(" : assoc_mod_value %d (%s) \n", o.assoc_modifier,
                   o.assoc_modifier == 0   ? "UF_SKET_first_end_point"
                   : o.assoc_modifier == 1 ? "UF_SKET_last_end_point"
                                           : "Unknown");
  else
    progress_blank(" : assoc_mod_value %d \n", o.assoc_modifier);
}

// dim_type and sub_type of an NX dimension type; false for an unsupported one.
bool dimension_kind(int nx_type, int* dim_type, int* sub_type) {
  // The linear kinds share dim_type 0 and the circular ones 1, told apart by sub_type; -1 is given
  // to the angular and perimeter kinds.
  switch (nx_type) {
    case UF_SKET_radius_dim: *dim_type = 1, *sub_type = 2; return true;
    case UF_SKET_diameter_dim: *dim_type = 1, *sub_type = 3; return true;
    case UF_SKET_horizontal_dim: *dim_type = 0, *sub_type = 0; return true;
    case UF_SKET_vertical_dim: *dim_type = 0, *sub_type = 1; return true;
    case UF_SKET_parallel_dim: *dim_type = 0, *sub_type = 4; return true;
    case UF_SKET_perpendicular_dim: *dim_type = 0, *sub_type = 5; return true;
    case UF_SKET_angular_dim: *dim_type = 2, *sub_type = -1; return true;
    case UF_SKET_perimeter_dim: *dim_type = 3, *sub_type = -1; return true;
    // The outputs are not touched, so the caller's record keeps the values it was created with.
    default: return false;
  }
}

int initial_datum_type(int dim_type) {
  // A starting value: fill_datum replaces it for the end point of a circle, for a tangency and for
  // an association it cannot process.
  switch (dim_type) {
    case 0: return 2;  // linear: point
    case 1: return 5;  // radius / diameter: arc
    case 2: return 3;  // angular: line
    case 3: return 2;  // arc length: point
    case 4: return 5;  // folded: arc
    default: return 0;
  }
}

int gco_constraint_type(int nx_type) {
  // Types 0 to 16 keep their number. 30 to 33 close up behind them, so 30 (point on string)
  // becomes 17 and 33 becomes 20. The dimension types in between, and the rest, give 0.
  if (nx_type >= 0 && nx_type <= 16) return nx_type;
  if (nx_type >= 30 && nx_type <= 33) return nx_type - 13;
  return 0;
}

bool ensure_room(gco_block* block, int room) {
  if (block->capacity - block->count >= room) return true;
  // Success is judged by the capacity afterwards. One free slot is enough to go on, even when less
  // than the wanted room was gained.
  grow_gco_block(block, block->count + room);
  return block->capacity - block->count >= 1;
}

// Frees what a failed reader left in the slot at the count.
void clear_slot_at_count(gco_block* block) {
  // The slot at the count is not part of the block yet, but the next reader will write there, so
  // it must be empty again.
  if (block->count >= block->capacity) return;
  gco_slot& s = block->slots[block->count];
  if (s.record || s.header || s.attrs || s.rels) delete_gco_entity(block->slots, block->count);
  s = gco_slot{};
}

// The datum of one attached object. False (and *status) when its NX type cannot be asked.
bool fill_datum(gco_block* block, tag_t sketch, const nx_sket_dim_object& o, int dim_type,
                const std::vector<tag_t>& geom_tags, const std::vector<int>& geom_ids,
                gco::dim_datum* datum, int* status) {
  datum->picture = 0;
  // Stays 0 for a null object, so the circle case below cannot apply to it.
  int nx_type = 0;
  if (o.object == NULL_TAG) {
    datum->he_id = 0;
    datum->type = 0;
  } else {
    // May read the object into the block and advance its count. A result of -1 is kept in the
    // datum and does not stop the dimension.
    datum->he_id = get_sketch_assoc_gco_id(block, sketch, o.object, geom_tags, geom_ids);
    int subtype = 0;
    // A failure here does stop it: false goes back with the NX status, and the caller frees the
    // dimension.
    if ((*status = UF_OBJ_ask_type_and_subtype(o.object, &nx_type, &subtype)) != 0) {
      report_uf_error("Failure to ask object type", *status);
      return false;
    }
    datum->type = initial_datum_type(dim_type);
  }
  switch (o.assoc_type) {
    case UF_SKET_end_point:
      // For a circle the end modifier is not used: the datum becomes an arc datum with dim_point
      // -1, the value an arc centre also gets.
      if (nx_type == UF_circle_type) {
        datum->type = 5;
        datum->dim_point = -1;
      } else if (o.assoc_modifier == 0 || o.assoc_modifier == 1) {
        // NX counts the ends from 0, dim_point from 1: the first end becomes 1 and the last end 2.
        datum->dim_point = o.assoc_modifier + 1;
      } else {
        progress_warn("WARNING : Associativity modifier %d - cannot process \n",
                      o.assoc_modifier);
        progress_info("INFO : - Setting to End 1\n");
        datum->dim_point = 1;
      }
      break;
    case UF_SKET_arc_center: datum->dim_point = -1; break;
    case UF_SKET_tangency:
      // Replaces the type chosen from the dimension; the modifier is stored as NX gives it,
      // without the 1 added for end points.
      datum->type = 1;
      datum->dim_point = o.assoc_modifier;
      break;
    default:
      progress_warn("WARNING : Associativity type %d - cannot process \n", o.assoc_type);
      // The datum is emptied but the function still succeeds, so the dimension is kept.
      datum->type = 0;
      datum->dim_point = 0;
      break;
  }
  return true;
}

void store_record(gco_block* block, void* record) {
  // Sets the record alone. The caller must have made sure of a free slot at the count.
  block->slots[block->count].record = record;
}

}  // namespace

int get_sketch_assoc_gco_id(gco_block* block, tag_t, tag_t object,
                            const std::vector<tag_t>& geom_tags, const std::vector<int>& geom_ids) {
  int type = 0, subtype = 0;
  const int st = UF_OBJ_ask_type_and_subtype(object, &type, &subtype);
  if (st != 0) {
    report_uf_error("Failure to ask object type", st);
    return -1;
  }
  const int gco_type = sketch_object_gco_type(type, subtype);
  // The sketch's own geometry comes first: the two lists run in parallel, and the shorter one
  // bounds the search.
  for (size_t i = 0; i < geom_tags.size() && i < geom_ids.size(); ++i)
    if (geom_tags[i] == object) return geom_ids[i];
  const int tag_id = static_cast<int>(object);
  for (int g = 0; g < block->count; ++g) {
    const gco_slot& s = block->slots[g];
    // The type must match as well as the id, because faces keep their kernel id, which could equal
    // another object's tag.
    if (s.id == tag_id && s.header && s.header->type == gco_type) return g;
  }

  // Points and curves share one reader signature, filling a single slot; edges and faces go
  // through the kernel readers below.
  int (*reader)(tag_t, gco_slot*) = nullptr;
  const char* word = "";
  switch (type) {
    case UF_point_type: reader = RD_point_UG, word = "point"; break;
    case UF_line_type: reader = RD_line_UG, word = "line"; break;
    case UF_circle_type: reader = RD_arc_UG, word = "circle"; break;
    case UF_conic_type: reader = RD_conic_UG, word = "conic"; break;
    case UF_spline_type: reader = RD_spline_UG, word = "b-curve"; break;
    default: break;
  }
  // Slots from here on are new. A lower id from a kernel reader means the entity was in the block
  // before.
  const int first_new = block->count;
  int gco_id = -1;
  if (reader) {
    if (!ensure_room(block, 1)) return -1;
    // The reader writes into the slot at the count, and the count moves on only after success, so
    // a failed read leaves no entity behind.
    if (reader(object, &block->slots[block->count]) != 0) {
      clear_slot_at_count(block);
      return -1;
    }
    gco_id = block->count++;
  } else if (type == UF_solid_type && (subtype == 3 || subtype == 2)) {
    // The kernel readers are given the capacity and may fill several slots, so the room is made
    // before the call.
    if (!ensure_room(block, kernel_read_room)) return -1;
    // The face reader takes the address of a tag, so it gets a local copy.
    tag_t face = object;
    const int r = subtype == 3 ? read_feature_edge(object, block->slots, &block->count,
                                                   block->capacity, &gco_id)
                               : read_feature_face(&face, block->slots, &block->count,
                                                   block->capacity, &gco_id, block->count);
    if (r != 0 || gco_id < 0) return -1;
    word = subtype == 3 ? "edge" : "face";
  } else if (type == UF_solid_type) {
    progress_warn("WARNING : Associative object is a body - cannot process \n");
    return -1;
  } else {
    progress_warn("WARNING : Associative object is of type %d - cannot process \n", type);
    return -1;
  }
  // A face found again keeps the entity it has.
  if (gco_id < first_new) return gco_id;
  // Looked up after the read, since growing the block can move its slots.
  gco_slot& s = block->slots[gco_id];
  // The header made by the reader is freed before it is replaced, so new sketch geometry has the
  // same header settings whichever reader made it.
  free_entity_header(&s.header);
  s.header = create_entity_header(600, gco_type, 0, 'm', 'y', 'y', 'g');
  free_relations(&s.rels);
  // A face keeps its kernel id: that is how later face reads find it again.
  if (gco_type != GCO_FACE) s.id = tag_id;
  int ntype = 0, nsub = 0, layer = 0, shown = 0, colour = 0, font = 0, width = 0;
  // Asked for the log line; the layer found here does not go into the header, which was made with
  // layer 0.
  ask_ug_object_display_info(object, &ntype, &nsub, &layer, &shown, &colour, &font, &width);
  log_processed_ug_entity(object, layer, word, gco_id, colour);
  return gco_id;
}

int RD_sketch_dimension_UG(tag_t sketch, tag_t dimension, const std::vector<tag_t>& geom_tags,
                           const std::vector<int>& geom_ids, gco_block* block, tag_t* expression) {
  int nx_type = 0;
  // Zeroed, so an object that NX does not fill in stays a null tag, which fill_datum accepts.
  nx_sket_dim_object objects[2] = {};
  double origin[3] = {0, 0, 0};
  tag_t expr = NULL_TAG;
  int st = UF_SKET_read_dimension(sketch, dimension, &nx_type, objects, origin, &expr);
  if (st != 0) {
    report_uf_error("Failure to read sketch dimension", st);
    return st;
  }
  *expression = expr;
  char* text = nullptr;
  // The caller's *expression is already set at this point and stays set if a later step fails.
  if ((st = UF_MODL_ask_exp_tag_string(expr, &text)) != 0) {
    report_uf_error("Failure to read expression", st);
    UF_free(text);
    return st;
  }
  progress_debug("<FEAT> - SKETCH DIMENSION : tag %d : type %d (%s) : dim expression %d (%s) \n",
                 static_cast<int>(dimension), nx_type, nx_constraint_type_name(nx_type),
                 static_cast<int>(expr), text ? text : "");
  // A radius or diameter has one attached object; the other types are read with two, and this also
  // sets the number of datums.
  const bool one_object = nx_type == UF_SKET_radius_dim || nx_type == UF_SKET_diameter_dim;
  log_dim_object(1, objects[0]);
  if (!one_object) log_dim_object(2, objects[1]);

  gco::dimension2* d = create_dimension2(1);
  if (!d) {
    UF_free(text);
    return -1;
  }
  // An unsupported type is reported through read_status, and the dimension is still built and
  // stored.
  if (!dimension_kind(nx_type, &d->dim_type, &d->sub_type)) {
    progress_error("ERROR : Unsupported Sketch Dimension Type %d\n", nx_type);
    run_status.read_status = 1;
  }
  d->picture_number = 0;
  d->nvals = 1;
  d->value_factor = 1.0;
  // The value comes from evaluating the expression's text, so text can be freed only after this
  // line.
  d->value = new double[1]{evaluate_parameter_expression(text ? text : "")};
  UF_free(text);
  // One entry in each tolerance array, to go with nvals = 1.
  d->lower_tol_value = new double[1]{0.0};
  d->upper_tol_value = new double[1]{0.0};
  d->dual_lower_tol_value = new double[1]{0.0};
  d->dual_upper_tol_value = new double[1]{0.0};
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  if (!t) {
    free_dimension2(&d);
    return -1;
  }
  t->text_type = 1;
  // Set before set_sketch_dim_text runs, which needs d->text[0] to exist and keeps the type and
  // origin if it has to replace the block.
  for (int i = 0; i < 3; ++i) t->origin[i] = origin[i];
  d->ntext = 1;
  d->text = new gco::Gco_char_block2*[1]{t};
  set_sketch_dim_text(d, dimension);
  d->ngraphics = 0;
  d->nsymbols = 0;
  d->associative = 'y';
  d->ndatum = one_object ? 1 : 2;
  // The empty brackets null the pointers, so a failure on the first datum leaves the second one
  // null when the dimension is freed.
  d->datum = new gco::dim_datum*[d->ndatum]();
  for (int k = 0; k < d->ndatum; ++k) {
    // Owned by the dimension before it is filled, so free_dimension2 can release it after a
    // failure.
    d->datum[k] = new gco::dim_datum();
    if (!fill_datum(block, sketch, objects[k], d->dim_type, geom_tags, geom_ids, d->datum[k],
                    &st)) {
      free_dimension2(&d);
      return st;
    }
  }
  // Not checked earlier, because filling the datums may have used up the free slots.
  if (!ensure_room(block, 1)) {
    free_dimension2(&d);
    return -1;
  }
  store_record(block, d);
  if (progress_log.debug) dump_gco_dimension2(d);
  return 0;
}

int RD_sketch_constraint_UG(tag_t sketch, tag_t constraint, const std::vector<tag_t>& geom_tags,
                            const std::vector<int>& geom_ids, gco_block* block) {
  int nx_type = 0, n = 0;
  nx_sket_con_geom* geoms = nullptr;
  // The geometry array belongs to NX and has to go back through UF_free on each way out, errors
  // included.
  int st = UF_SKET_read_geometric_constraint(constraint, &nx_type, &n, &geoms);
  if (st != 0) {
    report_uf_error("Failure to read geometric constraint", st);
    UF_free(geoms);
    return st;
  }
  // A negative count, or a count without an array, is treated as no geometry; the constraint is
  // then stored empty.
  if (n < 0 || (n > 0 && !geoms)) n = 0;
  progress_debug("<FEAT> SKETCH CONSTRAINT : tag %d : type %d (%s) : no.of geometries %d\n",
                 static_cast<int>(constraint), nx_type, nx_constraint_type_name(nx_type), n);
  gco::constraint* c = create_gco_constraint(0);
  if (!c) {
    UF_free(geoms);
    return -1;
  }
  c->type = gco_constraint_type(nx_type);
  c->no_of_geoms = n;
  // Nulled pointers again, so that free_constraint can be called on a half-filled array.
  c->con_geoms = n > 0 ? new gco::Constraint_geometry*[n]() : nullptr;
  const int con = static_cast<int>(constraint);
  for (int i = 0; i < n; ++i) {
    const nx_sket_con_geom& g = geoms[i];
    progress_debug("<FEAT> SKETCH CONSTRAINT GEOM : tag %d : vertex type %d (%s) : vertex "
                   "index %d : use_help %d (%s) : help_point : %g %g %g : help_parm %g\n",
                   static_cast<int>(g.geom), g.vertex_type, vertex_type_name(g.vertex_type),
                   g.vertex_index, g.use_help, help_name(g.use_help), g.help_point[0],
                   g.help_point[1], g.help_point[2], g.help_param);
    int type = 0, subtype = 0;
    // An object whose type NX cannot give ends the whole constraint, while one that has a type but
    // no slot is just logged further down.
    if ((st = UF_OBJ_ask_type_and_subtype(g.geom, &type, &subtype)) != 0) {
      report_uf_error("Failure to ask object type", st);
      free_constraint(&c);
      UF_free(geoms);
      return st;
    }
    const char* name = "Unknown";
    switch (type) {
      case UF_point_type: name = "UF_point_type"; break;
      case UF_line_type: name = "UF_line_type"; break;
      case UF_circle_type: name = "UF_circle_type"; break;
      case UF_conic_type: name = "UF_conic_type"; break;
      case UF_spline_type: name = "UF_spline_type"; break;
      case nx_pattern_type: name = "UF_pattern_type"; break;
      case UF_solid_type:
        name = subtype == 3   ? "UF_solid_type - Edge"
               : subtype == 2 ? "UF_solid_type - Face"
                              : "UF_solid_type - Body";
        break;
      default:
        // Only a warning: the geometry still gets its entry, and the lookup below decides whether
        // it has an id.
        progress_warn("WARNING : Associative object is of type %d - cannot process \n", type);
        break;
    }
    progress_debug("<FEAT> SKETCH CONSTRAINT GEOMETRY : tag %d : type %d : sub_type %d (%s)\n",
                   static_cast<int>(g.geom), type, subtype, name);
    gco::Constraint_geometry* out = create_constraint_geometry(0);
    if (!out) {
      free_constraint(&c);
      UF_free(geoms);
      return -1;
    }
    // Stored at once, so from here on the constraint owns it and frees it on an error.
    c->con_geoms[i] = out;
    const int id = get_sketch_assoc_gco_id(block, sketch, g.geom, geom_tags, geom_ids);
    // Without a slot, geom_id keeps the value it was created with and the remaining geometries are
    // still read.
    if (id == -1)
      progress_error("ERROR : no geometry found for constraint %d\n", con);
    else
      out->geom_id = id;
    if (g.vertex_type >= 0 && g.vertex_type <= 5) {
      out->vertex_type = g.vertex_type;
      // The index is copied for a spline's defining point alone; for the other vertex types it
      // keeps its initial value.
      if (g.vertex_type == UF_SKET_spline_defining_point) out->vertex_index = g.vertex_index;
    } else {
      progress_error("ERROR : Vertex type invalid for constraint %d\n", con);
    }
    // Help data is either a point or a curve parameter, and use_help tells which field was filled:
    // 1 for help_point, 2 for help_parm.
    switch (g.use_help) {
      case UF_SKET_no_help_data: break;
      case UF_SKET_use_help_pt:
        out->use_help = 1;
        for (int k = 0; k < 3; ++k) out->help_point[k] = g.help_point[k];
        break;
      case UF_SKET_use_help_param:
        out->use_help = 2;
        out->help_parm = g.help_param;
        break;
      default: progress_error("ERROR : Use help invalid for constraint %d\n", con); break;
    }
  }
  // The last use of the NX array was in the loop, so the failure exit below need not free it.
  UF_free(geoms);
  // As for a dimension, the slot is secured after the geometry reads, which may have moved the
  // count.
  if (!ensure_room(block, 1)) {
    free_constraint(&c);
    return -1;
  }
  store_record(block, c);
  if (progress_log.debug) dump_gco_constraint(c);
  return 0;
}
