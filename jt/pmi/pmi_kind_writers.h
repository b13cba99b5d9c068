#pragma once
// The writers that add an annotation's meaning to the PMI entity its stroked writer made:
// one entry per kind (dimensions, feature control frames, notes, datum feature symbols,
// datum targets, surface finish), the welds, and the PMI attribute map that turns listed
// notes into user attributes. None is built yet: each reports through the run log that it
// is not available in this build and fails, writing nothing. The attribute map answers as
// built while no map is loaded (no entry for any annotation).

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

// A weld (dim_type 15) or weld line (26). The running PMI id, or -1 (not built).
int writeWeldPMI(JtkUnitHierarchy* part, gco_block* block, int gco_id);

// 1 once the run's PMI attribute map is loaded.
int pmiAttrMapLoaded();
// Loads the run's PMI attribute map (keyword pmi_attr_map). 0, or -1 (not built).
int loadPMIAttrMap();
// The map entry whose TAG the annotation's TAG names, or -1 (always while no map is loaded).
int findPMIAttrMapEntry(const attributes* attrs);
// The note record as user attributes of the part, by map entry `entry`. 0, or -1 (not built).
int writeNoteAsUserAttributes(JtkUnitHierarchy* part, const gco::dimension2* record, int entry);
