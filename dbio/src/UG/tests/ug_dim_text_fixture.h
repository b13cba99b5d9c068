#pragma once
// Test-only: dimension2 records with texts for the drafting text tests, built by hand and
// released with the record; the run state the text routines read saved and restored.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/drafting_seams.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "gco/char_codes.h"
#include "gco/records/dimension2.h"

namespace dimtext {

// A sub-text of the characters of text.
inline gco::stxt* stxt(const std::string& text, int nline = 1, int origin_in_use = 0,
                       double x = 0.0, double y = 0.0, double height = 3.5) {
  gco::stxt* s = create_dim2_text(0);
  std::vector<int32_t> codes;
  for (unsigned char c : text) codes.push_back(c);
  set_stxt_codes(s, static_cast<int>(codes.size()), codes.data());
  s->nline = nline;
  s->origin_in_use = origin_in_use;
  s->origin = {x, y};
  s->params.height = height;
  s->params.width = height * 0.8;
  s->params.line_spacing = 1.0;
  s->params.inter_char_spacing = 0.0;
  s->params.text_density = 1;
  return s;
}

inline gco::dim2_frame* frame(int type, std::vector<int32_t> graphics = {}) {
  auto* f = new gco::dim2_frame;
  f->type = type;
  f->ngraphics = static_cast<int>(graphics.size());
  if (!graphics.empty()) {
    f->graphics = new int32_t[graphics.size()];
    for (size_t i = 0; i < graphics.size(); ++i) f->graphics[i] = graphics[i];
  }
  return f;
}

inline gco::dim2_score* score(int type) {
  auto* s = new gco::dim2_score;
  s->type = type;
  return s;
}

// A block at (x, y) holding the sub-texts (taken over).
inline gco::Gco_char_block2* block(std::vector<gco::stxt*> subs, double x = 0.0, double y = 0.0,
                                   char hj = 'l', char vj = 'b', double angle = 0.0,
                                   int text_type = 0) {
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->text_type = text_type;
  t->origin[0] = x;
  t->origin[1] = y;
  t->params.justification = hj;
  t->params.vjustification = vj;
  t->params.base_angle = angle;
  for (gco::stxt* s : subs) append_dim2_stxt(t, s);
  return t;
}

// Owns a dimension2 for the life of a test.
struct dim {
  gco::dimension2* d = create_dimension2(0);
  ~dim() { free_dimension2(&d); }
  gco::Gco_char_block2* add(gco::Gco_char_block2* t) {
    append_dim2_text(d, t);
    return t;
  }
  gco::graphics* graphic(int type, int sub_type, double x1, double y1, double x2, double y2) {
    auto** g = new gco::graphics*[d->ngraphics + 1];
    for (int i = 0; i < d->ngraphics; ++i) g[i] = d->graphics[i];
    delete[] d->graphics;
    d->graphics = g;
    auto* e = new gco::graphics;
    e->type = type;
    e->sub_type = sub_type;
    e->dim_graphics.dim_line = {{x1, y1}, {x2, y2}};
    d->graphics[d->ngraphics++] = e;
    return e;
  }
};

// The drafting-aid text preferences (size, gap, spacing, font, density) and the appended
// ones given apart, as the part's preferences that the text routines read.
inline void set_text_prefs(double size, double gap, double spacing, int font, int density,
                           double app_size = 0, double app_gap = 0, double app_spacing = 0,
                           int app_font = 0, int app_density = 0) {
  ug_drf_prefs = ug_drf_pref_arrays();
  ug_drf_prefs.mpr[44] = size;
  ug_drf_prefs.mpr[46] = gap;
  ug_drf_prefs.mpr[47] = spacing;
  ug_drf_prefs.mpi[88] = font;
  ug_drf_prefs.mpi[89] = density;
  ug_drf_prefs.mpr[40] = app_size;
  ug_drf_prefs.mpr[42] = app_gap;
  ug_drf_prefs.mpr[43] = app_spacing;
  ug_drf_prefs.mpi[85] = app_font;
  ug_drf_prefs.mpi[86] = app_density;
}

// Saves and restores what the text routines read from the run: KWQ mode, the substitute
// character, the block's source code, the preferences and the variables they read.
struct text_state {
  int kwq = read_options.kwq;
  char sub = ug_substitute_char;
  int source = ug_write_state.block_source;
  ug_drf_pref_arrays prefs = ug_drf_prefs;
  text_state() {
    for (const char* v : vars()) unsetenv(v);
  }
  ~text_state() {
    read_options.kwq = kwq;
    ug_substitute_char = sub;
    ug_write_state.block_source = source;
    ug_drf_prefs = prefs;
    for (const char* v : vars()) unsetenv(v);
  }
  static std::vector<const char*> vars() {
    return {"QV_UG_STEP_GAP_FIX", "QVL_NO_TXT_GAP_ADJUST", "QVL_LINE_SPACE_FAC", "QV_FRAME_HT_FAC",
            "QV_LINE_DEPTH_INCR"};
  }
};

}  // namespace dimtext
