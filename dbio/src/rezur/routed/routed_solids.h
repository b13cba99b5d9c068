#pragma once
// Routed centreline solids: the post-passes of the part read that turn NLINE centrelines
// (strings whose slot id is the MIPTR and whose attributes are the REZUR properties) into
// pipe, duct, cable and tray solids. Each pass walks the slots that existed when it started
// and skips removed ones (slot id below 0); removing an entity sets its slot id to -1.
// Every B-rep solid a pass appended gets "QV_GCO_GENERATED_ENT" (121213) = 0.

#include <string>

#include "gco/block.h"

// Piping (runs when routed geometry is on): diameters 47113/47114, PLIST rod 47130, bends
// 47127; single route first, per-segment pipes when it fails. [in/out] block. Returns 0;
// -1 when memory runs out (entities built so far stay).
int process_routed_geometry(gco_block* block);
// HVAC (routed geometry on): size text 47141, rectangular ducts with a 1 mm wall or round
// ducts. A size text without a unit word is in part units. Always returns 0.
int process_hvac_routed_geometry(gco_block* block);
// Electrical (system kind 3): style 1 shape texts 45319 (gtrn, mitr, mit4), style 2 cables
// of radius 7.5 mm per route name 45842 grouped into route trees. Returns 0; -1 when
// memory runs out.
int process_electrical_routed_geometry(gco_block* block);

// [out] name: text of attribute 11001 of slot gco_id. 0, or -1 (name untouched) when the
// entity has none.
int get_figure_name(gco_block* block, int gco_id, std::string& name);
