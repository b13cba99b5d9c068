#pragma once
// Bodies that came back from the kernel into the NX part no longer know their GCO faces and
// edges. These routines tie them back (by the integer kernel attribute "QVL/HE_ID" that the
// body builder puts on faces and edges, else by the nearest point), copy the GCO attributes
// across, check the NX faces against the GCO faces' check points, and find a solid's shared
// face colour. Every search runs over the solid's id range [low, high] only.

#include <string>
#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// [out] attdef: the kernel attribute definition called `name`. 0 when it exists ("NOTE."
// line), -1 otherwise (warning line; an error line too when the kernel failed).
int find_ps_attribute_def(const char* name, int* attdef);

// [out] scheme, colour: the COLOUR attribute every face of the B-rep or open solid shares
// (same colour value, in shell and face order); both -1 when a face has none or differs,
// and for a slot that holds no solid.
void get_solid_face_colour(gco_block* block, int solid_id, int* scheme, int* colour);

// Edges, then faces of NX body `body`: each takes its GCO entity by the attribute `attdef`
// (0: none, geometry only) or by the nearest point, records its NX tag in that slot's
// tg_id (or, when taken, in a face's FACE_SPLIT_LIST) and is named from a '#' TAG. Invalid
// GCO edges and faces met are turned into points (id -1). 0; -1 when the body's edges or
// faces cannot be listed; the NX status when a Parasolid tag cannot be had.
int track_body_topology_ug(tag_t body, int attdef, int solid_id, gco_block* block, int low,
                           int high);

// The attributes of every GCO edge and face of the range whose tg_id is an NX edge or face
// of the body, onto that NX object. 0, or -1 when the body's edges or faces cannot be listed.
int copy_topology_attrs_ug(tag_t body, int solid_id, gco_block* block, int low, int high);

// The surface check of one body: every NX face against the FACET_POINT check points of its
// GCO face, then the result table. 0, or -1 when the faces cannot be listed or memory runs
// out. `count`: the slots in use.
int check_body_surfaces_ug(tag_t body, gco_block* block, int solid_id, int count);

// [out] face_id: the GCO face of the range whose tg_id is `face` or whose FACE_SPLIT_LIST
// holds it (-1 when none); tags: the NX faces of that GCO face, its FACE_SPLIT_LIST
// followed by its own tg_id. 1 when found, else 0 (tags empty).
int find_gco_face_of_ug_face(gco_block* block, int low, int high, tag_t face, int* face_id,
                             std::vector<tag_t>* tags);

// Surface-check failures of one body: an NX face and its row text each.
struct surface_check_errors {
  std::vector<tag_t> faces;
  std::vector<std::string> texts;
};

// Checks the FACET_POINTs of GCO face face_id against the NX faces `tags` (the first check
// of the run settles the tolerance and prints the options box). [out] failed: points
// beyond the tolerance, -1 when a kernel call failed; errors gains a row per failed point
// (one per face and text). Returns the number of points within the tolerance.
int check_face_points_ug(gco_block* block, int face_id, const std::vector<tag_t>& tags,
                         tag_t default_face, int* failed, surface_check_errors* errors);

// Forgets the run's surface-check tolerance (tests, start of a run).
void reset_surface_check_state();
