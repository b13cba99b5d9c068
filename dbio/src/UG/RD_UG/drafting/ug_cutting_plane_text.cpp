/*
 * Turns the line strokes of a stroked text into 3D curves stored in a block and ties them to a
 * target annotation by slot number. A single pass maps both ends of a stroke through the text's
 * matrix, finds a free slot, fills it and appends the graphic that refers to it. The caller's
 * count moves on with each stored curve, so the next search starts behind it.
 */
#include "dbio/src/UG/RD_UG/drafting/ug_cutting_plane_text.h"

#include <new>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "gco/entity_header.h"
#include "gco/records/pcurve.h"

int add_cutting_plane_text_pcurves(gco_block* block, int* count, gco::dimension2* target,
                                   const gco::dimension2* stroked) {
  if (!block || !count || *count < 0 || !target || !stroked) return -1;
  if (stroked->ntext < 1 || !stroked->text || !stroked->text[0]) return -1;
  const gco::Gco_char_block2* t = stroked->text[0];
  if (t->nstxt < 1 || !t->stxt || !t->stxt[0]) return -1;
  const double(&m)[3][3] = t->orient;
  const double z = t->origin[2];
  const int colour = t->stxt[0]->params.colour;
  // With an identity matrix and an origin z of 5, the stroke point (2, 3) becomes (2, 3, 5).
  auto place = [&](double x, double y, double out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[r][0] * x + m[r][1] * y + m[r][2] * z;
  };
  for (int k = 0; k < stroked->ngraphics; ++k) {
    const gco::graphics* g = stroked->graphics ? stroked->graphics[k] : nullptr;
    if (!g || g->sub_type != 0) continue;
    double a[3], b[3];
    place(g->dim_graphics.dim_line.start.x, g->dim_graphics.dim_line.start.y, a);
    place(g->dim_graphics.dim_line.end.x, g->dim_graphics.dim_line.end.y, b);
    gco::pcurve* pc = nullptr;
    if (create_line_pcurve(a[0], a[1], a[2], b[0], b[1], b[2], &pc) != 0 || !pc) continue;
    // A slot in use keeps its entity: the curve takes the next free one.
    int at = *count;
    while (true) {
      // If growing fails, the loop ends with at still equal to the capacity, which the next test
      // takes as having no slot.
      if (at >= block->capacity && grow_gco_block(block, at + 1 - block->capacity) != 0) break;
      const gco_slot& s = block->slots[at];
      if (s.id < 0 && !s.header && !s.record) break;
      ++at;
    }
    entity_header* h = at < block->capacity ? create_entity_header(600, GCO_PCURVE, 0, 'm', 'y', 'y', 'g') : nullptr;
    auto* gr = h ? new (std::nothrow) gco::graphics() : nullptr;
    // Header and graphic both exist before the slot is written, so a failed allocation drops this
    // stroke without leaving a half-filled slot or moving *count.
    if (!gr) {
      if (h) free_entity_header(&h);
      free_pcurve(&pc);
      continue;
    }
    gco_slot& s = block->slots[at];
    s.id = at;
    s.header = h;
    s.record = pc;
    *count = at + 1;
    if (block->count < *count) block->count = *count;
    gr->type = 2;
    gr->sub_type = 3;
    // The link is the slot's index, so the curve has to stay in this slot for the graphic to find
    // it.
    gr->dim_graphics.dim_pcurve = at;
    gr->visible = 'y';
    gr->colour = colour;
    gr->line_font = 1;
    gr->line_density = 1;
    gr->line_width = -1.0;
    dr_ug_dim2_append_graphic(target, gr);
  }
  return 0;
}
