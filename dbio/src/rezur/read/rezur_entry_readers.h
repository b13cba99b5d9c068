#pragma once
// Entry readers: one per GCO entity kind, from a REZUR entity number (miptr) to a new GCO
// record. An entity whose index entry carries the parametric flag is read from the part's
// Data Exchange data, every other one from its native record: a drawing-realm number
// (classify_entity_number 5) in the drawing realm, any other in the model realm. The
// model realm is the active one when a reader returns.
//
// Each returns 0 with the new record in *out; -1 with *out untouched when the record
// cannot be opened, is empty, has a REZUR type the reader does not take, or its record
// reader fails; or the non-zero result of the parametric lookup, unchanged. The only
// message is the information line "<reader> hybrid ent type %d NOT IMPLEMENTED" of a
// parametric entity of a type the reader does not handle. Readers leave no record open.

#include "gco/records/conic.h"
#include "gco/records/dimension2.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/xhatch.h"

// REZUR 2 and 81 (81 refused while QV_IGNORE_CNODES is set).
int RD_point_4x(int entity, gco::point** out);
// REZUR 5 (arc) and 6 (ellipse, hyperbola, parabola).
int RD_conic_4x(int entity, gco::conic** out);
// REZUR 3 (line); 10, 11, 70, 71 (strings); 24, 25 (polygons). A toolpath string comes
// back with the type code REZUR_TOOLPATH_STRING (rezur_curves.h).
int RD_string_4x(int entity, gco::string** out);
// REZUR 85 and 86: a dimension2 text of the entity's class ('m', 'd', 'v').
int RD_text_4x(int entity, char entity_class, gco::dimension2** out);
// REZUR 8, 9 (B-spline, Bezier) and 12 (NURBS).
int RD_pcurve_4x(int entity, gco::pcurve** out);
// REZUR 14 (NURBS) and 19, 20.
int RD_psurface_4x(int entity, gco::psurface** out);
// REZUR 16, 17 and 18.
int RD_tcyl_4x(int entity, gco::tcylinder** out);
int RD_srevolution_4x(int entity, gco::srevolution** out);
int RD_rsurface_4x(int entity, gco::rsurface** out);
// Any native type: the plane reader decides.
int RD_plane_4x(int entity, gco::plane** out);
// REZUR 32-37: the dimension reader (debug line "INFO : Processing dim entity miptr %d");
// -2 for a dimension type or label sub-type that is not converted; 85, 86: 0 with *out
// untouched (the text read in the loop keeps its record).
int RD_dimension_4x(int entity, gco::dimension2** out);
// REZUR 31 (checked before either source).
int RD_xhatch(int entity, gco::xhatch** out);

// Position data of a model cross-hatch: [out] values = the nine values of its frame's
// matrix by rows (identity when the frame cannot be read), then the first real of its
// 992 (0 when absent). 0, or -1 when the record cannot be opened or is not REZUR type 31
// (values untouched).
int read_xhatch_position(int entity, double values[10]);
