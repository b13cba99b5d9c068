#pragma once
// The JT PMI writers the part writer calls: annotations, reference geometry and model views.
// None is built yet: each reports through the run log that it is not available in this
// build and fails, writing nothing.

#include "gco/block.h"

class JtkUnitHierarchy;
class JtkPointSet;
class JtkString;

// 0, or -1 (not built).
int writePMIEntity(JtkUnitHierarchy* part, gco_block* block, int gco_id);
int writePlaneAsRefPlane(JtkUnitHierarchy* part, gco_block* block, int gco_id);
int writeOpenSolidAsRefPlane(JtkUnitHierarchy* part, gco_block* block, int gco_id);
// The capture number, or -1.
int captureModelView(JtkUnitHierarchy* part, gco_slot* slots, int gco_id);
// The running PMI id after writing, or -1.
int writeModelViews(JtkUnitHierarchy* part, gco_slot* slots);
// The number of sets looked at, or -1.
int writePointsAsRefPoints(JtkPointSet* points, gco_block* block);
// [in/out] text: the fidelity text of annotation gco_id appended (its kind word and
// content). 0, or -1 (not built).
int getCadPmiString(gco_block* block, int gco_id, JtkString& text);
