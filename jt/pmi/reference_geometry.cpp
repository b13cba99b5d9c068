/*
 * Creates coordinate frames, reference points and reference planes in a JT part, each by making
 * the toolkit entity, giving it an id and a name, and then setting its geometry. Frames and planes
 * draw their ids from the shared counter in jt_run, so the order of the calls decides the numbers.
 */
#include "jt/pmi/reference_geometry.h"

#include <string>

#include "framework/run_log.h"
#include "gco/records/espace.h"
#include "gco/records/point.h"
#include "jt/geometry/export_prep.h"
#include "jt/geometry/jt_run_tables.h"
#include "platform/jt/jtk.h"

int writeAxisSystemPMI(JtkUnitHierarchy* part, const gco::espace* axes) {
  if (!axes) return -1;
  auto* frame = static_cast<JtkPMIReferenceGeometry*>(JtkEntityFactory::createPMI(JtkPMI_COORDINATE_FRAME, part));
  if (!frame) return -1;
  // Drawn only after the entity exists, so a failed creation uses up no id.
  const int id = jt_run.running_pmi_id++;
  frame->setId(id);
  frame->setName(JtkString(axes->name ? axes->name : ""));
  double origin[3], x[3], y[3];
  for (int k = 0; k < 3; ++k) {
    origin[k] = jt_single(axes->origin[k]);
    // The matrix holds an axis in each row; the third row is not handed over.
    x[k] = jt_single(axes->matrix[0][k]);
    y[k] = jt_single(axes->matrix[1][k]);
  }
  frame->setCoordinateFrame(origin, x, y);
  return id;
}

int writeRefPoint(JtkUnitHierarchy* part, const gco::point* point, int he_id, const char* name) {
  // An id of 0 is accepted; only negative ones are refused.
  if (he_id < 0 || !point) return -1;
  auto* ref = static_cast<JtkPMIReferencePoint*>(JtkEntityFactory::createPMI(JtkPMI_REFERENCE_POINT, part));
  if (!ref) return -1;
  ref->setId(he_id);
  progress_info("Create Ref Point With Id %d\n", he_id);
  // The fallback name contains the id, which keeps unnamed points apart.
  const std::string text = name ? std::string(name) : "Ref_Point_" + std::to_string(he_id);
  ref->setName(JtkString(text.c_str()));
  ref->setPoint(point->x, point->y, point->z);
  return 0;
}

int writeRefPlane(JtkUnitHierarchy* part, const double corners[12], const char* name) {
  if (!corners) return -1;
  auto* plane = static_cast<JtkPMIReferencePlane*>(JtkEntityFactory::createPMI(JtkPMI_REFERENCE_PLANE, part));
  if (!plane) return -1;
  const int id = jt_run.running_pmi_id++;
  plane->setId(id);
  const std::string text = name ? std::string(name) : "Ref_Plane_" + std::to_string(id);
  plane->setName(JtkString(text.c_str()));
  plane->setPlane(corners);
  return id;
}

int writeSplicePMI(JtkUnitHierarchy*, gco_block*, const gco::dimension2*, attributes*) {
  return jt_run.running_pmi_id;
}
