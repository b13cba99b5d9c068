#pragma once
// Drafting objects inside the stand-in: their kinds, the preference defaults, measuring,
// value texts and the layout that the annotation asks walk. Internal to platform/nxopen.

#include <string>
#include <vector>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/uf_drafting.h"

// Kinds of drafting objects (nxk_drf::kind), by the routine that made them.
enum nxk_drf_kind {
  NXK_DRF_NONE = 0,
  NXK_DRF_HORIZONTAL = 1,
  NXK_DRF_VERTICAL,
  NXK_DRF_PARALLEL,
  NXK_DRF_PERPENDICULAR,
  NXK_DRF_CYLINDRICAL,
  NXK_DRF_CONCIR,
  NXK_DRF_RADIUS,
  NXK_DRF_DIAMETER,
  NXK_DRF_HOLE,
  NXK_DRF_ARCLENGTH,
  NXK_DRF_ANGULAR,       // ints: angle kind
  NXK_DRF_ORDORIGIN,     // ints: quadrant, unused, display
  NXK_DRF_ORDMARGIN,     // ints: margin type; refs: origin; reals: point, direction, offset
  NXK_DRF_ORDDIMENSION,  // ints: type, placement; refs: margin; reals: angle, jog
  NXK_DRF_ASSORTPART_DIM,  // ints/reals: the elements (prt_format.md)
  NXK_DRF_ASSORTPART_AID,
  NXK_DRF_NOTE,          // ints: orientation
  NXK_DRF_LABEL,         // ints: attach; reals: leader point
  NXK_DRF_GDT_SYMBOL,    // ints: leader type, attach, frame corner, GD&T kind; reals: leader point
  NXK_DRF_ID_SYMBOL,     // ints: type, leader mode, attach; rows: upper, lower; reals: leader
  NXK_DRF_CROSSHATCH,    // ints: boundary counts; refs: curves; reals: the hatch lines
  // GD&T (prt_format.md gives their words).
  NXK_GDT_FEATURE,       // refs: faces, set faces, datums; rows: name, second, label
  NXK_GDT_FCF,           // refs: feature, datums of the rows
  NXK_GDT_SIZE,          // refs: feature
  NXK_GDT_TARGET,        // refs: datum, points
  NXK_GDT_DIRECTED,      // refs: feature, entities
  NXK_GDT_INSTANCE,      // refs: feature, view, attachment
  NXK_DRF_KIND_LAST = NXK_GDT_INSTANCE,
  // Kinds only part files make (fixtures; prt_format.md).
  NXK_PMI_REGION = 339,     // 151/0: ints region type, boundary and hatch curve counts; refs the curves, then associated objects; reals origin, plane rows
  NXK_DRF_UD_SYMBOL = 340,  // 25/10: ints chars (anchor, points, per point status x y); reals anchor, angle, length, height; rows name
  NXK_DRF_WELD = 341,       // 25/2: a label's datum, ints and leader, then above, below, all around, field; rows above, below
  NXK_PMI_SMART = 342,      // 158/0: ints leader count; refs product definition, parent, attachment; reals attach point
  NXK_PMI_PD = 343,         // 340/0 product definition: nested counts (prt_format.md)
  NXK_TAB_NOTE = 344,       // 165/0: ints sections, header rows, rows, columns; refs them in that order
  NXK_TAB_SECTION = 345,    // 165/1: ints rows, alignment position, cell alignment, font; reals height, aspect, spacing
  NXK_TAB_ROW = 346,        // 341: ints header flag, colour, font, width; reals height
  NXK_TAB_COLUMN = 347,     // 342: reals width
  NXK_TAB_CELL = 348,       // 343: refs row, column; rows text, evaluated text; ints font; reals height, aspect
  NXK_DRF_CENTERLINE = 349, // 25/19 3D centreline: ints its type; refs the objects it centres; reals start, end
  NXK_DRF_FIXTURE_FIRST = NXK_PMI_REGION,
  NXK_DRF_FIXTURE_LAST = NXK_DRF_CENTERLINE
};

// Type and subtype of a kind's objects.
void nxk_drf_type_of(int kind, int* type, int* subtype);
// The part's preferences (its defaults until set).
nxk_drf_prefs& nxk_drf_part_prefs(nxk_part* p);
nxk_drf_prefs nxk_drf_default_prefs(int units);
// Whether the part's default preferences may hold these integers (the closed value lists).
bool nxk_drf_mpi_in_range(const int mpi[NXK_DRF_MPI]);
// 0 when a preference set may be taken, else 990008.
int nxk_drf_prefs_check(const int mpi[NXK_DRF_MPI], const double mpr[NXK_DRF_MPR],
                        const char* radius, const char* diameter);
// A new drafting object of the work part with the part's preferences, creation width.
nxk_object* nxk_drf_add(nxk_part* p, int kind);
// A datum object of the caller's record, checked: 0 or a status.
int nxk_drf_datum_of(const nxk_part& p, const nx_drf_object& in, nxk_drf_datum* out);

// The rows of the object's own text: a dimension's value text, else its rows.
std::vector<std::string> nxk_drf_value_rows(const nxk_part& p, const nxk_object& o);
// The value text of a measured value by a snapshot.
std::string nxk_drf_format(const nxk_drf_prefs& prefs, int kind, double value, int part_units);

// The text look of an object: size, aspect, gap factor, line spacing, font.
struct nxk_text_look {
  double size = 0, aspect = 0, gap = 0, spacing = 0, angle = 0;
  int font = 1;
};
nxk_text_look nxk_drf_look(const nxk_object& o, bool appended);
// Glyphs of a row: its characters (a UTF-8 sequence is one), control codes "<...>" skipped.
std::vector<std::string> nxk_drf_glyphs(const std::string& row);
// Width of a row by our box glyphs.
double nxk_drf_row_width(const std::string& row, const nxk_text_look& look);
// Where an object's own rows stand, in the text's frame (along the base line, across it)
// from the object's origin: the text box's top left, its size, the row pitch and each row's
// start along the base line. A note's origin is the point of the box its site names (MPI 31:
// 1-3 top, 4-6 middle, 7-9 bottom; left, centre, right), each row aligned in the box by the
// text alignment (MPI 11); other objects' first row starts at their origin.
struct nxk_text_frame {
  double left = 0, top = 0, length = 0, height = 0, pitch = 0;
  std::vector<double> starts;
};
nxk_text_frame nxk_drf_text_frame(const nxk_object& o, const std::vector<std::string>& rows,
                                  const nxk_text_look& look);
// A point (u along the base line, v across it) of the text frame, turned by the text angle
// about the object's origin.
void nxk_drf_frame_point(const nxk_object& o, const nxk_text_look& look, double u, double v,
                         double out[2]);

// One part of an annotation's layout.
struct nxk_ann_part {
  int type = 0;  // UF_DRF_ANN_*_TYPE
  int form = 0;
  std::vector<double> segs;         // lines: 4 per segment
  std::vector<std::string> lines;   // texts
  double origin[2] = {0, 0};
  double radius_angle = 0.0;
};
// The arrowhead type of an object's arrows: its snapshot's MPI 30, 1 when out of 1-7.
int nxk_drf_arrow_type(const nxk_drf& d);
// The layout of a drafting object (types.md), in walk order.
std::vector<nxk_ann_part> nxk_drf_layout(const nxk_part& p, const nxk_object& o);
// Arc part `index` of layout `all` of object o: its start and end angles (radians, end above
// start), as UF_DRF_ask_ann_arc_seg_angles gives them.
void nxk_drf_arc_angles(const nxk_part& p, const nxk_object& o, const std::vector<nxk_ann_part>& all, int index,
                        double* start, double* end);
// An arrow part of an object, as UF_DRF_ask_arrow_data gives it.
nx_drf_arrow_data nxk_drf_arrow_of(const nxk_drf& d, const nxk_ann_part& a);
// The layout parts of dimension o in its dimension information (allocated), and their free.
void nxk_dim_info_layout(const nxk_part& p, const nxk_object& o, nx_drf_dim_info* info);
void nxk_free_dim_info_layout(nx_drf_dim_info* info);
// A point of a curve or point object by association: false when it has none.
bool nxk_drf_assoc_point(const nxk_part& p, const nxk_object& o, int assoc, int modifier,
                         double q[3]);
// The texts of an object as UF_DRF_ask_draft_aid_text_info gives them (allocated), and their
// free.
nx_drf_draft_aid_text_info* nxk_drf_text_infos(const nxk_part& p, const nxk_object& o, int* n);
void nxk_drf_free_text_infos(int n, nx_drf_draft_aid_text_info* info);
// Whether a product definition's arrays hold a whole record (prt_format.md).
bool nxk_pd_shape_valid(const nxk_drf& d);
// The lines an information listing adds for a drafting object ("" for most): a centreline's
// "Start" and "End" blocks of "XC =", "YC =", "ZC =" lines.
std::string nxk_drf_listing(const nxk_object& o);
// The blocks nxk_set_centerline_listing left in a centreline's listing: 1 "Start", 2 "End"
// (3 both, the default).
int nxk_centerline_listed_points(tag_t centerline);
// A PMI region (151/0) as its part file holds it, for the C++ Region and its builder: its
// type (0 rectangular, 1 circular, 2 annular, 3 cylindrical, 4 arbitrary), boundary and hatch
// curves and associated objects (alive, by tag), its origin and its plane (rows X, Y, Z).
struct nxk_region_data {
  int type = 0;
  std::vector<tag_t> boundary, hatch, associated;
  double origin[3] = {0, 0, 0};
  double plane[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};
// 0 with the region's data, 990002 for another object.
int nxk_pmi_region(tag_t region, nxk_region_data* out);
// The parent of an inherited smart PMI (0 for any other object).
tag_t nxk_pmi_parent(const nxk_part& p, const nxk_object& o);
// The drafting object of a tag: 0 or a status (990002 when it is none).
int nxk_drf_object_of(tag_t tag, nxk_object** o, nxk_part** p);

// GD&T symbols (25/4): a feature control frame or a datum feature symbol, as the readers
// type them.
constexpr int NXK_GDT_DIM_FCF = 10, NXK_GDT_DIM_DATUM = 11;
// The kind a GD&T symbol's rows give: a frame when a row holds a characteristic symbol
// ("<&1>" to "<&13>", or "$a" to "$m"; "$$" is a dollar sign), else a datum feature symbol.
int nxk_drf_gdt_dim_type(const std::vector<std::string>& rows);
// The frame of a drafting object other than a region, for the C++ Annotation members: its
// origin, its plane (the matrix it was given, else XY: rows X, Y, Z) and the alive objects
// it is associated with (its datums' objects; a smart PMI's or display instance's
// attachment; a centreline's objects). 0, or 990002 for an object that is no drafting object.
int nxk_annotation_frame(tag_t annotation, nxk_region_data* out);
// The first attribute of a product definition (kind 343): its type code and type name, its
// value count and its first value's type and number.
struct nxk_pd_value {
  int type = 0, integer = 0;
  double number = 0.0;
  std::string title, string;
};
struct nxk_pd_head {
  int type = 0, values = 0, value_type = 0;
  double number = 0.0;
  std::string type_name;
  std::vector<nxk_pd_value> all;  // every value of the attribute, in order
};
// False when the record holds no attribute.
bool nxk_pd_first_attribute(const nxk_drf& pd, nxk_pd_head* out);
