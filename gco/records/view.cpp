/*
 * Creates, copies, frees and lists view records, which own a name, two bit masks and an optional
 * view_parms block. Modes 1600, 1601 and 1602 each belong to one long create_view form; all three
 * build the record through filled, and the last two then set their extra fields. Any other mode
 * goes to the short form, which knows only 0 and -1. copy_view uses mode 1602, so a copy gets its
 * own arrays in the same way as a new view. Half-built records are always undone through release.
 */
#include "gco/records/view.h"

#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <new>

#include "framework/run_log.h"
#include "gco/records/graphics.h"

namespace {
// Both masks of the mode -1 view are sized from this count, which is also stored in the record as
// their bit count.
constexpr int kDefaultMaskBits = 256;

// Also called on records whose construction stopped half way, so it depends on a new view starting
// with null in the four owned pointers. Deleting null does nothing, so whichever of them were
// never allocated need no test.
void release(gco::view* v) {
  delete[] v->name;
  delete[] v->layer_mask;
  delete[] v->entity_mask;
  delete v->parms;
  delete v;
}

// A null result alone does not mean failure: a words value of 0 or less also gives null and leaves
// ok alone. ok is only ever cleared here, never set, so the caller starts it at true and can pass
// the same flag through several calls.
uint16_t* new_mask(const uint16_t* src, int words, bool all_set, bool* ok) {
  if (words <= 0) return nullptr;
  uint16_t* m = new (std::nothrow) uint16_t[(size_t)words]();
  if (!m) {
    *ok = false;
    return nullptr;
  }
  // src wins over all_set, which matters only without a source. If src is given it must hold at
  // least words entries.
  for (int i = 0; i < words; ++i) m[i] = src ? src[i] : all_set ? 0xFFFF : 0;
  return m;
}

// The record of the filling modes, or null (reported).
gco::view* filled(const char* name, int number, int drawing_id, double min_x, double min_y,
                  double max_x, double max_y, double zmin, double zmax, double scale_x,
                  double scale_y, double origin_x, double origin_y, const double* model_to_draw,
                  int layer_mask_count, const uint16_t* layer_mask, int entity_mask_count,
                  const uint16_t* entity_mask, const gco::view_parms* parms) {
  gco::view* v = new (std::nothrow) gco::view();
  if (!v) {
    print_gco_error(GCO_ERR_ALLOC, "create_view");
    return nullptr;
  }
  // One flag gathers the failures of all four allocations. Once it is false the remaining ones are
  // skipped, and the single exit below releases whatever was made and reports once.
  bool ok = true;
  if (name) {
    // The count includes the NUL, so "TOP" takes 4 bytes and the memcpy brings the terminator
    // along.
    const size_t n = std::strlen(name) + 1;
    v->name = new (std::nothrow) char[n];
    if (v->name)
      std::memcpy(v->name, name, n);
    else
      ok = false;
  }
  // The test is for non-zero rather than positive because a negative layer count still has words.
  // A count with a null layer_mask gives a mask of zero words, not a missing mask.
  if (ok && layer_mask_count != 0)
    v->layer_mask = new_mask(layer_mask, view_layer_mask_words(layer_mask_count), false, &ok);
  // Here a count of 0 or less means no mask, unlike the layer mask above.
  if (ok && entity_mask_count > 0)
    v->entity_mask = new_mask(entity_mask, drawing_mask_words(entity_mask_count), false, &ok);
  if (ok && parms) {
    // The view gets its own block, which release deletes later; the caller's block is only read.
    v->parms = new (std::nothrow) gco::view_parms(*parms);
    if (!v->parms) ok = false;
  }
  if (!ok) {
    release(v);
    print_gco_error(GCO_ERR_ALLOC, "create_view");
    return nullptr;
  }
  // The plain fields are filled once nothing more can fail, so the error exit never has to
  // consider them.
  v->number = number;
  v->drawing_id = drawing_id;
  v->extents.min_extent.x = min_x;
  v->extents.min_extent.y = min_y;
  v->extents.max_extent.x = max_x;
  v->extents.max_extent.y = max_y;
  v->zmin = zmin;
  v->zmax = zmax;
  v->scale.x = scale_x;
  v->scale.y = scale_y;
  v->model_origin.x = origin_x;
  v->model_origin.y = origin_y;
  // Reads as many bytes as the whole field holds, so the caller must pass a full matrix stored row
  // after row. Null leaves the matrix as a new view has it.
  if (model_to_draw) std::memcpy(v->model_to_draw, model_to_draw, sizeof v->model_to_draw);
  // The count is stored as given, sign included. Code that needs the size of the layer mask must
  // therefore go through view_layer_mask_words.
  v->layer_mask_count = layer_mask_count;
  v->entity_mask_count = entity_mask_count;
  return v;
}

// size must be the length of names. The range check keeps odd codes in a record from indexing past
// the table: with 3 names, 2 gives the last one, while 3 and -1 give "unknown".
const char* pick(const char* const* names, int size, int code) {
  return code >= 0 && code < size ? names[code] : "unknown";
}

// Codes start at 1, so the empty first entry only keeps the index equal to the code and is never
// returned. 2 gives "Heavy", 4 gives "undefined", 5 gives "unknown" from pick, and 0 gives
// "unknown density".
const char* density_name(int code) {
  static const char* const names[] = {"", "Normal", "Heavy", "Thin", "undefined"};
  if (code < 1) return "unknown density";
  return pick(names, 5, code);
}

// Codes below 1 are answered here and never reach line_font_name.
const char* font_name(int code) {
  if (code < 1) return "unknown style";
  return line_font_name(code);
}
}  // namespace

// Gives the number of 16-bit words for count bits, rounded up: 0 needs 0, 1 and 16 need 1, 17
// needs 2, and -17 also needs 2. The count is widened to 64 bits before the sign is turned,
// because the negative of the smallest int does not fit an int.
int view_layer_mask_words(int count) {
  // A negative count still has its words (the file writes them too).
  const int64_t n = count < 0 ? -(int64_t)count : count;
  return (int)((n + 15) / 16);
}

gco::view* create_view(int mode) {
  // Only the low 16 bits count, so 65535 is taken as -1. The long forms narrow the mode before
  // passing it on, and doing it again changes nothing.
  mode = (int16_t)mode;
  if (mode != 0 && mode != -1) {
    print_gco_error(GCO_ERR_CREATE, "create_view");
    return nullptr;
  }
  gco::view* v = new (std::nothrow) gco::view();
  if (!v) {
    print_gco_error(GCO_ERR_ALLOC, "create_view");
    return nullptr;
  }
  // Mode 0 is the view as its initialisers leave it and needs none of the allocations below.
  if (mode == 0) return v;
  bool ok = true;
  // sizeof counts the NUL of the literal, so this is 8 bytes, exactly what the strcpy writes.
  v->name = new (std::nothrow) char[sizeof "GCOVIEW"];
  if (v->name) std::strcpy(v->name, "GCOVIEW");
  v->layer_mask = new_mask(nullptr, drawing_mask_words(kDefaultMaskBits), true, &ok);
  v->entity_mask = new_mask(nullptr, drawing_mask_words(kDefaultMaskBits), true, &ok);
  // The name and both masks are tested together, so one release covers any mix of failures. The
  // strcpy above is skipped when the name could not be allocated.
  if (!v->name || !ok) {
    release(v);
    print_gco_error(GCO_ERR_ALLOC, "create_view");
    return nullptr;
  }
  v->extents.max_extent.x = 84.1;
  v->extents.max_extent.y = 118.9;
  v->zmin = -10000.0;
  v->zmax = 10000.0;
  v->scale.x = 1.0;
  v->scale.y = 1.0;
  v->layer_mask_count = kDefaultMaskBits;
  v->entity_mask_count = kDefaultMaskBits;
  return v;
}

gco::view* create_view(int mode, const char* name, int number, int drawing_id, double min_x,
                       double min_y, double max_x, double max_y, double zmin, double zmax,
                       double scale_x, double scale_y, double origin_x, double origin_y,
                       const double* model_to_draw, int layer_mask_count,
                       const uint16_t* layer_mask, int entity_mask_count,
                       const uint16_t* entity_mask) {
  mode = (int16_t)mode;
  if (mode != 1600) return create_view(mode);
  // Passing a default block instead of null gives the view a parms block of its own. filled copies
  // it, so the local may go out of scope on return.
  const gco::view_parms unset;
  return filled(name, number, drawing_id, min_x, min_y, max_x, max_y, zmin, zmax, scale_x,
                scale_y, origin_x, origin_y, model_to_draw, layer_mask_count, layer_mask,
                entity_mask_count, entity_mask, &unset);
}

gco::view* create_view(int mode, const char* name, int number, int drawing_id, double min_x,
                       double min_y, double max_x, double max_y, double zmin, double zmax,
                       double scale_x, double scale_y, double origin_x, double origin_y,
                       const double* model_to_draw, int layer_mask_count,
                       const uint16_t* layer_mask, int entity_mask_count,
                       const uint16_t* entity_mask, int draw_data, double draw_angle,
                       double draw_tr0, double draw_tr1) {
  mode = (int16_t)mode;
  // Each long form takes only its own mode. 1600 given here goes to the short form, which reports
  // it and returns null.
  if (mode != 1601) return create_view(mode);
  const gco::view_parms unset;
  gco::view* v = filled(name, number, drawing_id, min_x, min_y, max_x, max_y, zmin, zmax,
                        scale_x, scale_y, origin_x, origin_y, model_to_draw, layer_mask_count,
                        layer_mask, entity_mask_count, entity_mask, &unset);
  // filled has already reported the failure, so nothing is added here.
  if (!v) return nullptr;
  v->draw_data = draw_data;
  v->draw_angle = draw_angle;
  v->draw_tr[0] = draw_tr0;
  v->draw_tr[1] = draw_tr1;
  return v;
}

gco::view* create_view(int mode, const char* name, int number, int drawing_id, double min_x,
                       double min_y, double max_x, double max_y, double zmin, double zmax,
                       double scale_x, double scale_y, double origin_x, double origin_y,
                       const double* model_to_draw, int layer_mask_count,
                       const uint16_t* layer_mask, int entity_mask_count,
                       const uint16_t* entity_mask, int draw_data, double draw_angle,
                       double draw_tr0, double draw_tr1, const gco::view_parms* parms,
                       int view_type, int parent_view, int section_line) {
  mode = (int16_t)mode;
  if (mode != 1602) return create_view(mode);
  // parms goes through as given, so a null here makes a view without a block, whereas modes 1600
  // and 1601 attach a default one.
  gco::view* v = filled(name, number, drawing_id, min_x, min_y, max_x, max_y, zmin, zmax,
                        scale_x, scale_y, origin_x, origin_y, model_to_draw, layer_mask_count,
                        layer_mask, entity_mask_count, entity_mask, parms);
  if (!v) return nullptr;
  v->draw_data = draw_data;
  v->draw_angle = draw_angle;
  v->draw_tr[0] = draw_tr0;
  v->draw_tr[1] = draw_tr1;
  v->view_type = view_type;
  v->parent_view = parent_view;
  v->section_line = section_line;
  return v;
}

gco::view* copy_view(gco::view** src) {
  // This has to come before *src is read below.
  if (check_gco_pointer(GCO_VIEW, src) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_view");
    return nullptr;
  }
  const gco::view* s = *src;
  gco::view* c = nullptr;
  // A result of 0 here makes the copy an empty mode 0 view, and none of the source's fields are
  // read by this function.
  if (check_null_structure(GCO_VIEW, src) == 0) {
    c = create_view(0);
  } else {
    // A mask that is missing copies as no mask, whatever its count says.
    c = create_view(1602, s->name, s->number, s->drawing_id, s->extents.min_extent.x,
                    s->extents.min_extent.y, s->extents.max_extent.x, s->extents.max_extent.y,
                    s->zmin, s->zmax, s->scale.x, s->scale.y, s->model_origin.x,
                    s->model_origin.y, &s->model_to_draw[0][0],
                    s->layer_mask ? s->layer_mask_count : 0, s->layer_mask,
                    s->entity_mask ? s->entity_mask_count : 0, s->entity_mask, s->draw_data,
                    s->draw_angle, s->draw_tr[0], s->draw_tr[1], s->parms, s->view_type,
                    s->parent_view, s->section_line);
  }
  // Covers both branches. create_view has reported its own error by then, so a failed copy leaves
  // two reports.
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_view");
  return c;
}

void free_view(gco::view** v) {
  if (check_gco_pointer(GCO_VIEW, v) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_view");
    return;
  }
  // A record with another type code is left alone without a report, and the caller's pointer keeps
  // its value. A caller cannot take a silent return as proof that the record was freed.
  if ((*v)->rec_type != GCO_VIEW) return;
  release(*v);
  *v = nullptr;
}

void dump_gco_view(const gco::view* v) {
  if (!v) return;
  progress_info("----------- GCO VIEW OBJECT STRUCTURE -----------\n");
  progress_info("<char*>\t rd->name = %s\n", v->name ? v->name : "");
  progress_info("<int>\t\t rd->number = %d\n", v->number);
  progress_info("<int>\t\t rd->drawing_id = %d\n", v->drawing_id);
  progress_info("<double>\t rd->extents.min_extent.x = %f\n", v->extents.min_extent.x);
  progress_info("<double>\t rd->extents.min_extent.y = %f\n", v->extents.min_extent.y);
  progress_info("<double>\t rd->extents.max_extent.x = %f\n", v->extents.max_extent.x);
  progress_info("<double>\t rd->extents.max_extent.y = %f\n", v->extents.max_extent.y);
  progress_info("<double>\t rd->zmin = %f\n", v->zmin);
  progress_info("<double>\t rd->zmax = %f\n", v->zmax);
  progress_info("<double>\t rd->scale.x = %f\n", v->scale.x);
  progress_info("<double>\t rd->scale.y = %f\n", v->scale.y);
  progress_info("<double>\t rd->model_origin.x = %f\n", v->model_origin.x);
  progress_info("<double>\t rd->model_origin.y = %f\n", v->model_origin.y);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      progress_info("<double>\t rd->model_to_draw[%d][%d] = %f\n", i, j, v->model_to_draw[i][j]);
  progress_info("<int>\t\t rd->layer_mask_count = %i\n", v->layer_mask_count);
  // The word count comes from the same function that sized the mask in filled, so a mask with a
  // negative count is listed in full.
  dump_mask_words("layer_mask", v->layer_mask, view_layer_mask_words(v->layer_mask_count));
  progress_info("<int>\t\t rd->entity_mask_count = %i\n", v->entity_mask_count);
  dump_mask_words("entity_mask", v->entity_mask, drawing_mask_words(v->entity_mask_count));
  progress_info("<int>\t\t rd->draw_data = %d\n", v->draw_data);
  progress_info("<double>\t rd->draw_angle = %f\n", v->draw_angle);
  progress_info("<double>\t rd->draw_tr[0] = %f\n", v->draw_tr[0]);
  progress_info("<double>\t rd->draw_tr[1] = %f\n", v->draw_tr[1]);
  // The block is optional; without it a single NULL line is printed in place of its fields.
  if (const gco::view_parms* p = v->parms) {
    static const char* const hidden[] = {"display hidden lines", "remove hidden lines", "undefined"};
    static const char* const smooth[] = {"remove smooth edges", "display smooth edges", "undefined"};
    static const char* const silhouettes[] = {"remove silhouettes", "display silhouettes", "undefined"};
    static const char* const background[] = {"remove background", "display background", "undefined"};
    // This table has two entries and no "undefined", so it is passed with size 2. A section_xhatch
    // of 2 prints "unknown", while a smooth_edges of 2 prints "undefined".
    static const char* const xhatch[] = {"remove cross_hatch", "display cross_hatch"};
    progress_info("<int>\t\t rd->parms->hidden_line = %d %s\n", p->hidden_line, pick(hidden, 3, p->hidden_line));
    progress_info("<int>\t\t rd->parms->hidden_line_colour = %d\n", p->hidden_line_colour);
    progress_info("<int>\t\t rd->parms->hidden_line_font = %d %s\n", p->hidden_line_font,
                  font_name(p->hidden_line_font));
    progress_info("<int>\t\t rd->parms->hidden_line_density = %d %s\n", p->hidden_line_density,
                  density_name(p->hidden_line_density));
    progress_info("<double>\t rd->parms->hidden_line_width = %f\n", p->hidden_line_width);
    progress_info("<int>\t\t rd->parms->smooth_edges = %d %s\n", p->smooth_edges, pick(smooth, 3, p->smooth_edges));
    progress_info("<int>\t\t rd->parms->smooth_edge_colour = %d\n", p->smooth_edge_colour);
    progress_info("<int>\t\t rd->parms->smooth_edge_font = %d %s\n", p->smooth_edge_font,
                  font_name(p->smooth_edge_font));
    progress_info("<int>\t\t rd->parms->smooth_edge_density = %d %s\n", p->smooth_edge_density,
                  density_name(p->smooth_edge_density));
    progress_info("<double>\t rd->parms->smooth_edge_width = %f\n", p->smooth_edge_width);
    progress_info("<int>\t\t rd->parms->silhouettes = %d %s\n", p->silhouettes,
                  pick(silhouettes, 3, p->silhouettes));
    progress_info("<int>\t\t rd->parms->section_background = %d %s\n", p->section_background,
                  pick(background, 3, p->section_background));
    progress_info("<int>\t\t rd->parms->section_xhatch = %d %s\n", p->section_xhatch,
                  pick(xhatch, 2, p->section_xhatch));
  } else {
    progress_info("<int>\t\t rd->parms-> NULL\n");
  }
  static const char* const view_types[] = {"normal", "section", "detail"};
  // The number is printed beside the name, so a type outside the table, such as 3, can still be
  // read from the listing.
  progress_info("<int>\t\t rd->view_type = %d %s\n", v->view_type, pick(view_types, 3, v->view_type));
  progress_info("<int>\t\t rd->parent_view = %d\n", v->parent_view);
  progress_info("<int>\t\t rd->section_line = %d\n", v->section_line);
  progress_info("---------------------- END ---------------------------\n");
}
