#pragma once
// Weld PMI: a GCO weld (dim_type 15) as a JT spot weld, a weld line (26) as a JT line weld,
// each with its values, properties and a drawn glyph: normal lines with arrowheads, nugget
// rings, the path of a line weld, the weld symbol and the stroked process text.
// writeWeldPMI itself is declared with the kind writers (pmi_kind_writers.h).
//
// The glyph is gathered as polylines in a point buffer (single precision: first the 3D
// points as x, y, z, then the 2D points of symbol and text as x, y, the latter mapped onto
// the weld plane at the end) and a boundary list of point positions where polylines start,
// beginning with 0 and closed by the point count.

#include <string>
#include <vector>

struct attributes;
class Generic_Float_Buffer;
class Generic_Int_List;
class JtkPMIGenericEntity;
class JtkPMIVisualEntity;

// "TAG-PROCESS_TYPE" when both texts are at least two characters long, the TAG alone when
// it is, else empty (no name). The scan stops at the first PROCESS_TYPE after the TAG.
std::string getWeldName(const attributes* attrs);
// The first text attribute "DIAMETER" read as a decimal number; -1 when none.
double getWeldDiameter(const attributes* attrs);
// The first value of the first int attribute "KFLAG"; -1 when none.
int getWeldKFlag(const attributes* attrs);
// 1 for the one-sided symbols 132, 133, 140, 201, 241 and 251, else 0.
int isOneSidedWeldSymbol(int code);
// The weld attributes as text properties (flag 0): TAG as "WELD REFERENCE", the process
// texts by name, COLOUR as "PMIGeometryColor" ("0x00BBGGRR" of its second value), shape,
// K flag and thickness values. An empty text gives " ".
void addWeldAttrProperties(const attributes* attrs, JtkPMIGenericEntity* entity);
// The name of a SHAPE_DEFINITION value; "%d" for a value without one.
std::string weldShapeName(int value);

// Chords of the circle of radius r about the 2D centre, about one millimetre of arc each
// (at most kMaxWeldCircleChords), as point pairs: [out] x, y replaced. The point count (0
// for a radius that is not positive and finite).
constexpr int kMaxWeldCircleChords = 100000;
int makeCirclePoints(double r, const double centre[2], std::vector<double>& x, std::vector<double>& y);
// Normalises axis in place; [out] side = axis x reference.
void makeArrowFrame(const double end[3], double axis[3], double side[3], const double reference[3]);
// [out] points: the six points (18 values) of the closed arrowhead triangle relative to its
// tip: tip, tip - s c A + w B, that corner, tip - s c A - w B, that corner, tip; w =
// tan(6.366) c, s the direction sign, c the size. [out] count 18.
void makeArrowHead(const double origin[2], const double point[3], const double axis[3], const double side[3],
                   const double reference[3], double sign, double size, double points[18], int* count);

// The table position of a weld symbol code, or -1.
int weldSymbolIndex(int code);
// The symbol's strokes scaled by size * scale, shifted by the cursor x (in sizes) and the y
// offset, each a polyline of two 2D points.
void drawWeldSymbolStrokes(int code, double* cursor, double size, Generic_Int_List& boundaries,
                           Generic_Float_Buffer& points, double y_offset, double scale);
// A closed circle of the diameter about the origin, one polyline.
void drawSymbolCircle(double diameter, Generic_Int_List& boundaries, Generic_Float_Buffer& points);
// The symbol of size `size` at the cursor (set to 0 first, 1.2 after): a circle for codes
// 100 to 173, then its strokes.
void drawWeldSymbol(double* cursor, double size, int line, Generic_Int_List& boundaries, Generic_Float_Buffer& points,
                    int code);
// The symbol and the stroked process text of the weld entity after the 3D points already
// in the buffer. [out] text_mark: the point position where the text starts (-1 when the
// weld has no process text, nothing drawn). 1.
int drawWeldProcessText(JtkPMIVisualEntity* entity, int code, Generic_Int_List& boundaries, Generic_Float_Buffer& points,
                        int* text_mark, int points3d);
