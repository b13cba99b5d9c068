#include "jt/pmi/jt_pmi_writers.h"

#include "jt/geometry/jt_writers.h"

int writePMIEntity(JtkUnitHierarchy*, gco_block*, int id) { return jt_writer_not_built("writePMIEntity", id); }
int writePlaneAsRefPlane(JtkUnitHierarchy*, gco_block*, int id) {
  return jt_writer_not_built("writePlaneAsRefPlane", id);
}
int writeOpenSolidAsRefPlane(JtkUnitHierarchy*, gco_block*, int id) {
  return jt_writer_not_built("writeOpenSolidAsRefPlane", id);
}
int captureModelView(JtkUnitHierarchy*, gco_slot*, int id) { return jt_writer_not_built("captureModelView", id); }
int writeModelViews(JtkUnitHierarchy*, gco_slot*) { return jt_writer_not_built("writeModelViews", -1); }
int writePointsAsRefPoints(JtkPointSet*, gco_block*) { return jt_writer_not_built("writePointsAsRefPoints", -1); }
int getCadPmiString(gco_block*, int id, JtkString&) { return jt_writer_not_built("getCadPmiString", id); }
