#pragma once
// Fillet edges and fillet points of the variable-fillet primitive (not entities). Texts
// are owned and allocated with new[].

#include <cstdint>

namespace gco {
struct fillet_point {
  double radius = 0.0;
  char* radius_text = nullptr;  // the radius expression
  double parameter = 0.0;       // position along the edge
  int32_t spare_int = 0;        // set to 0 by the readers
  double spare_double = 0.0;    // set to 0 by the readers
};

struct fillet_edge {
  int32_t edge_form = 0;        // 4 when a cliff edge is given
  int32_t edge_id = 0;          // GCO id of the filleted edge, -1 when ignored
  int32_t cliff_edge_id = 0;    // -1 when none
  double value_a = 0.0;
  char* text_a = nullptr;
  double value_b = 0.0;
  char* text_b = nullptr;
  int32_t npoints = 0;
  fillet_point** points = nullptr;  // owned, npoints fillet points
};
}  // namespace gco

// Mode 0 or -1: all fields 0. Other modes of this form: GCO error 2, the zero record.
// Null when memory runs out (GCO error 6).
gco::fillet_point* create_fillet_point(int mode);
// Mode 2600: the fields in order (the text copied; null gives none). Other modes: as above.
gco::fillet_point* create_fillet_point(int mode, double radius, const char* radius_text,
                                       double parameter, int spare_int, double spare_double);
// [in/out] frees the text and the record and nulls the pointer; nothing for null.
void free_fillet_point(gco::fillet_point** p);

// Mode 0 or -1: all fields 0, no texts, no points. Other modes of this form: GCO error 2,
// the zero record. Null when memory runs out (GCO error 6).
gco::fillet_edge* create_fillet_edge(int mode);
// Mode 2600: the fields in order, then npoints source points, each copied with
// create_fillet_point mode 2600. A negative npoints: GCO error 2, null; missing points:
// GCO error 7, null; any allocation failure: GCO error 6, null. Other modes: as above.
gco::fillet_edge* create_fillet_edge(int mode, int edge_form, int edge_id, int cliff_edge_id,
                                     double value_a, const char* text_a, double value_b,
                                     const char* text_b, int npoints,
                                     const gco::fillet_point* const* points);
// [in/out] frees both texts, every point, the point array and the record; nulls the
// pointer. Nothing for null.
void free_fillet_edge(gco::fillet_edge** e);
