/*
 * Releases and prints the older dimension record, which owns a tree of arrays, text lists and
 * entry lists. Both routines depend on the counts stored in the record: nvals sizes the number
 * arrays and, times four, five of the text lists, while each entry list has a count of its own.
 * Release walks every list to its full length, but the dump stops early on some lists and caps
 * others.
 */
#include "gco/records/dimension.h"

#include <cstring>

#include "framework/run_log.h"

namespace {
// Caps the line, arc and datum listings only. Values and text lists are printed without this
// limit.
constexpr int kDumpEntries = 20;

// The list array is deleted after its texts because the loop reads the text pointers from it.
void free_text_list(gco::text** list, int n) {
  if (!list) return;
  for (int i = 0; i < n; ++i) free_char_block(&list[i]);
  delete[] list;
}

// A plain delete per entry is enough because lines and arcs hold no pointers. An entry type that
// owned memory would need a release routine of its own here.
template <typename T>
void free_entries(T** list, int n) {
  if (!list) return;
  for (int i = 0; i < n; ++i) delete list[i];
  delete[] list;
}

// An 8-byte field may lack its NUL when it came from outside.
const char* field8(const char (&f)[8], char (&buf)[9]) {
  // The result points into the caller's buffer, so it lasts only until the next call with that
  // buffer. The dump therefore makes one call per printed line.
  std::memcpy(buf, f, 8);
  buf[8] = 0;
  return buf;
}

// Stops at the first null entry, unlike the release, which walks all n. With entries 0 and 2 set
// and 1 null, only entry 0 is printed.
void dump_text_list(gco::text* const* list, int n, const char* name) {
  for (int i = 0; list && i < n && list[i]; ++i) {
    progress_info("<Gco_char_block>  rd->%s[%d] ====> \n", name, i);
    dump_gco_text(list[i]);
  }
}

// Serves both dimension and extension lines; name supplies the list's label in the output. A null
// entry prints nothing.
void dump_line(const gco::dimension_line* l, const char* name, int i) {
  if (!l) return;
  progress_info("<char>\t\t rd->%s[%d]->visible = '%c'\n", name, i, l->visible);
  progress_info("<char>\t\t rd->%s[%d]->start_arrow = '%c'\n", name, i, l->start_arrow);
  progress_info("<char>\t\t rd->%s[%d]->end_arrow = '%c'\n", name, i, l->end_arrow);
  progress_info("<double>\t rd->%s[%d]->start.x = %f\n", name, i, l->start.x);
  progress_info("<double>\t rd->%s[%d]->start.y = %f\n", name, i, l->start.y);
  progress_info("<double>\t rd->%s[%d]->end.x = %f\n", name, i, l->end.x);
  progress_info("<double>\t rd->%s[%d]->end.y = %f\n", name, i, l->end.y);
}
}  // namespace

// Three values give 12 entries, and zero or a negative count gives 0, so loops over the result do
// not run.
int dimension_text_list_size(int nvals) { return nvals > 0 ? 4 * nvals : 0; }

// The counts must match the allocated lists when this is called: one that is too large reads past
// a list's end, and one that is too small leaves entries unreleased.
void free_dimension(gco::dimension** d) {
  if (!d || !*d) return;
  gco::dimension* r = *d;
  delete[] r->value;
  delete[] r->lower_tol_value;
  delete[] r->upper_tol_value;
  const int n = dimension_text_list_size(r->nvals);
  free_text_list(r->value_text, n);
  free_text_list(r->upper_tol_text, n);
  free_text_list(r->lower_tol_text, n);
  free_text_list(r->prefix, n);
  free_text_list(r->suffix, n);
  // This list has a fixed length that does not depend on nvals, so it is released in full even for
  // a dimension without values.
  free_text_list(r->text, DIMENSION_FREE_TEXTS);
  free_entries(r->dimline, r->ndimline);
  free_entries(r->extline, r->nextline);
  free_entries(r->dimarc, r->ndimarc);
  free_entries(r->datum, r->ndatum);
  // The appearance holds only numbers and characters in place, so nothing below it needs
  // releasing.
  delete r->appearance;
  delete r;
  *d = nullptr;
}

void dump_gco_dimension(const gco::dimension* d) {
  if (!d) return;
  char buf[9];
  progress_info("----------- GCO DIMENSION OBJECT STRUCTURE -----------\n");
  progress_info("<int>\t\t rd->dim_type = %d\n", d->dim_type);
  progress_info("<int>\t\t rd->sub_type = %d\n", d->sub_type);
  if (const gco::dimension_appearance* a = d->appearance) {
    progress_info("<int>\t\t rd->appearance->standard = %d\n", a->standard);
    progress_info("<char>\t\t rd->appearance->value_show = '%c'\n", a->value_show);
    progress_info("<char>\t\t rd->appearance->prefix_show = '%c'\n", a->prefix_show);
    progress_info("<char>\t\t rd->appearance->suffix_show = '%c'\n", a->suffix_show);
    progress_info("<char>\t\t rd->appearance->text_show = '%c'\n", a->text_show);
    progress_info("<int>\t\t rd->appearance->linear_precision = %d\n", a->linear_precision);
    progress_info("<int>\t\t rd->appearance->toler_precision = %d\n", a->toler_precision);
    progress_info("<char>\t\t rd->appearance->angular_precision = '%c'\n", a->angular_precision);
    progress_info("<char>\t\t rd->appearance->decimal_separator = '%c'\n", a->decimal_separator);
    progress_info("<char>\t\t rd->appearance->tolerance_show = '%c'\n", a->tolerance_show);
    // The three 8-character fields go through field8 because %s needs a terminator, and a full
    // field has none.
    progress_info("<char*>\t rd->appearance->tolerance_type = %s\n", field8(a->tolerance_type, buf));
    progress_info("<char>\t\t rd->appearance->dual_mode = '%c'\n", a->dual_mode);
    progress_info("<char*>\t rd->appearance->first_mode = %s\n", field8(a->first_mode, buf));
    progress_info("<char*>\t rd->appearance->second_mode = %s\n", field8(a->second_mode, buf));
    progress_info("<int>\t\t rd->appearance->arrow_type = %d\n", a->arrow_type);
    progress_info("<char>\t\t rd->appearance->arrows_in = '%c'\n", a->arrows_in);
    progress_info("<double>\t rd->appearance->arrow_diam = %f\n", a->arrow_diam);
    progress_info("<double>\t rd->appearance->arrow_length = %f\n", a->arrow_length);
  } else {
    // A missing appearance is printed as 0, so the output tells it apart from one whose fields are
    // all zero.
    progress_info("<int>\t\t rd->appearance = 0\n");
  }
  progress_info("<int>\t\t rd->picture_number = %d\n", d->picture_number);
  progress_info("<int>\t\t rd->nvals = %d\n", d->nvals);
  progress_info("<double>\t rd->value_factor = %f\n", d->value_factor);
  // Values and tolerances are printed together per index. Each array is tested on its own, so a
  // record may lack one of them and still print the others.
  for (int i = 0; i < d->nvals; ++i) {
    if (d->value) progress_info("<double>\t rd->value[%d] = %f\n", i, d->value[i]);
    if (d->lower_tol_value)
      progress_info("<double>\t rd->lower_tol_value[%d] = %f\n", i, d->lower_tol_value[i]);
    if (d->upper_tol_value)
      progress_info("<double>\t rd->upper_tol_value[%d] = %f\n", i, d->upper_tol_value[i]);
  }
  // The same length formula as in the release, so dump and release agree on where these lists end.
  const int n = dimension_text_list_size(d->nvals);
  dump_text_list(d->value_text, n, "value_text");
  dump_text_list(d->upper_tol_text, n, "upper_tol_text");
  dump_text_list(d->lower_tol_text, n, "lower_tol_text");
  dump_text_list(d->prefix, n, "prefix");
  dump_text_list(d->suffix, n, "suffix");
  dump_text_list(d->text, DIMENSION_FREE_TEXTS, "text");
  progress_info("<double>\t rd->dim_angle = %f\n", d->dim_angle);
  progress_info("<double>\t rd->proj_angle = %f\n", d->proj_angle);
  progress_info("<char>\t\t rd->associative = '%c'\n", d->associative);
  progress_info("<int>\t\t rd->ndimline = %d\n", d->ndimline);
  // The count above is printed in full even when the entries are cut: with ndimline 25 the output
  // says 25 and lists entries 0 to 19.
  for (int i = 0; d->dimline && i < d->ndimline && i < kDumpEntries; ++i)
    dump_line(d->dimline[i], "dimline", i);
  progress_info("<int>\t\t rd->nextline = %d\n", d->nextline);
  for (int i = 0; d->extline && i < d->nextline && i < kDumpEntries; ++i)
    dump_line(d->extline[i], "extline", i);
  progress_info("<int>\t\t rd->ndimarc = %d\n", d->ndimarc);
  for (int i = 0; d->dimarc && i < d->ndimarc && i < kDumpEntries; ++i) {
    const gco::dimension_arc* a = d->dimarc[i];
    // A null entry is skipped without ending the loop, so later entries keep their true index in
    // the output.
    if (!a) continue;
    progress_info("<char>\t\t rd->dimarc[%d]->visible = '%c'\n", i, a->visible);
    progress_info("<char>\t\t rd->dimarc[%d]->start_arrow = '%c'\n", i, a->start_arrow);
    progress_info("<char>\t\t rd->dimarc[%d]->end_arrow = '%c'\n", i, a->end_arrow);
    progress_info("<double>\t rd->dimarc[%d]->origin.x = %f\n", i, a->origin.x);
    progress_info("<double>\t rd->dimarc[%d]->origin.y = %f\n", i, a->origin.y);
    progress_info("<double>\t rd->dimarc[%d]->radius = %f\n", i, a->radius);
    progress_info("<double>\t rd->dimarc[%d]->start_angle = %f\n", i, a->start_angle);
    progress_info("<double>\t rd->dimarc[%d]->end_angle = %f\n", i, a->end_angle);
  }
  progress_info("<int>\t\t rd->ndatum = %d\n", d->ndatum);
  // As with the other lists, a null list prints only its count, and the index limit counts skipped
  // null entries too.
  for (int i = 0; d->datum && i < d->ndatum && i < kDumpEntries; ++i) {
    const gco::dim_datum* e = d->datum[i];
    if (!e) continue;
    progress_info("<int>\t\t rd->datum[%d]->he_id = %d\n", i, e->he_id);
    progress_info("<int>\t\t rd->datum[%d]->picture = %d\n", i, e->picture);
    progress_info("<int>\t\t rd->datum[%d]->type = %d\n", i, e->type);
    progress_info("<int>\t\t rd->datum[%d]->dim_point = %d\n", i, e->dim_point);
  }
  progress_info("---------------------- END ---------------------------\n");
}
