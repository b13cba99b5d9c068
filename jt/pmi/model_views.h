#pragma once
// Model views of a JT part: each view_3d entity is captured (its camera worked out) while
// the part's entities are written, and after them written as a model view with its name,
// view set, PMI members, design group and section. The capture list is the run's, one at a
// time; the first capture of the next part deletes a consumed list.

#include <string>

#include "gco/attributes.h"
#include "gco/block.h"

class JtkUnitHierarchy;
class JtkPMIModelView;

struct ModelViewCapture {
  std::string name;
  bool has_name = false;
  int model_view_id = -1;
  int view_slot = 0;
  double eye_direction[4] = {0, 0, 0, 0};  // x, y, z and the angle about it (degrees)
  double eye_position[3] = {0, 0, 0};
  double target[3] = {0, 0, 0};
  int has_clip_plane = 0;
  double clip_origin[3] = {0, 0, 0};
  double clip_normal[3] = {0, 0, 0};
  ModelViewCapture* next = nullptr;
};

struct ModelViewCaptureList {
  int consumed = 0;
  int count = 0;
  ModelViewCapture* first = nullptr;
  ModelViewCapture* last = nullptr;
};

enum capture_vector { kEyeDirection, kEyePosition, kTarget, kClipOrigin, kClipNormal };

// The run's list, or null before the first capture.
ModelViewCaptureList* model_view_captures();
// Deletes the run's list with its captures (a new run, tests).
void reset_model_view_captures();

// On the run's list. The setters and getViewSlot give -1 ("Capture %d not found ...\n" on
// the screen) for a number out of range; getName null, getVector 0 (none), hasClipPlane 0.
int addCapture(const char* name);
int setViewSlot(int c, int slot);
int getViewSlot(int c);
int setModelViewId(int c, int id);
const char* getName(int c);
int setCaptureEyeDirection(int c, double x, double y, double z, double angle);
int setCaptureEyePosition(int c, const double p[3]);
int setCaptureTarget(int c, const double p[3]);
int setCaptureClipOrigin(int c, const double p[3]);
int setCaptureClipNormal(int c, const double p[3]);
int hasClipPlane(int c);
// [out] values: 4 for the eye direction, 3 otherwise. 1, or 0 for none.
int getVector(int c, capture_vector which, double* values);

// Snaps a unit vector near a world axis onto it by the tolerance of view_axis_tol.
void snapViewAxis(double v[3], double tol);
// [out] values: of the last double attribute with code 444445, exactly that name and 3
// values. The number of such attributes.
int getNamedDoubleTriple(const attributes* list, const char* name, double values[3]);
// The text of code 30305 / 30312, or null.
const char* getCaptureViewType(const attributes* list);
const char* getViewType(const attributes* list);
// Code 30308's value; 1 when absent or no list.
int isViewManaged(const attributes* list);
// [out] box: the extents of the listed dimension2 graphics. 0, or -1 when empty.
int getPmiExtents(gco_slot* slots, int count, const int* ids, double box[6]);
// Moves the eye of the model view by the CAPTURE_ZOOM of the view (capture zoom enabled).
void applyCaptureZoom(JtkPMIModelView* view, const attributes* list);
// A design group named name ("NO_NAME" for null). [out] entity. Its PMI id.
int createDesignGroup(JtkUnitHierarchy* part, const char* name, class JtkPMIDesignGroup** entity);
// The unique form of capture i's name (names equal to an earlier one get "_<k>").
const char* getUniqueViewName(int i);
// The view's visible PMI as members. 0, or -1 when there is no list or none.
int addViewPmiMembers(JtkUnitHierarchy* part, JtkPMIModelView* view, gco_slot* slots, const attributes* list);
// A section "<name>-Section" as member of the model view with view_id. 0.
int addViewSection(JtkUnitHierarchy* part, int view_id, const char* name, const double origin[3],
                   const double normal[3]);

// The he_id of the default model view: the first value of the DEF_VIEW_HEID attribute
// (20150216, ints) of the design entity in slot 0; -1 otherwise.
int default_view_he_id(gco_block* block);
int default_view_he_id(gco_slot* slots, int count);

// The geometry the view shows, as design group members and associations. [out] r: -1 when
// the view hides something and no instance was associated.
int associateViewGeometry(JtkUnitHierarchy* part, int view_id, int group_id, int view_slot, JtkPMIModelView* view,
                          gco_slot* slots, int* r);
