// The colour change of the entity report: every entity gets the run's colour.
#include <cstdint>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/entity_report.h"
#include "gco/entity_report_parts.h"
#include "gco/records/dimension2.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/graphics.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"

namespace {
// These two flags let colour_enabled judge the triple and print its message once; later calls
// reuse the stored answer until reset_colour_state clears both.
bool checked = false;
bool enabled = false;

// Packed colours are colour system 100 (0xRRGGBB).
constexpr int32_t kPackedColourSystem = 100;

// Reports the triple on the first call; false when no change is to be made.
bool colour_enabled() {
  if (!checked) {
    checked = true;
    const int* rgb = write_options.entity_colour;
    // Zero is a usable component, so [0 0 0] turns the change on, while one negative component, as
    // in [255 -1 0], turns it off.
    enabled = rgb[0] >= 0 && rgb[1] >= 0 && rgb[2] >= 0;
    if (!enabled) {
      progress_info("INFO : NO colour change applied to entities\n");
      progress_info("     :    Invalid RGB values supplied [%d %d %d]\n", rgb[0], rgb[1], rgb[2]);
    } else {
      progress_info("INFO : colour change [%d %d %d] applied to entities\n", rgb[0], rgb[1],
                    rgb[2]);
    }
  }
  return enabled;
}

// Null arrays and null entries are passed over, so a partly filled annotation is coloured as far
// as it goes.
void colour_dimension2(gco::dimension2* d, int32_t colour) {
  for (int i = 0; d->graphics && i < d->ngraphics; ++i)
    if (d->graphics[i]) d->graphics[i]->colour = colour;
  for (int i = 0; d->text && i < d->ntext; ++i) {
    gco::Gco_char_block2* t = d->text[i];
    if (!t) continue;
    if (t->frame) t->frame->colour = colour;
    if (t->score) t->score->colour = colour;
    for (int k = 0; t->stxt && k < t->nstxt; ++k) {
      gco::stxt* st = t->stxt[k];
      if (!st) continue;
      // A sub-text holds its colour in its parameters, apart from the colours of its own frame and
      // score.
      st->params.colour = colour;
      if (st->frame) st->frame->colour = colour;
      if (st->score) st->score->colour = colour;
    }
  }
  for (int i = 0; d->term_symbols && i < d->nsymbols; ++i)
    if (d->term_symbols[i]) d->term_symbols[i]->colour = colour;
}
}  // namespace

namespace entity_report {
void reset_colour_state() {
  checked = false;
  enabled = false;
}
}  // namespace entity_report

void apply_entity_colour(gco_block* block, int gco_id) {
  // The first component is tested ahead of colour_enabled, so a run with a negative red value
  // returns without printing the message.
  if (write_options.entity_colour[0] < 0 || !colour_enabled()) return;
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header) return;
  const int* rgb = write_options.entity_colour;
  // The triple [255 128 0] gives 16711680 + 32768 + 0 = 16744448, which is 0xFF8000.
  const int32_t colour = rgb[0] * 65536 + rgb[1] * 256 + rgb[2];
  const int type = (signed char)s->header->type;
  // The record's leading integer must agree with the header type before the casts below may be
  // used.
  if (s->record && *static_cast<const int32_t*>(s->record) == type) {
    if (type == GCO_DIMENSION2) {
      colour_dimension2(static_cast<gco::dimension2*>(s->record), colour);
    } else if (type == GCO_FSOL) {
      // The facet word of a facetted solid carries its colour.
      gco::fsol* f = static_cast<gco::fsol*>(s->record);
      for (int i = 0; f->facets && i < f->nfac; ++i) f->facets[i].facet_attr = colour;
    } else if (type == GCO_FSOL2) {
      gco::fsol2* f = static_cast<gco::fsol2*>(s->record);
      for (int i = 0; f->facets && i < f->nfac; ++i) f->facets[i].colour = colour;
    } else if (type == GCO_VIEW) {
      gco::view* v = static_cast<gco::view*>(s->record);
      if (v->parms) {
        v->parms->hidden_line_colour = colour;
        v->parms->smooth_edge_colour = colour;
      }
    }
  }
  int32_t system = 0, number = 0;
  // The attribute is rewritten only where the lookup returns 0; the system and number it reads are
  // not used further.
  if (get_colour_attr(block, gco_id, &system, &number) == 0)
    set_colour_attr(block, gco_id, kPackedColourSystem, colour);
}
