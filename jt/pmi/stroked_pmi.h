#pragma once
// The PMI entity of an annotation with its visual (stroked) form: the dimension2's lines,
// arcs and polylines as visual polylines, its facetted symbols as polygon data or polygon
// glyphs, the text frame and height, the name, the attributes as properties and the text
// and geometry colours. The kind writers complete the same entity afterwards.
//
// For JT files before version 10.0 the toolkit takes only so many coordinates in one
// entity; an annotation with more is split over several entities of one type, each split
// recorded in the run's split table (jt_run.stroke_split_a: gco id, stroke_split_b: PMI id
// of the entity filled up). The running PMI id (jt_run.running_pmi_id) moves one on for
// every entity made and is that entity's PMI id.

#include <string>
#include <vector>

#include "gco/block.h"

namespace gco {
struct dimension2;
struct pcurve;
}  // namespace gco
struct attributes;
class JtkPMIEntity;
class JtkPMIGenericEntity;
class JtkPMIVisualEntity;
class JtkUnitHierarchy;

// The JT PMI type of the entity made for a dim_type: 119, 137, 131, 122, 123, 124, 121,
// 125, 126 or 153; 131 for any other value ([out] known false: the caller warns).
int stroked_pmi_type(int dim_type, bool* known);

// The entity (or entities, after splits) of dimension2 gco_id in part. Nothing for another
// type or a dimension2 without texts. The running PMI id after the call.
int writeStrokedPMI(JtkUnitHierarchy* part, gco_block* block, int gco_id);

// Where the next entity of a split annotation goes on: the pass and the element of that
// pass to start from (passes before it are done).
struct stroke_resume {
  int pass = 0;
  int element = 0;
};

// The graphics of dimension2 gco_id from `resume` on into entity. O the stroked data
// origin, (b0, b1) the extents frame's first corner (0, 0 without one), X, Y, Z the text
// axes. 1 when the entity was filled up ([out] resume: where the next entity starts), 0
// when everything left was written (resume back to the start).
int setStrokedPMIGraphics(gco_block* block, int gco_id, JtkPMIVisualEntity* entity, const double O[3], double b0,
                          double b1, const double X[3], const double Y[3], const double Z[3], stroke_resume* resume);

// Name, visual validity, frame (F0, F0 + xdir, F0 + ydir), text height (sub-text 0 of
// text, 1.75 when none or not positive) and, with QV_JT_FLATTOSCREEN and attribute 30314
// non-zero, flat-to-screen.
void setPMIVisualFrame(gco_block* block, int gco_id, JtkPMIVisualEntity* entity, const char* name, const double F0[3],
                       const double xdir[3], const double ydir[3], const gco::dimension2* record);

// The entity's GCO attributes as string properties (through the CAD property mapping file
// when one is given), then the fidelity properties at level 2.
void addPMIAttrProperties(JtkPMIGenericEntity* entity, gco_block* block, int gco_id);

// The TAG text of the entity when it has a non-empty one, else "<prefix>_<running PMI id>".
std::string getPMIEntityName(gco_block* block, int gco_id, const char* prefix);

// [out] b: the eight values of the first double attribute QV_ATTR_DIM_EXTENTS (444445)
// divided by the unit factor. 1 when it holds exactly eight, else 0 (b untouched).
int getDimExtentsFrame(const attributes* attrs, double b[8]);

// The arc element `index` of the record stroked about one millimetre of arc a step ([out] x,
// y replaced). Nothing for a bad index, another sub_type, a radius that is not positive or
// an arc of more than kMaxArcPoints points (error line).
constexpr int kMaxArcPoints = 1000000;
void strokeArc(std::vector<double>& x, std::vector<double>& y, const gco::dimension2* record, int index);

// [out] x, y, z: the control points of the pcurve plus its origin (replaced).
void copyPCurvePoints(std::vector<double>& x, std::vector<double>& y, std::vector<double>& z, const gco::pcurve* curve);

// "PMITextForegroundColor" and "PMIGeometryColor": the colour text of sub-text 0 of text 0.
void addTextColourProperty(const gco::dimension2* record, JtkPMIGenericEntity* entity);
void addGeometryColourProperty(const gco::dimension2* record, JtkPMIGenericEntity* entity);

// a X + b Y + c Z and O + a X + b Y + c Z.
void frameVector(double a, double b, double c, const double X[3], const double Y[3], const double Z[3], double out[3]);
void framePoint(double a, double b, double c, const double O[3], const double X[3], const double Y[3],
                const double Z[3], double out[3]);
// True when P and Q differ by less than 1e-4 in each coordinate.
bool samePoint(const double P[3], const double Q[3]);
// False only for NaN.
bool isNumber(double x);
