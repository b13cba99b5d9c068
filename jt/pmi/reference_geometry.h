#pragma once
// PMI reference geometry of a part: GCO axis systems as coordinate frames, GCO points as
// reference points and planes as reference planes, for annotations and model views to
// refer to (reference entity types 29 and 28). The running PMI id (jt_run.running_pmi_id):
// a frame or a plane takes its current value and moves it one on; a point takes its GCO
// point's he_id and leaves it as it was.

#include "gco/block.h"

namespace gco {
struct dimension2;
struct espace;
struct point;
}  // namespace gco
struct attributes;
class JtkUnitHierarchy;

// A coordinate frame (PMI type 152) named after the axis system, its origin and X and Y
// axes (the first two matrix rows) each rounded to single precision. The frame's PMI id,
// or -1 when it could not be made.
int writeAxisSystemPMI(JtkUnitHierarchy* part, const gco::espace* axes);

// A reference point (149) with PMI id he_id, named `name` or "Ref_Point_<he_id>". 0, or -1
// without writing anything for a negative he_id (or when it could not be made).
int writeRefPoint(JtkUnitHierarchy* part, const gco::point* point, int he_id, const char* name);

// A reference plane (151) through four corner points (twelve values), named `name` or
// "Ref_Plane_<id>". The plane's PMI id, or -1 when it could not be made.
int writeRefPlane(JtkUnitHierarchy* part, const double corners[12], const char* name);

// A splice (dimension2 dim_type 25) writes nothing. The running PMI id.
int writeSplicePMI(JtkUnitHierarchy* part, gco_block* block, const gco::dimension2* dim, attributes* attrs);
