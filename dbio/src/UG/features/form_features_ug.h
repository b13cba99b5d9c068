#pragma once
// Form features of a CSG history put on NX bodies: booleans, placement features (boss,
// holes, slots, pockets, pads, grooves), tapers, hollows and face offsets, and the two
// expression helpers the CSG feature writer shares. Every writer reads the psol of
// feature_id (checked: a slot that holds no psol of the writer's kind gives -1), turns each
// value/text pair into the text the feature is made with, finds its faces (feature_refs_ug.h,
// trim_analysis_ug.h) and makes the feature; NX failures are reported (report_uf_error) with
// the writer's text and returned. *feature receives the feature made (0 when refused).
// Millimetre constants are divided by run_options.units_factor.

#include <string>
#include <vector>

#include "gco/block.h"
#include "dbio/src/UG/session/ug_expressions.h"
#include "platform/nxopen/uf_types.h"

// Operation 1 union, 2 intersect, 3 subtract of target with the tools, in order (body or
// feature tags). [out] *out_count and out_bodies: the distinct resulting bodies. A refused
// union (875283) is retried swapped and the tool is then the target; a tool outside the
// target (670030) is warned: a union keeps both bodies, the others delete the tool. The
// status of the last call; -1 for a tag that is no solid body or feature, or another
// operation. The first failing tool ends the loop with the bodies gathered so far.
int boolean_bodies_ug(int operation, tag_t target, int tool_count, const tag_t* tools,
                      int* out_count, std::vector<int>* out_bodies);

// Placement features on one body (or a feature's body). The placement is the planar face
// through the location, else (two warnings) a datum plane there.
int wr_boss_ug(gco_block* block, int count, int feature_id, tag_t body, tag_t* feature);
// Kinds 1 simple (and unknown), 2 counter-sunk, 3 counter-bored, 4 counter-bored then
// counter-sunk from a datum plane at the counter-bore's depth (the caller gets the second).
// A through hole without another face is made blind, 5000 mm deep.
int wr_hole_ug(gco_block* block, int count, int feature_id, tag_t body, tag_t* feature);
// Kinds 1 rectangular (and unknown), 2 ball, 3 U, 4 T, 5 dove-tail; through faces when the
// through flag is 1, else 0.
int wr_slot_ug(gco_block* block, int count, int feature_id, tag_t body, tag_t* feature);
// Kind 2 cylindrical, any other rectangular.
int wr_pocket_ug(gco_block* block, int count, int feature_id, tag_t body, tag_t* feature);
int wr_pad_ug(gco_block* block, int count, int feature_id, tag_t body, tag_t* feature);
// Kinds 1 rectangular (and unknown), 2 ball, 3 U on the body's cylindrical or conical face;
// without one the search's result (an error line).
int wr_groove_ug(gco_block* block, int count, int feature_id, tag_t body, tag_t* feature);

// A face taper on every body that has matching faces. 0 when at least one was made; -1
// when the faces cannot be selected or none was made; else the last refusal's status.
int wr_taper_ug(gco_block* block, int count, int feature_id, int body_count, const tag_t* bodies,
                tag_t* feature);
// A hollow inwards by the thickness (an outside thickness is refused with an error line and
// sets run_status.write_status, the hollow is made all the same). -1 without an NX call when
// the thickness expression cannot be made.
int wr_hollow_ug(gco_block* block, int count, int feature_id, tag_t body, tag_t* feature);
// The feature's faces offset by the first thickness.
int wr_face_offset_ug(gco_block* block, int count, int feature_id, tag_t body, tag_t* feature);

