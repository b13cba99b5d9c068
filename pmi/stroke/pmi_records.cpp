/*
 * Builds note records, turns their text into polylines and hands the result on in a generic
 * attribute record. A note first gets its header and three frame points from an axes builder;
 * stroking then reads the plane back from those points, lifts the flat polylines into space and
 * stores them in the note itself, from where they are copied to the generic record. Records own
 * their arrays, but a name only when name_owned is set. The functions returning int give 0 even on
 * failure, so callers look at the output pointer.
 */
#include "pmi/stroke/pmi_records.h"

#include <cmath>
#include <cstring>
#include <new>

#include "framework/generic_buffers.h"
#include "gco/vector_algebra.h"
#include "geometry/transforms/transform_solids.h"
#include "pmi/stroke/pmi_tess_frame.h"

namespace {

// Null comes back for a null source and for a failed allocation alike.
char* copy_text(const char* s) {
  if (!s) return nullptr;
  const size_t n = std::strlen(s);
  char* c = new (std::nothrow) char[n + 1];
  if (c) std::memcpy(c, s, n + 1);
  return c;
}

// Copies raw bytes, so T has to be a plain type without owned pointers; text entries are therefore
// copied field by field elsewhere.
template <typename T>
T* copy_array(const T* a, int n) {
  if (!a || n <= 0) return nullptr;
  T* c = new (std::nothrow) T[n];
  if (c) std::memcpy(c, a, sizeof(T) * static_cast<size_t>(n));
  return c;
}

double* copy_point(const double p[3]) {
  double* c = new double[3];
  for (int i = 0; i < 3; ++i) c[i] = p ? p[i] : 0.0;
  return c;
}

// Values of the polylines' coordinates: the last end times the coordinates per point.
int coord_count(const int16_t* ends, int nends, int per_point) {
  // The ends are running point totals, so the last one covers all polylines: ends 4 and 7 with 3
  // coordinates per point give 21 values.
  if (!ends || nends <= 0 || ends[nends - 1] <= 0 || per_point <= 0) return 0;
  return ends[nends - 1] * per_point;
}

void free_text_entry(pmi_text_entry& e) {
  delete[] e.name;
  delete[] e.descriptors;
  delete[] e.ends;
  delete[] e.coords;
  // Resetting the entry leaves no stale pointer, so freeing it again does nothing.
  e = pmi_text_entry();
}

void free_head(PMIAttrHead* r) {
  // A borrowed name, such as one lying in a note_axes_builder, is only forgotten.
  if (r->name_owned) delete[] r->name;
  r->name = nullptr;
  r->name_owned = 0;
  for (int i = 0; r->text_entries && i < r->ntext_entries; ++i) free_text_entry(r->text_entries[i]);
  delete[] r->text_entries;
  r->text_entries = nullptr;
  r->ntext_entries = 0;
  delete[] r->descriptors;
  delete[] r->ends;
  delete[] r->coords;
  r->descriptors = nullptr;
  r->ends = nullptr;
  r->coords = nullptr;
  r->nends = 0;
  r->ndescriptors = 0;
}

int16_t* short_array(const Generic_Short_Buffer& b) {
  if (b.getCount() <= 0) return nullptr;
  int16_t* a = new int16_t[b.getCount()];
  for (int i = 0; i < b.getCount(); ++i) a[i] = static_cast<int16_t>(b.getItem(i));
  return a;
}

}  // namespace

note_axes_builder::~note_axes_builder() { free_note_axes(this); }

note_axes_builder* build_note_axes(note_axes_builder* b, const double origin[3], const double x_dir[3],
                                   const double y_dir[3], PMIAttrNote* note) {
  init_note_axes(b, origin, x_dir, y_dir, note);
  set_note_header(b);
  return b;
}

note_axes_builder* init_note_axes(note_axes_builder* b, const double origin[3], const double x_dir[3],
                                  const double y_dir[3], PMIAttrNote* note) {
  // Allows a builder to be set up again. Its pointers must already be null or owned, and the
  // arguments must not be its own vectors, which are deleted here before the copying.
  free_note_axes(b);
  b->note = note;
  b->origin = copy_point(origin);
  b->x_dir = copy_point(x_dir);
  b->y_dir = copy_point(y_dir);
  b->name[0] = '\0';
  b->spare_ptr1 = nullptr;
  b->spare_ptr2 = nullptr;
  b->spare_int1 = -1;
  b->spare_int2 = -1;
  return b;
}

void set_note_header(note_axes_builder* b) {
  PMIAttrNote* n = b->note;
  if (!n) return;
  if (n->name_owned) delete[] n->name;
  // The note borrows the builder's storage for its name, so the builder has to outlive every use
  // of that name.
  n->name = b->name;
  n->name_owned = 0;
  n->header_ints[0] = 1;
  n->header_ints[1] = n->header_ints[2] = n->header_ints[3] = 0;
  set_note_frame_points(b);
  // From here on pointers are cleared without deleting what they held, so arrays the note owned
  // must have been released before.
  n->ntext_entries = 0;
  n->text_entries = nullptr;
  n->coords_per_point = 2;
  n->nends = 0;
  n->ndescriptors = 0;
  n->ends = nullptr;
  n->descriptors = nullptr;
  n->coords = nullptr;
}

// Stores the plane as three points: the origin, then the tips of the x and y directions. Origin
// (1,2,0) with unit axes along x and y gives (1,2,0), (2,2,0) and (1,3,0). stroke_note_record
// subtracts the first point to get the directions back.
void set_note_frame_points(note_axes_builder* b) {
  PMIAttrNote* n = b->note;
  if (!n || !b->origin || !b->x_dir || !b->y_dir) return;
  n->frame_kind = 1;
  for (int i = 0; i < 3; ++i) {
    const float o = static_cast<float>(b->origin[i]);
    n->frame_points[i] = o;
    n->frame_points[3 + i] = o + static_cast<float>(b->x_dir[i]);
    n->frame_points[6 + i] = o + static_cast<float>(b->y_dir[i]);
  }
}

void free_note_axes(note_axes_builder* b) {
  delete[] b->work;
  delete[] b->origin;
  delete[] b->x_dir;
  delete[] b->y_dir;
  // Cleared so that the destructor, or another init_note_axes, can run this again.
  b->work = nullptr;
  b->origin = b->x_dir = b->y_dir = nullptr;
}

// Turns P and Q within their own plane; R keeps its direction, because a z rotation mixes only the
// first two columns. An angle of exactly 0 leaves the axes free of rounding.
void rotate_axes_by_angle(double P[3], double Q[3], double R[3], double angle) {
  if (angle == 0.0) return;
  // Columns P, Q, R times the z rotation of -angle; the product's columns are the axes.
  double m[9] = {P[0], Q[0], R[0], P[1], Q[1], R[1], P[2], Q[2], R[2]};
  double z[9];
  make_z_rotation_matrix(-angle, z);
  // The product is written over its own input, so mat3_multiply must allow its output to be an
  // operand.
  mat3_multiply(m, z, m);
  for (int i = 0; i < 3; ++i) {
    P[i] = m[3 * i];
    Q[i] = m[3 * i + 1];
    R[i] = m[3 * i + 2];
  }
}

void combine_axes(double a, double b, double c, const double P[3], const double Q[3], const double R[3], double* x,
                  double* y, double* z) {
  *x = a * P[0] + b * Q[0] + c * R[0];
  *y = a * P[1] + b * Q[1] + c * R[1];
  *z = a * P[2] + b * Q[2] + c * R[2];
}

void plane_point_to_3d(const double origin[3], const double X[3], const double Y[3], const double N[3],
                       double point[3]) {
  // All three coordinates are saved first because the result overwrites them. The axes are not
  // normalised, so their length scales the point: with origin (1,2,0), X (2,0,0) and Y (0,2,0),
  // the point (3,1,0) becomes (7,4,0).
  const double x = point[0], y = point[1], z = point[2];
  for (int i = 0; i < 3; ++i) point[i] = origin[i] + x * X[i] + y * Y[i] + z * N[i];
}

// Joins the two pair lists in order, keeping duplicate keys, and copies every string, so the
// caller's pairs may go afterwards. The caller owns *out, which is null when the record or its
// pair array could not be allocated.
int create_pmi_attr_generic(const pmi_attr_pair* pairs, int n, const pmi_attr_pair* more, int m, const char* name,
                            const char* kind, int16_t value1, int16_t value2, PMIAttrGeneric** out) {
  *out = nullptr;
  if (!pairs || n < 0) n = 0;
  if (!more || m < 0) m = 0;
  PMIAttrGeneric* g = new (std::nothrow) PMIAttrGeneric();
  if (!g) return 0;
  g->generic_name = copy_text(name);
  g->kind = copy_text(kind);
  g->value1 = value1;
  g->value2 = value2;
  g->code = 40;
  if (n + m > 0) {
    g->pairs = new (std::nothrow) pmi_attr_pair[n + m];
    if (!g->pairs) {
      // npairs is still 0 here, so only the strings and the empty head are released.
      free_pmi_attr_record(g);
      delete g;
      return 0;
    }
    g->npairs = n + m;
    for (int i = 0; i < n + m; ++i) {
      // With n = 2 and m = 1, index 2 takes more[0].
      const pmi_attr_pair& src = i < n ? pairs[i] : more[i - n];
      g->pairs[i].key = copy_text(src.key);
      g->pairs[i].value = copy_text(src.value);
      g->pairs[i].tag = src.tag;
    }
  }
  *out = g;
  return 0;
}

int stroke_note(PMIAttrNote* note, const pmi_attr_pair* pairs, int n, PMIAttrGeneric** out, int font_id) {
  create_pmi_attr_generic(pairs, n, nullptr, 0, "Generic Note", "PMI", 256, 1, out);
  // Without a record to receive the result the note is left unstroked.
  if (!*out) return 0;
  PMITessNoteFrame_GCO frame(*note);
  // The font has to be chosen before the stroking creates the polylines.
  frame.font_id = font_id;
  stroke_note_into_generic(frame, note, *out);
  copy_text_size(note, *out);
  return 0;
}

int stroke_note_with_attrs(PMIAttrNote* note, const pmi_attr_pair* pairs, int n, PMIAttrGeneric** out) {
  create_pmi_attr_generic(pairs, n, nullptr, 0, "Generic Note", "PMI", 256, 1, out);
  if (!*out) return 0;
  // The frame is also given the generic record, which must therefore exist with its pairs before
  // the frame is made.
  PMITessNoteFrame_GCO frame(*note, *out);
  stroke_note_into_generic(frame, note, *out);
  copy_text_size(note, *out);
  return 0;
}

int stroke_note_into_generic(PMITessNoteFrame_GCO& frame, PMIAttrNote* note, PMIAttrHead* generic) {
  Generic_Short_Buffer ends, descriptors;
  Generic_Float_Buffer points;
  // The buffers are only work space; the polylines to copy are in the note when this returns.
  stroke_note_record(frame, note, ends, descriptors, points);
  copy_pmi_polylines(note, generic);
  return 0;
}

int stroke_note_record(PMITessNoteFrame_GCO& frame, PMIAttrNote* note, Generic_Short_Buffer& ends,
                       Generic_Short_Buffer& descriptors, Generic_Float_Buffer& points) {
  // A note with text entries is not stroked here, so its caller copies it as it stands.
  if (note->ntext_entries > 0) return 0;
  // Existing polylines are loaded first and the new ones follow. A note fresh from set_note_header
  // has none.
  for (int i = 0; note->ends && i < note->nends; ++i) ends.addTo(note->ends[i]);
  const int existing = coord_count(note->ends, note->nends, note->coords_per_point);
  for (int i = 0; note->coords && i < existing; ++i) points.addTo(note->coords[i]);
  for (int i = 0; note->descriptors && i < note->ndescriptors; ++i) descriptors.addTo(note->descriptors[i]);

  Generic_Float_Buffer local;
  frame.createPolylines(ends, local);

  const float* fp = note->frame_points;
  double origin[3], X[3], Y[3], N[3] = {0.0, 0.0, 0.0};
  // The axes are differences from the first frame point, widened to double before subtracting.
  for (int i = 0; i < 3; ++i) {
    origin[i] = fp[i];
    X[i] = static_cast<double>(fp[3 + i]) - fp[i];
    Y[i] = static_cast<double>(fp[6 + i]) - fp[i];
  }
  double cross[3];
  vec_cross(X, Y, cross);
  const double length = vec_norm(cross);
  // Parallel or zero axes leave N at zero, which does no harm as the local points have z = 0.
  if (length > 0.0)
    for (int i = 0; i < 3; ++i) N[i] = cross[i] / length;
  // Each local x, y pair becomes three values; an odd value left at the end is ignored.
  for (int k = 0; k + 1 < local.getCount(); k += 2) {
    double p[3] = {local.getItem(k), local.getItem(k + 1), 0.0};
    plane_point_to_3d(origin, X, Y, N, p);
    for (double v : p) points.addTo(static_cast<float>(v));
  }
  // Counted after createPolylines, and over the existing ends too: 2 old and 3 new ends add the
  // descriptor 5.
  descriptors.addTo(static_cast<int16_t>(ends.getCount()));
  descriptors.addTo(8);

  // The old arrays can go now, their contents having been taken into the buffers above.
  delete[] note->ends;
  delete[] note->descriptors;
  delete[] note->coords;
  note->coords_per_point = 3;
  note->nends = ends.getCount();
  note->ends = short_array(ends);
  note->ndescriptors = descriptors.getCount();
  note->descriptors = short_array(descriptors);
  note->coords = nullptr;
  if (points.getCount() > 0) {
    note->coords = new float[points.getCount()];
    for (int i = 0; i < points.getCount(); ++i) note->coords[i] = points.getItem(i);
  }
  return 0;
}

int copy_pmi_polylines(const PMIAttrHead* source, PMIAttrHead* target) {
  // Copying a record onto itself must stop here, since freeing the target would destroy the
  // source.
  if (!source || !target || source == target) return 0;
  free_head(target);
  target->name = copy_text(source->name);
  // Ownership is claimed only when a copy was really made.
  target->name_owned = target->name != nullptr;
  target->header_ints[0] = source->header_ints[0];
  target->frame_kind = source->frame_kind;
  std::memcpy(target->frame_points, source->frame_points, sizeof target->frame_points);
  if (source->text_entries && source->ntext_entries > 0) {
    target->text_entries = new pmi_text_entry[source->ntext_entries];
    target->ntext_entries = source->ntext_entries;
    for (int i = 0; i < source->ntext_entries; ++i) {
      const pmi_text_entry& s = source->text_entries[i];
      pmi_text_entry& t = target->text_entries[i];
      t.name = copy_text(s.name);
      std::memcpy(t.values, s.values, sizeof t.values);
      t.unused = s.unused;
      t.coords_per_point = s.coords_per_point;
      t.nends = s.nends;
      t.ndescriptors = s.ndescriptors;
      t.descriptors = copy_array(s.descriptors, s.ndescriptors);
      t.ends = copy_array(s.ends, s.nends);
      t.coords = copy_array(s.coords, coord_count(s.ends, s.nends, s.coords_per_point));
    }
  }
  target->coords_per_point = source->coords_per_point;
  target->nends = source->nends;
  target->ndescriptors = source->ndescriptors;
  target->descriptors = copy_array(source->descriptors, source->ndescriptors);
  target->ends = copy_array(source->ends, source->nends);
  target->coords = copy_array(source->coords, coord_count(source->ends, source->nends, source->coords_per_point));
  return 0;
}

// Needed besides copy_pmi_polylines, which does not carry the settings over.
int copy_text_size(const PMIAttrHead* source, PMIAttrHead* target) {
  target->settings.char_height = source->settings.char_height;
  target->settings.width_factor = source->settings.width_factor;
  return 0;
}

// Releases what the record holds but not the record, which its owner still has to delete.
int free_pmi_attr_record(PMIAttrHead* record) {
  if (record) free_head(record);
  return 0;
}

// The overload is chosen by the pointer's static type: a generic record passed as a PMIAttrHead
// pointer gets the other one, which does not free its pairs, generic name or kind.
int free_pmi_attr_record(PMIAttrGeneric* record) {
  if (!record) return 0;
  delete[] record->generic_name;
  delete[] record->kind;
  record->generic_name = record->kind = nullptr;
  for (int i = 0; record->pairs && i < record->npairs; ++i) {
    delete[] record->pairs[i].key;
    delete[] record->pairs[i].value;
  }
  delete[] record->pairs;
  record->pairs = nullptr;
  record->npairs = 0;
  free_head(record);
  return 0;
}
