/*
 * Fills the first text of a dimension with one sub-text styled by the NX preferences of the
 * dimension object. The preferences are read first, an already filled text is swapped for a fresh
 * one, and then placement, sizes, colour and font are written. Angles are converted from degrees
 * to radians on the way.
 */
#include "dbio/src/UG/RD_UG/csol/sketch_dim_text.h"

#include <cmath>
#include <cstring>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_fonts.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"

namespace {

constexpr int font_table_type = 27;

// Placement of the text by integer preference 9.
void set_placement(gco::Gco_char_block2* t, int placement, double offset) {
  // Defaults first: each case below changes just what differs, and an unlisted placement keeps
  // these.
  t->orientation_relative_to = 2;
  t->text_orientation = 1;
  t->text_to_dim_line_dist = 0.0;
  switch (placement) {
    case 2: t->orientation_relative_to = 3; break;
    case 3: t->orientation_relative_to = 3, t->text_to_dim_line_dist = offset; break;
    case 4: t->text_orientation = 3; break;
    case 5: t->orientation_relative_to = 3, t->text_orientation = 2; break;
    default: break;
  }
}

void set_font_name(gco::stxt_params* p) {
  tag_t table = NULL_TAG;
  UF_OBJ_cycle_objs_in_part(UF_PART_ask_display_part(), font_table_type, &table);
  char* name = nullptr;
  if (UF_UGFONT_ask_font_name(table, p->font_id, &name) != 0) {
    UF_free(name);
    return;
  }
  const char* stored = name ? name : "";
  if (std::strcmp(stored, "kanji") == 0) stored = "KANJ";
  // strncpy adds no terminator when the name fills the buffer, hence the next line. stored may
  // point into name, so name is freed after the copy.
  std::strncpy(p->font_name, stored, sizeof p->font_name - 1);
  p->font_name[sizeof p->font_name - 1] = '\0';
  UF_free(name);
}

}  // namespace

void set_sketch_dim_text(gco::dimension2* d, tag_t dimension) {
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  char radius[27] = {}, diameter[27] = {};
  UF_DRF_ask_object_preferences(dimension, mpi, mpr, radius, diameter);
  int ints[NXK_DRF_LETTERING_INTS] = {};
  double reals[NXK_DRF_LETTERING_REALS] = {};
  uf5523(ints, reals);
  // atan(1) is a quarter of pi, so this is pi / 180.
  const double to_radians = std::atan(1.0) / 45.0;

  gco::stxt* s = create_dim2_text(0);
  if (!s) return;
  if (d->text[0]->stxt) {
    // Sub-texts from before are replaced: a new text keeps only the type and origin.
    gco::Gco_char_block2* fresh = create_dim2_char_block(0);
    if (!fresh) {
      // s is not yet attached to the dimension, so it has to be freed here.
      delete s->string;
      delete s;
      return;
    }
    fresh->text_type = d->text[0]->text_type;
    std::memcpy(fresh->origin, d->text[0]->origin, sizeof fresh->origin);
    free_dim2_texts(&d->text[0]);
    d->text[0] = fresh;
  }
  // Taken after the swap above, which may have freed the old block.
  gco::Gco_char_block2* t = d->text[0];
  t->nlines = 1;
  t->nstxt = 1;
  t->stxt = new gco::stxt*[1]{s};
  t->params.proportional = 'n';
  t->params.mirror = 'n';
  t->params.direction = 'l';
  t->params.base_angle = mpr[3] * to_radians;
  set_placement(t, mpi[9], mpr[6]);

  s->nline = 1;
  s->origin_in_use = 0;
  gco::stxt_params& p = s->params;
  p.height = mpr[32];
  // The width preference is a factor of the height: 0.8 at height 5 gives 4.
  p.width = mpr[33] * p.height;
  p.line_spacing = mpr[35] * 1.5;
  p.inter_char_spacing = mpr[34] * 1.333;
  p.colour = get_ug_colour_rgb(mpi[78]);
  p.font_id = mpi[79];
  set_font_name(&p);
  // Densities 2 and 3 pass through; other values become 1.
  p.text_density = mpi[80] == 2 || mpi[80] == 3 ? mpi[80] : 1;
  p.slant = reals[0] * to_radians;
}
