#pragma once
// What a model view shows: the view's visibility masks walked over the root entities and,
// through dittos, the members of their details; the visible faces, edges and wires go into
// the view's design group and wholly visible leaf occurrences are associated as part
// instances. Only the slots below the run's initial entity count are walked.

#include <set>
#include <vector>

#include "gco/block.h"

class JtkUnitHierarchy;
class JtkPMIDesignGroup;
class JtkPMIModelView;

struct view_geometry {
  std::vector<int> items;               // GCO ids
  std::vector<int> dittos;              // the ditto holding the view, 0 at the root
  std::vector<std::vector<int>> paths;  // he_ids of the dittos passed down to the item
};

// The log name of a type a view can show, "INVALID" (valid 0) otherwise.
const char* gcoTypeName(int type, int* valid);
// 1 when a member below ditto has the visible flag 'y'.
int hasVisibleChild(gco_slot* slots, int ditto);
// [out] the face CAD ids of the text attribute 30304 of the surface.
std::set<int> getCaptureRelatedFaces(gco_slot* slots, int surface);
// [out] geometry, status: 1 when the view hides nothing that counts, else 0.
void collectVisibleViewGeometry(JtkUnitHierarchy* part, gco_slot* slots, int view, view_geometry& geometry,
                                int* status);
void associateFaceToModelView(JtkUnitHierarchy* part, int face, int view_id, JtkPMIDesignGroup* group,
                              const char* path);
void associateEdgeToModelView(JtkUnitHierarchy* part, int edge, int view_id, JtkPMIDesignGroup* group);
void associateWireToModelView(JtkUnitHierarchy* part, int curve, int view_id, JtkPMIDesignGroup* group);
