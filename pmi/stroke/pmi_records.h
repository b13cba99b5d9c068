#pragma once
// PMI note records and note stroking: a note record places one text (origin and axes in
// model space, character size); a PMITessNoteFrame_GCO strokes it into planar polylines,
// which are mapped into model space and handed back in a new generic record. Arrays are
// made with new[] and released with delete[]; strings are NUL-terminated new[] copies.

#include <cstdint>

class Generic_Float_Buffer;
class Generic_Short_Buffer;
class PMITessNoteFrame_GCO;

struct pmi_text_entry {
  char* name = nullptr;
  int32_t values[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  int32_t unused = 0;
  int32_t coords_per_point = 2;
  int32_t nends = 0;
  int32_t ndescriptors = 0;
  int16_t* descriptors = nullptr;
  int16_t* ends = nullptr;
  float* coords = nullptr;  // ends[nends - 1] * coords_per_point values
};

// Sixteen fields; the stroke engine writes engine_code (5, read by nothing) and the three
// sizes, and reads only the sizes.
struct pmi_text_settings {
  int32_t field1 = 0;
  int32_t engine_code = 0;
  int32_t fields3_9[7] = {0, 0, 0, 0, 0, 0, 0};
  float char_height = 0.0f;          // length units
  float width_factor = 0.0f;         // character width / character height
  float line_spacing_factor = 0.0f;  // gap between lines in character heights
  int32_t fields13_16[4] = {0, 0, 0, 0};
};

// The leading part that both records share. polylines: ends are running point counts
// starting with 0, coords hold ends[nends - 1] * coords_per_point values (2 while planar,
// 3 in model space); descriptors are pairs, a stroked note adding (nends, 8).
struct PMIAttrHead {
  char* name = nullptr;
  int32_t name_owned = 0;  // 0: name points into a note builder
  int32_t header_ints[4] = {0, 0, 0, 0};
  int32_t frame_kind = 0;
  float frame_points[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};  // origin, x-axis end, y-axis end
  int32_t ntext_entries = 0;
  pmi_text_entry* text_entries = nullptr;
  int32_t coords_per_point = 2;
  int32_t nends = 0;
  int32_t ndescriptors = 0;
  int16_t* descriptors = nullptr;
  int16_t* ends = nullptr;
  float* coords = nullptr;
  pmi_text_settings settings;
};

struct PMIAttrNote : PMIAttrHead {
  int32_t alignment = 0;   // below 0, 1, 3 and others each lay lines out their own way
  int32_t unused = 0;
  int32_t circular = 0;    // non-zero: the note sits in a balloon
  char colour_text[16] = {0};  // "0x00BBGGRR"
  int32_t further[4] = {0, 0, 0, 0};
  const char* text = nullptr;  // not owned; line feeds separate lines
};

struct pmi_attr_pair {
  char* key = nullptr;
  char* value = nullptr;
  int32_t tag = 0;
};

struct PMIAttrGeneric : PMIAttrHead {
  char* generic_name = nullptr;  // "Generic Note"
  char* kind = nullptr;          // "PMI"
  int16_t value1 = 0, value2 = 0;
  int32_t code = 0;              // 40 at creation
  pmi_attr_pair* pairs = nullptr;
  int32_t npairs = 0;
  int16_t last_value = 0;
};

// Work record of one note being built: owned copies of the origin and the two axis
// directions, and the empty name buffer the note's name points at. Its destructor runs
// free_note_axes, so leaving the scope by an exception releases it too.
struct note_axes_builder {
  PMIAttrNote* note = nullptr;
  double* origin = nullptr;
  double* x_dir = nullptr;
  double* y_dir = nullptr;
  float* work = nullptr;
  char name[256] = {0};
  void* spare_ptr1 = nullptr;
  void* spare_ptr2 = nullptr;
  int32_t spare_int1 = -1, spare_int2 = -1;

  note_axes_builder() = default;
  ~note_axes_builder();
  note_axes_builder(const note_axes_builder&) = delete;
  note_axes_builder& operator=(const note_axes_builder&) = delete;
};

// init_note_axes then set_note_header. Returns b.
note_axes_builder* build_note_axes(note_axes_builder* b, const double origin[3], const double x_dir[3],
                                              const double y_dir[3], PMIAttrNote* note);
// Ties b to note and copies the three points (earlier copies released); clears the rest,
// the two ints -1. Returns b.
note_axes_builder* init_note_axes(note_axes_builder* b, const double origin[3], const double x_dir[3],
                                             const double y_dir[3], PMIAttrNote* note);
// The note's leading part: name -> b's buffer, ints 1 0 0 0, frame points, no text entries,
// 2 coordinates per point, no polylines.
void set_note_header(note_axes_builder* b);
// Frame kind 1; origin, origin + x direction, origin + y direction (in float).
void set_note_frame_points(note_axes_builder* b);
// Releases the work buffer and the three points (again harmless).
void free_note_axes(note_axes_builder* b);

// Turns P and Q by angle within their plane (P -> cos P + sin Q, Q -> -sin P + cos Q); R
// stays. No change for an angle of exactly 0.
void rotate_axes_by_angle(double P[3], double Q[3], double R[3], double angle);
// [out] x, y, z = a P + b Q + c R.
void combine_axes(double a, double b, double c, const double P[3], const double Q[3], const double R[3],
                             double* x, double* y, double* z);
// point := origin + x X + y Y + z N.
void plane_point_to_3d(const double origin[3], const double X[3], const double Y[3], const double N[3],
                                  double point[3]);

// [out] out: a new zeroed generic record with copies of name and kind, the two values,
// code 40 and copies of the n pairs then the m more (null pairs lists with counts 0 are
// fine). Returns 0; out is null when memory runs out.
int create_pmi_attr_generic(const pmi_attr_pair* pairs, int n, const pmi_attr_pair* more, int m,
                                       const char* name, const char* kind, int16_t value1, int16_t value2,
                                       PMIAttrGeneric** out);
// Strokes the note with the stroke font into a new generic record ("Generic Note", "PMI",
// 256, 1) that the caller releases with free_pmi_attr_record and deletes; the note gets
// the model-space polylines too. Returns 0 (out null when no record could be made).
int stroke_note(PMIAttrNote* note, const pmi_attr_pair* pairs, int n, PMIAttrGeneric** out, int font_id);
// The same with the new record as the frame's attributes and font 1.
int stroke_note_with_attrs(PMIAttrNote* note, const pmi_attr_pair* pairs, int n, PMIAttrGeneric** out);
// stroke_note_record on the note, then copy_pmi_polylines into generic. Returns 0.
int stroke_note_into_generic(PMITessNoteFrame_GCO& frame, PMIAttrNote* note, PMIAttrHead* generic);
// Strokes the note's text (a note with text entries is left alone) and maps the new
// polylines into model space through the note's frame points; the note then holds all its
// polylines with 3 coordinates per point and the descriptors end with (nends, 8). The
// buffers receive the ends, descriptors and coordinates. Returns 0.
int stroke_note_record(PMITessNoteFrame_GCO& frame, PMIAttrNote* note, Generic_Short_Buffer& ends,
                                  Generic_Short_Buffer& descriptors, Generic_Float_Buffer& points);
// Deep copy of the leading part (name, first header int, frame, text entries, polylines)
// over target's own. Returns 0.
int copy_pmi_polylines(const PMIAttrHead* source, PMIAttrHead* target);
// Character height and width factor. Returns 0.
int copy_text_size(const PMIAttrHead* source, PMIAttrHead* target);
// Releases what the record owns (not the record): the leading part's name when owned, text
// entries, polylines, and for a generic record its name, kind and pairs. Returns 0.
int free_pmi_attr_record(PMIAttrHead* record);
int free_pmi_attr_record(PMIAttrGeneric* record);
