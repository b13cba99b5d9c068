// Record readers of the primitive solid (with the sub-record of each of its kinds, its
// feature information, contours and fillets) and of the CSG solid. The sub-records are
// read by the same field tables the records are made, copied, freed and written by, so
// the file order is the table order for every kind.
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "framework/run_log.h"
#include "gco/file_reader_records.h"
#include "gco/records/cont_def.h"
#include "gco/records/csol.h"
#include "gco/records/feature_info.h"
#include "gco/records/fillet.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_fields.h"
#include "gco/records/psol_subrecords.h"

namespace {

using K = psol_field_kind;

// The message goes out through "%s", so a percent sign in it is printed as it stands. The constant
// -1 lets a reader report and fail in one return statement.
int creation_failed(const char* message) {
  progress_error("%s", message);
  return -1;
}

// The word of a kind's creation message ("Error in creation of primitive %s object").
const char* kind_word(int kind) {
  // Kinds 10, 11, 14, 15 and 31 of the range 1 to 31 have no word here and give null, as does a
  // number outside the range. report_kind then prints nothing, except for kind 11, whose text it
  // holds itself.
  switch (kind) {
    case 1: case 3: case 4: case 5: return "rotation";
    case 2: return "parallelepiped";
    case 6: return "rotational sweep";
    case 7: return "pipe";
    case 8: case 27: return "linear sweep";
    case 9: return "pyramid";
    case 12: return "offset";
    case 13: return "project";
    case 16: return "hole feature";
    case 17: return "slot feature";
    case 18: return "groove feature";
    case 19: return "pocket feature";
    case 20: return "boss feature";
    case 21: return "pad feature";
    case 22: return "user defined feature";
    case 23: case 30: return "fillet feature";
    case 24: return "draft feature";
    case 25: return "chamfer feature";
    case 26: return "shell feature";
    case 28: return "instance";
    case 29: return "transform";
    default: return nullptr;
  }
}

// Kind 11 is handled apart because its message does not end in "object" and so does not fit the
// shared pattern. A kind without a word stays silent: a thickness group, read as kind 31 inside
// another record, leaves the creation message to the record that holds it.
void report_kind(int kind) {
  if (kind == 11) {
    progress_error("Error in creation of primitive close surface\n");
    return;
  }
  const char* word = kind_word(kind);
  if (word) progress_error("Error in creation of primitive %s object\n", word);
}

// A count and that many ints (ids are kept as read).
int read_id_list(gco_file_reader* r, int* n, std::vector<int32_t>* ids, const char* count_what) {
  // The ints are read only after the count was accepted, so *n and the size of the list agree on
  // success. A count of 0 is valid and leads to an empty list. count_what names the list for the
  // count check.
  int rc = read_gco_count(r, n, 0, INT_MAX, 4, count_what);
  if (rc == 0) rc = read_gco_ints(r, *n, ids);
  return rc;
}

// Null has two meanings here: an empty list, or no memory. A caller has to look at its own count
// to tell them apart, as the id_list case of read_field does with n > 0.
int32_t* dup_ints(const std::vector<int32_t>& v) {
  if (v.empty()) return nullptr;
  int32_t* a = new (std::nothrow) int32_t[v.size()];
  if (a) std::memcpy(a, v.data(), v.size() * sizeof(int32_t));
  return a;
}

// Texts read for a list, released with their holder.
struct texts {
  std::vector<char*> list;
  ~texts() {
    for (char* t : list) delete[] t;
  }
  // A text joins the list only once its read succeeded, and the destructor then releases it with
  // delete[]. After a failure at text 3 of 5, the list holds two texts and both are released when
  // the holder goes out of scope.
  int read(gco_file_reader* r, int n) {
    for (int k = 0; k < n; ++k) {
      char* t = nullptr;
      int rc = read_gco_string(r, &t);
      if (rc != 0) return rc;
      list.push_back(t);
    }
    return 0;
  }
};

}  // namespace

// Reads in strict file order, each step running only while rc is still 0, so the first failure
// stops the reading. *out is written on success alone; read_sub_record relies on this, since it
// stores its feature pointer in the template even after a failed read.
int read_feature_info(gco_file_reader* r, gco::feature_info** out) {
  int code = 0, n_edges = 0, n_faces = 0, n_extra = 0, n_base = 0;
  std::vector<int32_t> edges, faces, flags, extra, base;
  double location[3], direction[3], ref_direction[3];
  int rc = read_gco_int(r, &code);
  if (rc == 0) rc = read_id_list(r, &n_edges, &edges, "feature edge");
  if (rc == 0) rc = read_id_list(r, &n_faces, &faces, "feature face");
  // The flags have no count of their own in the file: there is one per feature face. With n_faces
  // 2, two face ids are followed directly by two flags, and the location starts after them.
  if (rc == 0) rc = read_gco_ints(r, n_faces, &flags);
  if (rc == 0) rc = read_gco_double3(r, location);
  if (rc == 0) rc = read_gco_double3(r, direction);
  if (rc == 0) rc = read_gco_double3(r, ref_direction);
  if (rc == 0) rc = read_id_list(r, &n_extra, &extra, "feature extra id");
  if (rc == 0) rc = read_id_list(r, &n_base, &base, "feature base face");
  if (rc != 0) return creation_failed("Error in creation of feature info structure\n");
  gco::feature_info* f = create_feature_info(2600, code, n_edges, edges.data(), n_faces, faces.data(),
                                             flags.data(), location, direction, ref_direction, n_extra,
                                             extra.data(), n_base, base.data());
  if (!f) return creation_failed("Error in creation of feature info structure\n");
  *out = f;
  return 0;
}

// One count governs three lists that follow each other: n curve ids, then n doubles, then n texts.
// They are not interleaved, so for n = 2 the order is id, id, value, value, text, text. The arrays
// and texts belong to local holders and end with this call.
int read_cont_dom(gco_file_reader* r, gco::cont_dom** out) {
  const char* message = "Error in creation of contour domain structure\n";
  int n = 0;
  std::vector<int32_t> ids;
  std::vector<double> values;
  texts exps;
  int rc = read_id_list(r, &n, &ids, "contour curve");
  if (rc == 0) rc = read_gco_doubles(r, n, &values);
  if (rc == 0) rc = exps.read(r, n);
  if (rc != 0) return creation_failed(message);
  gco::cont_dom* d = create_cont_dom(2600, n, ids.data(), values.data(), exps.list.data());
  if (!d) return creation_failed(message);
  *out = d;
  return 0;
}

int read_cont_sol(gco_file_reader* r, gco::cont_sol** out) {
  const char* message = "Error in creation of contour solid structure\n";
  int n = 0;
  if (read_gco_count(r, &n, 0, INT_MAX, 4, "contour domain") != 0) return creation_failed(message);
  // The entries start as null so that the release loop below can run over the whole list, even
  // when reading stopped halfway.
  std::vector<gco::cont_dom*> doms((size_t)n, nullptr);
  int rc = 0;
  for (int k = 0; k < n && rc == 0; ++k) rc = read_cont_dom(r, &doms[(size_t)k]);
  int flag = 0;
  if (rc == 0) rc = read_gco_int(r, &flag);
  gco::cont_sol* s = rc == 0 ? create_cont_sol(2600, n, doms.data(), flag) : nullptr;
  // The domains read here are released on success as well as on failure, so the contour solid must
  // not depend on these pointers after its create call.
  for (gco::cont_dom*& d : doms) free_cont_dom(&d);
  if (!s) return creation_failed(message);
  *out = s;
  return 0;
}

// Nesting runs definition, solids, domains. A failure deep inside is reported once per level on
// the way out: a bad domain gives the domain message, then the solid message, then this one. The
// nine frame values come after all the solids.
int read_cont_def(gco_file_reader* r, gco::cont_def** out) {
  const char* message = "Error in creation of contour definition structure\n";
  int n = 0;
  if (read_gco_count(r, &n, 0, INT_MAX, 4, "contour solid") != 0) return creation_failed(message);
  std::vector<gco::cont_sol*> sols((size_t)n, nullptr);
  int rc = 0;
  for (int k = 0; k < n && rc == 0; ++k) rc = read_cont_sol(r, &sols[(size_t)k]);
  double frame[9];
  if (rc == 0) rc = read_gco_double9(r, frame);
  gco::cont_def* d = rc == 0 ? create_cont_def(2600, n, sols.data(), frame) : nullptr;
  // Same pattern as in read_cont_sol: null entries from the start, one release loop for both
  // outcomes, and only then the test for failure.
  for (gco::cont_sol*& s : sols) free_cont_dom_list(&s);
  if (!d) return creation_failed(message);
  *out = d;
  return 0;
}

int read_fillet_point(gco_file_reader* r, gco::fillet_point** out) {
  const char* message = "Error in creation of fillet point structure\n";
  double radius = 0, parameter = 0, spare_double = 0;
  int spare_int = 0;
  std::string text;
  // The || chain fixes the file order, because operands are evaluated left to right and the first
  // failure skips the rest. Reordering them would shift every later value.
  if (read_gco_double(r, &radius) != 0 || read_gco_string(r, &text) != 0 ||
      read_gco_double(r, &parameter) != 0 || read_gco_int(r, &spare_int) != 0 ||
      read_gco_double(r, &spare_double) != 0)
    return creation_failed(message);
  gco::fillet_point* p = create_fillet_point(2600, radius, text.c_str(), parameter, spare_int, spare_double);
  if (!p) return creation_failed(message);
  *out = p;
  return 0;
}

// Each of the two doubles is followed by its own text, and the point count comes last, before the
// points themselves. The points are read into a null-filled list and released after the create
// call whatever its result.
int read_fillet_edge(gco_file_reader* r, gco::fillet_edge** out) {
  const char* message = "Error in creation of fillet edge structure\n";
  int form = 0, edge = 0, cliff = 0, n = 0;
  double a = 0, b = 0;
  std::string text_a, text_b;
  int rc = read_gco_int(r, &form);
  if (rc == 0) rc = read_gco_int(r, &edge);
  if (rc == 0) rc = read_gco_int(r, &cliff);
  if (rc == 0) rc = read_gco_double(r, &a);
  if (rc == 0) rc = read_gco_string(r, &text_a);
  if (rc == 0) rc = read_gco_double(r, &b);
  if (rc == 0) rc = read_gco_string(r, &text_b);
  if (rc == 0) rc = read_gco_count(r, &n, 0, INT_MAX, 28, "fillet point");
  if (rc != 0) return creation_failed(message);
  std::vector<gco::fillet_point*> points((size_t)n, nullptr);
  for (int k = 0; k < n && rc == 0; ++k) rc = read_fillet_point(r, &points[(size_t)k]);
  gco::fillet_edge* e = rc == 0 ? create_fillet_edge(2600, form, edge, cliff, a, text_a.c_str(), b,
                                                     text_b.c_str(), n, points.data())
                                : nullptr;
  for (gco::fillet_point*& p : points) free_fillet_point(&p);
  if (!e) return creation_failed(message);
  *out = e;
  return 0;
}

namespace {

// Declared ahead because the two routines call each other: read_field reads a thickness group as a
// complete sub-record, with its own feature information, through read_sub_record.
int read_sub_record(gco_file_reader* r, const psol_sub_desc& d, int format, int kind, void** out);

// One field of a sub-record into the template record t (whose feature is set).
int read_field(gco_file_reader* r, const psol_field& f, void* t, int format, int kind) {
  switch (f.kind) {
    case K::i32:
      return read_gco_int(r, psol_field_at<int32_t>(t, f.off));
    case K::f64:
      return read_gco_double(r, psol_field_at<double>(t, f.off));
    case K::pair: {
      double* v = psol_field_at<double>(t, f.off);
      // The double goes into the template first, since the older layout below derives the text
      // from it.
      int rc = read_gco_double(r, v);
      if (rc != 0) return rc;
      if (format < 8 && kind == 12) {
        // The older offset layout has no expressions: they are the values as text.
        char buf[40];
        // Sixteen significant digits, with trailing zeros dropped: 2.5 becomes "2.5". The longest
        // result of this format, with sign and three-digit exponent, is 23 characters and fits the
        // buffer.
        std::snprintf(buf, sizeof buf, "%.16g", *v);
        char* text = new (std::nothrow) char[std::strlen(buf) + 1];
        if (!text) return -1;
        std::strcpy(text, buf);
        *psol_field_at<char*>(t, f.off2) = text;
        return 0;
      }
      return read_gco_string(r, psol_field_at<char*>(t, f.off2));
    }
    case K::ipair: {
      int rc = read_gco_int(r, psol_field_at<int32_t>(t, f.off));
      return rc != 0 ? rc : read_gco_string(r, psol_field_at<char*>(t, f.off2));
    }
    case K::vec3:
    case K::unit_vec3:
    case K::f64x3:
      return read_gco_double3(r, psol_field_at<double>(t, f.off));
    case K::frame9:
      return read_gco_double9(r, psol_field_at<double>(t, f.off));
    case K::matrix12:
      for (int k = 0; k < 12; ++k) {
        int rc = read_gco_double(r, &psol_field_at<double>(t, f.off)[k]);
        if (rc != 0) return rc;
      }
      return 0;
    case K::text3:
      // Each text is stored in the template as soon as it is read, so when the second fails the
      // first is already owned by the template and is released with it.
      for (int k = 0; k < 3; ++k) {
        int rc = read_gco_string(r, &psol_field_at<char*>(t, f.off)[k]);
        if (rc != 0) return rc;
      }
      return 0;
    case K::i32x5:
      for (int k = 0; k < 5; ++k) {
        int rc = read_gco_int(r, &psol_field_at<int32_t>(t, f.off)[k]);
        if (rc != 0) return rc;
      }
      return 0;
    case K::id_list: {
      int n = 0;
      std::vector<int32_t> ids;
      int rc = read_id_list(r, &n, &ids, f.name);
      if (rc != 0) return rc;
      // Count and array are stored together, and only after the copy succeeded, so the template
      // never holds a count without its ids.
      int32_t* a = dup_ints(ids);
      if (n > 0 && !a) return -1;
      *psol_field_at<int32_t*>(t, f.off2) = a;
      *psol_field_at<int32_t>(t, f.off) = n;
      return 0;
    }
    case K::profile:
      return read_cont_def(r, psol_field_at<gco::cont_def*>(t, f.off));
    case K::thick_groups:
    case K::fillet_edges: {
      int n = 0;
      int rc = read_gco_count(r, &n, 0, INT_MAX, 16, f.name);
      // A count of 0 is a success that leaves both template fields as the make routine set them.
      if (rc != 0 || n == 0) return rc;
      // The trailing () fills the list with nulls. List and count go into the template before any
      // element is read, so a failure at element k leaves k finished entries, and nulls after the
      // failed one, for psol_sub_free to release.
      void** list = new (std::nothrow) void*[(size_t)n]();
      if (!list) return -1;
      *psol_field_at<void**>(t, f.off2) = list;
      *psol_field_at<int32_t>(t, f.off) = n;
      for (int k = 0; k < n; ++k) {
        rc = f.kind == K::thick_groups
                 ? read_sub_record(r, pthck_desc(), format, 31, &list[k])
                 : read_fillet_edge(r, reinterpret_cast<gco::fillet_edge**>(&list[k]));
        if (rc != 0) return rc;
      }
      return 0;
    }
    case K::thick_values: {
      // The number of values is not in the file at this point; it is the face count of the feature
      // information. The feature must therefore be in the template before the fields are read.
      // Without faces nothing is consumed.
      const gco::feature_info* feature = psol_sub_feature(t);
      const int n = feature && feature->n_faces > 0 ? feature->n_faces : 0;
      if (n == 0) return 0;
      std::vector<double> values;
      int rc = read_gco_doubles(r, n, &values);
      if (rc != 0) return rc;
      double* v = new (std::nothrow) double[(size_t)n];
      char** e = new (std::nothrow) char*[(size_t)n]();
      *psol_field_at<double*>(t, f.off) = v;
      *psol_field_at<char**>(t, f.off2) = e;
      // Tested after both pointers were stored in the template, so if just one allocation fails
      // the other array still has an owner.
      if (!v || !e) return -1;
      std::memcpy(v, values.data(), (size_t)n * sizeof(double));
      for (int k = 0; k < n; ++k) {
        rc = read_gco_string(r, &e[k]);
        if (rc != 0) return rc;
      }
      return 0;
    }
  }
  // Reached for a field kind with no case above: nothing is read and the field counts as done. A
  // new kind that does occupy space in the file needs its own case, or every later field is read
  // from the wrong position.
  return 0;
}

// A sub-record of the table d: its feature information, then its fields in table order,
// read into a template that the create routine copies. Nothing is made from a part read.
int read_sub_record(gco_file_reader* r, const psol_sub_desc& d, int format, int kind, void** out) {
  void* t = d.make();
  if (!t) return -1;
  gco::feature_info* feature = nullptr;
  // The feature information comes before the table fields in the file. A failure here skips the
  // field loop through rc and still passes through the common release below.
  int rc = read_feature_info(r, &feature);
  *static_cast<gco::feature_info**>(t) = feature;
  // Points to the countersink field once the loop has met it. The older hole layout can repeat
  // that value only if the table lists the countersink before the counterbore.
  const psol_field* csunk = nullptr;
  for (int i = 0; i < d.nfields && rc == 0; ++i) {
    const psol_field& f = d.fields[i];
    // The older hole layout has no counterbore diameter: it repeats the countersink one.
    if (format < 8 && kind == 16 && f.off == offsetof(gco::phole, cbore_diameter) && csunk) {
      *psol_field_at<double>(t, f.off) = *psol_field_at<double>(t, csunk->off);
      const char* text = *psol_field_at<char*>(t, csunk->off2);
      // The text is duplicated rather than shared, because the template owns each of its texts and
      // would otherwise release the same one twice.
      char* copy = new (std::nothrow) char[std::strlen(text) + 1];
      if (!copy) {
        rc = -1;
        break;
      }
      std::strcpy(copy, text);
      *psol_field_at<char*>(t, f.off2) = copy;
      continue;
    }
    if (kind == 16 && f.off == offsetof(gco::phole, csunk_diameter)) csunk = &f;
    rc = read_field(r, f, t, format, kind);
  }
  // Creation is attempted only after a complete read, and a null result covers both a failed read
  // and a failed create.
  void* made = rc == 0 ? psol_sub_create(d, 2600, feature, t) : nullptr;
  if (made) {
    // The create step makes unit vectors of some directions; the file's values stand.
    for (int i = 0; i < d.nfields; ++i)
      if (d.fields[i].kind == K::unit_vec3)
        std::memcpy(psol_field_at<double>(made, d.fields[i].off), psol_field_at<double>(t, d.fields[i].off),
                    3 * sizeof(double));
  }
  // Must stay after the unit vector copy, which still reads from the template. It runs on success
  // too, as the created record is separate from the template.
  psol_sub_free(d, &t);
  if (!made) {
    report_kind(kind);
    // A read failure keeps its own code; if all values were read and only the creation failed, rc
    // is 0 and -1 is returned in its place.
    return rc != 0 ? rc : -1;
  }
  *out = made;
  return 0;
}

// Unlike read_plane_record, this makes no plane from a partial read: any failed value ends with
// the message and no plane.
int read_plane_values(gco_file_reader* r, void** out) {
  double abcd[4], org[3], uvec[3], vvec[3];
  if (read_gco_double4(r, abcd) != 0 || read_gco_double3(r, org) != 0 || read_gco_double3(r, uvec) != 0 ||
      read_gco_double3(r, vvec) != 0)
    return creation_failed("Error in creation of plane object\n");
  gco::plane* p = create_plane(2500, abcd[0], abcd[1], abcd[2], abcd[3], org, uvec, vvec);
  if (!p) return creation_failed("Error in creation of plane object\n");
  // The create routine may adjust the frame, so both directions and the origin are set back to the
  // file's values. The four coefficients are not rewritten here.
  std::memcpy(p->uvec, uvec, sizeof uvec);
  std::memcpy(p->vvec, vvec, sizeof vvec);
  std::memcpy(p->org, org, sizeof org);
  *out = p;
  return 0;
}

}  // namespace

// Dispatches on the kind: 14 and 15 carry just an integer id, 10 a plane without feature
// information, and the others go through their field table. The format is passed on because kinds
// 12 and 16 have a different layout below 8.
int read_psol_record(gco_file_reader* r, void** place) {
  int format = 0, kind = 0;
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_int(r, &kind);
  if (rc != 0) return rc;
  gco::psol* p = create_psol(2600, kind);
  if (!p) return -1;
  *place = p;  // the record stays in the slot whatever its sub-record does
  if (kind == 14 || kind == 15) return read_gco_int(r, &p->prim_id);
  if (kind == 10) return read_plane_values(r, &p->prim);
  // The range test comes first so that the table lookup is never asked about a number outside 1 to
  // 31. A kind of 40 is reported as unrecognised and returns -1, with the psol still in *place.
  const psol_sub_desc* d = kind >= 1 && kind <= 31 ? psol_sub_desc_of(kind) : nullptr;
  if (!d) {
    progress_error("Error unrecognised primitive type %d\n", kind);
    return -1;
  }
  return read_sub_record(r, *d, format, kind, &p->prim);
}

int read_csol_record(gco_file_reader* r, void** place) {
  int format = 0, n = 0, m = 0;
  std::vector<int32_t> opers, ids, breps;
  int rc = read_gco_int(r, &format);
  // The upper limit INT_MAX / 3 keeps 3 * n, used in the next read, within an int.
  if (rc == 0) rc = read_gco_count(r, &n, 0, INT_MAX / 3, 16, "CSG operation");
  // Three ints per operation, all operations first, then one id per operation. For n = 2 that is
  // six ints followed by two ids.
  if (rc == 0) rc = read_gco_ints(r, 3 * n, &opers);
  // Operands (ids when positive, results of operations when negative) are kept as read.
  if (rc == 0) rc = read_gco_ints(r, n, &ids);
  // Formats below 4 have no B-rep list; m then stays 0 and the record is created with an empty
  // one.
  if (rc == 0 && format >= 4) rc = read_id_list(r, &m, &breps, "CSG B-rep");
  if (rc != 0) return -1;
  gco::csol* c = create_csol(2800, n, opers.data(), ids.data(), m, breps.data());
  if (!c) return creation_failed("Error in creation of csol object\n");
  *place = c;
  return 0;
}
