#pragma once
// The JT PMI writers the part writer calls: annotations, reference geometry and model views.
//
// A GCO entity written as PMI has its slot rewritten: its id becomes the node id of the
// receiving part and its second id the PMI id of its entity (a reference point keeps its
// id). Every operation takes the receiving part (a part or an assembly node) first.

#include "gco/block.h"

class JtkUnitHierarchy;
class JtkPointSet;
class JtkString;

// The PMI of an axis system or a dimension2: the stroked entity of the annotation's kind,
// the kind writer's content, selection sets and associations; an axis system as a
// coordinate frame. With semantic_pmi only writeSemanticOnlyPMI. 0; -1 for a dimension2 of
// a kind without writer, an entity of a type that carries no PMI (both set the run's write
// status), or an entity that could not be written.
int writePMIEntity(JtkUnitHierarchy* part, gco_block* block, int gco_id);
// 0 when the entity is no stroked dimension2 (dim_type 23 or 24, or sub_type 99); -1 when
// it is stroked and names no semantic dimension2 by its int attribute QV_ATTR_SEMANTIC_PMI
// (30311); else the gco id that attribute names.
int findLinkedSemanticPMI(gco_block* block, int gco_id);
// The semantic content alone: notes (dim_type 9 and 27 with texts) to the note writer;
// associations when `associate` is 1. 0, or -1 when the note writer failed.
int writeSemanticOnlyPMI(JtkUnitHierarchy* part, gco_block* block, int gco_id, int associate);
// A point as a reference point (PMI id its he_id; the running PMI id stays). 1 when the
// entity is a point and was written, 0 otherwise.
int writeRefPointPMI(JtkUnitHierarchy* part, gco_block* block, int gco_id);
// A plane as a reference plane of half-size the model's diagonal (at least 3). 1, or -1
// when it could not be made.
int writePlaneAsRefPlane(JtkUnitHierarchy* part, gco_block* block, int gco_id);
// An open solid whose first face's first loop has four edge uses as the reference plane
// through their start vertices, recorded in the reference-plane table. 0 (also with
// nothing written for another loop), or -1 when its face, edges or vertices are missing.
int writeOpenSolidAsRefPlane(JtkUnitHierarchy* part, gco_block* block, int gco_id);
// The capture number, or -1.
int captureModelView(JtkUnitHierarchy* part, gco_slot* slots, int gco_id);
// The running PMI id after writing, or -1. slot_count: the slots there are (the bound of the
// GCO ids the views name); -1 takes the run's initial entity count.
int writeModelViews(JtkUnitHierarchy* part, gco_slot* slots, int slot_count = -1);
// Every point of the set made for reference points as a reference point of part, its GCO
// id taken from the point writer's table (the vertex's own id when the table has none).
// The number of sets looked at.
int writePointsAsRefPoints(JtkUnitHierarchy* part, JtkPointSet* points, gco_block* block);
// [in/out] text: the fidelity text of annotation gco_id (cad_pmi_string.h): its kind word
// (assigned; roughness and welds append theirs) and content, from the linked semantic
// dimension2 when the annotation names one by "SEMANTIC_PMI" or code 30311. 0, or -1 for
// an id that names no dimension2.
int getCadPmiString(gco_block* block, int gco_id, JtkString& text);
