// The older dimension record (type 11): its create routine, which exists beside this
// reader only, and its record reader. The values travel value, upper, lower tolerance, as
// the writer lays them down.
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "framework/run_log.h"
#include "gco/file_reader_records.h"
#include "gco/records/dimension.h"
#include "gco/records/text.h"

namespace {

constexpr const char* kCreate = "create_dimension";

// Takes the array by reference, so sizeof gives 8 and not the size of a pointer. "MM" becomes two
// letters and six zeros; a longer text is cut at 7 characters and stays terminated.
void set_field(char (&field)[8], const char* text) {
  std::memset(field, 0, sizeof field);
  std::strncpy(field, text, sizeof field - 1);
}

// No entries wanted gives null without touching ok; a failed allocation gives null and clears it.
// The caller can thus run a series of allocations and test ok once at the end.
double* zeros(int n, bool* ok) {
  if (n <= 0) return nullptr;
  double* a = new (std::nothrow) double[(size_t)n]();
  if (!a) *ok = false;
  return a;
}

gco::text** empty_texts(int n, bool* ok) {
  if (n <= 0) return nullptr;
  gco::text** a = new (std::nothrow) gco::text*[(size_t)n]();
  if (!a) *ok = false;
  return a;
}

// Makes the pointer array and a default entry behind each pointer. If one entry fails the others
// are still tried, and the null left in its place is dealt with when the caller frees the record.
template <typename T>
T** entries(int n, bool* ok) {
  if (n <= 0) return nullptr;
  T** a = new (std::nothrow) T*[(size_t)n]();
  if (!a) {
    *ok = false;
    return nullptr;
  }
  for (int i = 0; i < n; ++i)
    if (!(a[i] = new (std::nothrow) T())) *ok = false;
  return a;
}

// The record with its arrays for nvals values and its empty text lists.
gco::dimension* new_dimension(int nvals, int ndimline, int nextline, int ndimarc, int ndatum) {
  // Counts below 0 become 0, and each count is stored next to the list it sizes. After a failed
  // allocation free_dimension therefore gets a record with counts beside null lists or null
  // entries and has to accept that. The function then returns d, so it also counts on
  // free_dimension setting the pointer to null.
  gco::dimension* d = new (std::nothrow) gco::dimension();
  if (!d) return nullptr;
  bool ok = true;
  d->appearance = new (std::nothrow) gco::dimension_appearance();
  if (!d->appearance) ok = false;
  d->nvals = nvals > 0 ? nvals : 0;
  d->value = zeros(d->nvals, &ok);
  d->lower_tol_value = zeros(d->nvals, &ok);
  d->upper_tol_value = zeros(d->nvals, &ok);
  // Five text lists share this size, while the free texts have a fixed one. read_parts uses the
  // same two sizes to know how many text slots to read, so the two places must change together.
  const int n = dimension_text_list_size(d->nvals);
  d->value_text = empty_texts(n, &ok);
  d->upper_tol_text = empty_texts(n, &ok);
  d->lower_tol_text = empty_texts(n, &ok);
  d->prefix = empty_texts(n, &ok);
  d->suffix = empty_texts(n, &ok);
  d->text = empty_texts(DIMENSION_FREE_TEXTS, &ok);
  d->ndimline = ndimline > 0 ? ndimline : 0;
  d->dimline = entries<gco::dimension_line>(d->ndimline, &ok);
  d->nextline = nextline > 0 ? nextline : 0;
  d->extline = entries<gco::dimension_line>(d->nextline, &ok);
  d->ndimarc = ndimarc > 0 ? ndimarc : 0;
  d->dimarc = entries<gco::dimension_arc>(d->ndimarc, &ok);
  d->ndatum = ndatum > 0 ? ndatum : 0;
  d->datum = entries<gco::dim_datum>(d->ndatum, &ok);
  if (!ok) free_dimension(&d);
  return d;
}

void set_flags(gco::dimension_line* l, char v, char s, char e) {
  l->visible = v;
  l->start_arrow = s;
  l->end_arrow = e;
}

}  // namespace

// Mode -1 makes a record for nvals values with the default appearance. Mode 0 makes an empty
// record, ignores nvals and returns before the defaults are set. Other modes are reported and give
// null.
gco::dimension* create_dimension(int mode, int nvals) {
  if (mode != -1 && mode != 0) {
    print_gco_error(GCO_ERR_CREATE, kCreate);
    return nullptr;
  }
  gco::dimension* d = new_dimension(mode == -1 ? nvals : 0, 0, 0, 0, 0);
  if (!d) {
    print_gco_error(GCO_ERR_ALLOC, kCreate);
    return nullptr;
  }
  if (mode == 0) return d;
  d->value_factor = 1.0;
  d->associative = 'y';
  gco::dimension_appearance& a = *d->appearance;
  a.value_show = 'y';
  a.prefix_show = 'n';
  a.suffix_show = 'n';
  a.text_show = 'n';
  a.linear_precision = 1;
  a.toler_precision = 3;
  a.angular_precision = 's';
  a.decimal_separator = '.';
  a.tolerance_show = 'y';
  set_field(a.tolerance_type, "+-");
  a.dual_mode = 'n';
  set_field(a.first_mode, "MM");
  set_field(a.second_mode, "IN");
  a.arrow_type = 1;
  a.arrows_in = 'y';
  a.arrow_diam = 1.5;
  a.arrow_length = 5.0;
  return d;
}

// Mode 2700 takes the sizes and single fields from v; any other mode passes on to the simpler
// routine, which looks at nvals alone. The value arrays, texts and datums are left at zero or
// empty, and read_dimension_record fills them afterwards.
gco::dimension* create_dimension(int mode, const dimension_values& v) {
  if (mode != 2700) return create_dimension(mode, v.nvals);
  gco::dimension* d = new_dimension(v.nvals, v.ndimline, v.nextline, v.ndimarc, v.ndatum);
  if (!d) {
    print_gco_error(GCO_ERR_ALLOC, kCreate);
    return nullptr;
  }
  d->dim_type = v.dim_type;
  d->sub_type = v.sub_type;
  *d->appearance = v.appearance;
  // The three texts of the appearance are fields of 8 characters.
  d->appearance->tolerance_type[7] = d->appearance->first_mode[7] = d->appearance->second_mode[7] = 0;
  d->picture_number = v.picture_number;
  d->value_factor = v.value_factor;
  d->dim_angle = v.dim_angle;
  d->proj_angle = v.proj_angle;
  d->associative = v.associative;
  // Starting flags: dimension lines and arcs are visible with both arrows, extension lines visible
  // without arrows. The reader overwrites them for the entries it has read, so they last in
  // entries that a failed read did not reach.
  for (int i = 0; i < d->ndimline; ++i) set_flags(d->dimline[i], 'y', 'y', 'y');
  for (int i = 0; i < d->nextline; ++i) set_flags(d->extline[i], 'y', 'n', 'n');
  for (int i = 0; i < d->ndimarc; ++i) {
    d->dimarc[i]->visible = 'y';
    d->dimarc[i]->start_arrow = 'y';
    d->dimarc[i]->end_arrow = 'y';
  }
  return d;
}

namespace {

// What a reader holds until the record is made: owned texts by list.
struct dimension_parts {
  dimension_values v;
  std::vector<double> value, upper, lower;
  std::vector<gco::text*> texts[6];
  std::vector<gco::dimension_line> dimlines, extlines;
  std::vector<gco::dimension_arc> arcs;
  std::vector<gco::dim_datum> datums;
  // Frees the texts still held here, for instance when no record could be made. Pointers that went
  // into the record must have been set to null by then, or the record's texts would be freed as
  // well.
  ~dimension_parts() {
    for (auto& list : texts)
      for (gco::text*& t : list) free_char_block(&t);
  }
};

// The order of the reads is the layout of the file. Each value is assigned and tested in one
// expression, so the chain stops at the first failure and rc holds its code.
int read_appearance(gco_file_reader* r, gco::dimension_appearance* a) {
  int rc = 0;
  if ((rc = read_gco_int(r, &a->standard)) != 0 || (rc = read_gco_char(r, &a->value_show)) != 0 ||
      (rc = read_gco_char(r, &a->prefix_show)) != 0 || (rc = read_gco_char(r, &a->suffix_show)) != 0 ||
      (rc = read_gco_char(r, &a->text_show)) != 0 || (rc = read_gco_int(r, &a->linear_precision)) != 0 ||
      (rc = read_gco_int(r, &a->toler_precision)) != 0 || (rc = read_gco_char(r, &a->angular_precision)) != 0 ||
      (rc = read_gco_char(r, &a->decimal_separator)) != 0 || (rc = read_gco_char(r, &a->tolerance_show)) != 0 ||
      (rc = read_gco_string(r, a->tolerance_type, 8)) != 0 || (rc = read_gco_char(r, &a->dual_mode)) != 0 ||
      (rc = read_gco_string(r, a->first_mode, 8)) != 0 || (rc = read_gco_string(r, a->second_mode, 8)) != 0 ||
      (rc = read_gco_int(r, &a->arrow_type)) != 0 || (rc = read_gco_char(r, &a->arrows_in)) != 0 ||
      (rc = read_gco_double(r, &a->arrow_diam)) != 0)
    return rc;
  return read_gco_double(r, &a->arrow_length);
}

// One text slot: 0 for none, anything else and a text block.
int read_text_slot(gco_file_reader* r, std::vector<gco::text*>* list) {
  int flag = 0;
  int rc = read_gco_int(r, &flag);
  if (rc != 0) return rc;
  gco::text* t = nullptr;
  if (flag != 0 && (rc = read_gco_text_block(r, (void**)&t)) != 0) return rc;
  // An empty slot is stored as null rather than skipped, so that position k in the list stays slot
  // k of the record. A text block that failed is not added.
  list->push_back(t);
  return 0;
}

// A line takes 35 bytes: three characters and four doubles. A line is added once it is complete,
// so after a failure *count can be larger than the list; with three lines announced and the second
// cut short, the list holds one.
int read_lines(gco_file_reader* r, int* count, std::vector<gco::dimension_line>* out, const char* what) {
  int rc = read_gco_count(r, count, 0, INT_MAX, 35, what);
  for (int k = 0; rc == 0 && k < *count; ++k) {
    gco::dimension_line l;
    if ((rc = read_gco_char(r, &l.visible)) != 0 || (rc = read_gco_char(r, &l.start_arrow)) != 0 ||
        (rc = read_gco_char(r, &l.end_arrow)) != 0 || (rc = read_gco_double(r, &l.start.x)) != 0 ||
        (rc = read_gco_double(r, &l.start.y)) != 0 || (rc = read_gco_double(r, &l.end.x)) != 0 ||
        (rc = read_gco_double(r, &l.end.y)) != 0)
      break;
    out->push_back(l);
  }
  return rc;
}

// Fills p in file order and stops at the first failure, leaving in p what was complete. The counts
// in p.v can then be larger than the lists beside them.
int read_parts(gco_file_reader* r, dimension_parts& p) {
  dimension_values& v = p.v;
  int format = 0, nvals = 0;
  int rc = 0;
  if ((rc = read_gco_int(r, &format)) != 0 || (rc = read_gco_int(r, &v.dim_type)) != 0 ||
      (rc = read_gco_int(r, &v.sub_type)) != 0 || (rc = read_appearance(r, &v.appearance)) != 0 ||
      (rc = read_gco_int(r, &v.picture_number)) != 0 ||
      (rc = read_gco_count(r, &nvals, 0, INT_MAX / 20, 104, "dimension value")) != 0)
    return rc;
  // Stored once the count has passed its check, since create_dimension sizes the value arrays and
  // text lists by it even after a failed read.
  v.nvals = nvals;
  if ((rc = read_gco_double(r, &v.value_factor)) != 0 || (rc = read_gco_doubles(r, nvals, &p.value)) != 0 ||
      (rc = read_gco_doubles(r, nvals, &p.upper)) != 0 || (rc = read_gco_doubles(r, nvals, &p.lower)) != 0)
    return rc;
  // The groups are the value, upper tolerance, lower tolerance, prefix, suffix and free texts. The
  // lists array in read_dimension_record must keep this order.
  for (int g = 0; g < 6; ++g) {
    const int n = g < 5 ? dimension_text_list_size(nvals) : DIMENSION_FREE_TEXTS;
    for (int k = 0; k < n; ++k)
      if ((rc = read_text_slot(r, &p.texts[g])) != 0) return rc;
  }
  if ((rc = read_gco_double(r, &v.dim_angle)) != 0 || (rc = read_gco_double(r, &v.proj_angle)) != 0 ||
      (rc = read_gco_char(r, &v.associative)) != 0 ||
      (rc = read_lines(r, &v.ndimline, &p.dimlines, "dimension line")) != 0 ||
      (rc = read_lines(r, &v.nextline, &p.extlines, "extension line")) != 0 ||
      (rc = read_gco_count(r, &v.ndimarc, 0, INT_MAX, 43, "dimension arc")) != 0)
    return rc;
  // An arc takes 43 bytes, three characters and five doubles, and a datum further down 16 bytes,
  // four ints. Both are read into a local and added when complete, so a half-read entry never
  // reaches the record.
  for (int k = 0; k < v.ndimarc; ++k) {
    gco::dimension_arc a;
    if ((rc = read_gco_char(r, &a.visible)) != 0 || (rc = read_gco_char(r, &a.start_arrow)) != 0 ||
        (rc = read_gco_char(r, &a.end_arrow)) != 0 || (rc = read_gco_double(r, &a.origin.x)) != 0 ||
        (rc = read_gco_double(r, &a.origin.y)) != 0 || (rc = read_gco_double(r, &a.radius)) != 0 ||
        (rc = read_gco_double(r, &a.start_angle)) != 0 || (rc = read_gco_double(r, &a.end_angle)) != 0)
      return rc;
    p.arcs.push_back(a);
  }
  if ((rc = read_gco_count(r, &v.ndatum, 0, INT_MAX, 16, "datum")) != 0) return rc;
  for (int k = 0; k < v.ndatum; ++k) {
    gco::dim_datum e;
    if ((rc = read_gco_int(r, &e.he_id)) != 0 || (rc = read_gco_int(r, &e.picture)) != 0 ||
        (rc = read_gco_int(r, &e.type)) != 0 || (rc = read_gco_int(r, &e.dim_point)) != 0)
      return rc;
    p.datums.push_back(e);
  }
  return 0;
}

}  // namespace

int read_dimension_record(gco_file_reader* r, void** place) {
  dimension_parts p;
  const int rc = read_parts(r, p);
  // Made from what was read, also when the read stopped early.
  gco::dimension* d = create_dimension(2700, p.v);
  // Without a record, the destructor of p frees the texts read so far.
  if (!d) return -1;
  // The copies run over what was read, not over the counts of the record. If three dimension lines
  // were announced and one was read, entry 0 gets its values and entries 1 and 2 keep the ones
  // create_dimension gave them.
  for (size_t k = 0; k < p.value.size(); ++k) d->value[k] = p.value[k];
  for (size_t k = 0; k < p.upper.size(); ++k) d->upper_tol_value[k] = p.upper[k];
  for (size_t k = 0; k < p.lower.size(); ++k) d->lower_tol_value[k] = p.lower[k];
  gco::text** lists[6] = {d->value_text, d->upper_tol_text, d->lower_tol_text, d->prefix, d->suffix, d->text};
  for (int g = 0; g < 6; ++g)
    for (size_t k = 0; k < p.texts[g].size(); ++k) {
      // Ownership of the text moves to the record here. Clearing the pointer in p keeps the
      // destructor from freeing a text the record now holds.
      lists[g][k] = p.texts[g][k];
      p.texts[g][k] = nullptr;
    }
  for (size_t k = 0; k < p.dimlines.size(); ++k) *d->dimline[k] = p.dimlines[k];
  for (size_t k = 0; k < p.extlines.size(); ++k) *d->extline[k] = p.extlines[k];
  for (size_t k = 0; k < p.arcs.size(); ++k) *d->dimarc[k] = p.arcs[k];
  for (size_t k = 0; k < p.datums.size(); ++k) *d->datum[k] = p.datums[k];
  *place = d;
  // The record is in *place even when rc reports a failure, so the caller has to free it in both
  // cases.
  return rc;
}
