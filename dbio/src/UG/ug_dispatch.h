#pragma once
// Writing one GCO entity into the open NX part: the filter, the display state and creation
// defaults for it, the writer of its type, and the NX properties of what was made (tag,
// colour, name, blanking, line width and font, attributes), ending with its result line.

#include "dbio/src/UG/ug_csg_features.h"
#include "dbio/src/UG/ug_csys.h"
#include "dbio/src/UG/ug_curves.h"
#include "dbio/src/UG/ug_faces.h"
#include "dbio/src/UG/ug_fsol.h"
#include "dbio/src/UG/ug_groups.h"
#include "dbio/src/UG/ug_later.h"
#include "dbio/src/UG/ug_open_solid.h"
#include "dbio/src/UG/ug_surfaces.h"
#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"
#include "platform/nxopen/uf_types.h"

// The writers process_entity calls, by GCO type (the conic by kind; the datum axis of an
// "Axis" string; a ditto as a component or a drafting pattern). Start as the build's own;
// tests put their writers in and reset_ug_writers() puts the build's back.
struct ug_writer_table {
  ug_entity_writer point = wr_point_ug;
  ug_entity_writer arc = wr_arc_ug;
  ug_entity_writer ellipse = wr_ellipse_ug;
  ug_entity_writer hyperbola = wr_hyperbola_ug;
  ug_entity_writer parabola = wr_parabola_ug;
  ug_entity_writer string = wr_string_ug;
  ug_entity_writer pcurve = wr_pcurve_ug;
  ug_entity_writer psurface = wr_psurface_ug;
  ug_entity_writer tcylinder = wr_tcylinder_ug;
  ug_entity_writer srevolution = wr_srevolution_ug;
  ug_entity_writer text = wr_text_ug;
  ug_entity_writer drawing = create_drawing_ug;
  ug_entity_writer view = define_drawing_view_ug;
  ug_entity_writer espace = wr_espace_ug;
  ug_entity_writer plane = wr_plane_ug;
  ug_entity_writer trimmed_face = wr_trimmed_face_ug;
  ug_entity_writer solid;  // wr_solid_ug through kestrow
  ug_entity_writer open_solid = wr_open_solid_ug;
  ug_entity_writer fsol = wr_fsol_ug;
  ug_entity_writer fsol2 = wr_fsol2_ug;
  ug_entity_writer csg_features = wr_csg_features_ug;
  ug_entity_writer ditto_component = write_ditto_component_ug;
  ug_entity_writer drawing_pattern = write_drawing_pattern;
  ug_entity_writer dimension = wr_dimension_ug;
  ug_entity_writer xhatch = wr_xhatch_ug;
  ug_entity_writer group = wr_group_ug;
  ug_writer_table();
};
extern ug_writer_table ug_writers;
void reset_ug_writers();

// 1 (or the product of the mask flags, non-zero) when the entity passes the mask file: the
// flag of its mask class times the flag of its layer; 1 without a mask file. A layer the
// layer mask does not hold passes nothing. 0 for a slot without a header.
int entity_in_mask(const gco_slot* slot);

// Writes entity gco_id (below count) into the open part. Skips (0) an empty slot, one of
// usage 'g' and one the mask rejects. Returns 0 when written or skipped, else the writer's
// status (a composite curve: the sum of its members'); an entity met again inside itself
// (a composite curve or group that holds itself) is refused with -1. On success the slot's
// second id holds the NX tag and ug_write_state.pass_written_count grows by one.
int process_entity(const char* output_name, gco_block* block, int count, int gco_id,
                   double scale, const gco_transform* transform);

// Makes `layer` the NX work layer; a layer outside 1-256 becomes base_layer (when within
// 1-256), else with cycle_layer the layer modulo 256, else 256. A refusal is reported and
// sets the write status.
void set_work_layer_ug(int layer);

// Trims leading and trailing blanks, makes every character other than a letter, digit,
// blank or one of "-_.#/" and every remaining blank '_', and cuts to 30 characters.
void clean_name_ug(char* name);
// Names the object "ENT<tag>".
void set_ent_name_ug(tag_t tag);
