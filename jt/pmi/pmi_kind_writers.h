#pragma once
// The writers that add an annotation's meaning to the PMI entity its stroked writer made:
// one entry per kind (dimensions, feature control frames, notes, datum feature symbols,
// datum targets, surface finish), the welds, and the PMI attribute map that turns listed
// notes into user attributes. The kind entries are here, the welds in weld_pmi.cpp, the
// attribute map in pmi_attr_map.cpp.

#include "gco/block.h"

namespace gco {
struct dimension2;
}
struct attributes;
class JtkUnitHierarchy;

// The kind entries: part, the block, the annotation's gco id, the gco id of its linked
// semantic dimension2 (0 when none), the annotation's own attributes. The entity completed
// is the part's latest PMI entity of the kind's JT type. The running PMI id, or -1 (not
// built).
int putPMIDimension(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link, attributes* attrs);
int putPMIFeatureControlFrame(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link, attributes* attrs);
int putPMINote(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link, attributes* attrs);
int putPMIDatumFeatureSymbol(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link, attributes* attrs);
int putPMIDatumTarget(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link, attributes* attrs);
int putPMISurfaceFinish(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link, attributes* attrs);

// A weld (dim_type 15) as a JT spot weld, a weld line (26) as a JT line weld, with its
// values, properties and glyph (weld_pmi.h). The running PMI id (the weld's).
int writeWeldPMI(JtkUnitHierarchy* part, gco_block* block, int gco_id);

// The PMI attribute map (pmi_attr_map.h). 1 once the run's map has been loaded.
int pmiAttrMapLoaded();
// Loads the run's PMI attribute map (keyword pmi_attr_map) from pmi_attr_map_file, else
// $QV_INST/data/jt/pmi_attr_map.txt, and reports its status. 0.
int loadPMIAttrMap();
// The last map entry whose TAG equals the annotation's TAG text (case counts), or -1 (no
// map, no TAG text).
int findPMIAttrMapEntry(const attributes* attrs);
// The note record's text as a user attribute of the part under the entry's name, in
// columns with pmi_attr_split. 0, or -1 when the map has no entry `entry`.
int writeNoteAsUserAttributes(JtkUnitHierarchy* part, const gco::dimension2* record, int entry);
