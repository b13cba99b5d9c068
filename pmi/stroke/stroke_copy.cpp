/*
 * Sorts an annotation's graphics into two index lists and rebuilds them in the output record, so
 * that leader and dimension lines precede the rest whatever their order in the source. One insert
 * position runs through both passes and is handed by address to the insert and to the symbol
 * stroking, which keeps a graphic and its strokes together. The source is only read. Datum entries
 * are copied by a separate function that does not depend on the graphics.
 */
#include "pmi/stroke/stroke_copy.h"

#include <vector>

#include "framework/run_log.h"
#include "gco/records/dimension2.h"
#include "pmi/stroke/term_symbols.h"

namespace {

bool is_leader_or_dim_line(const gco::graphics* g) { return g && (g->type == 0 || g->type == 2) && g->sub_type == 0; }

}  // namespace

int stroke_copy_dim2_graphics(const gco::dimension2* source, gco::dimension2* output) {
  if (!source || !output || source->ngraphics <= 0 || !source->graphics) return 0;
  int nlsymbols = 0;
  // Both lists hold indexes into source->graphics, since stroke_dim2_symbol takes the index. Types
  // 2, 5, 0, all with sub_type 0, give leaders {0, 2} and others {1}.
  std::vector<int> leaders, others;
  for (int i = 0; i < source->ngraphics; ++i) {
    const gco::graphics* g = source->graphics[i];
    if (!g) continue;
    // This sum only feeds the log; it does not limit what is stroked.
    if (g->type == 2 && g->nsymbols > 0) nlsymbols += g->nsymbols;
    if (is_leader_or_dim_line(g)) {
      leaders.push_back(i);
      progress_debug("INFO : Leader/Dim line[%d] = %d\n", static_cast<int>(leaders.size()) - 1, i);
    } else {
      others.push_back(i);
    }
  }
  if (source->nsymbols < nlsymbols) progress_debug("nlsymbols = %d, nsymbols = %d\n", nlsymbols, source->nsymbols);
  progress_debug("     : No of dim2 graphics = %d\n", source->ngraphics);
  progress_debug("     : No of dim2 leaders/dim_lines = %d\n", static_cast<int>(leaders.size()));
  progress_debug("     : No of dim2 leaders symbols = %d\n", nlsymbols);
  if (static_cast<int>(leaders.size()) != source->ngraphics)
    for (int i = 0; i < source->ngraphics; ++i)
      if (source->graphics[i]) progress_debug("INFO : graphics %d is type %d\n", i, source->graphics[i]->type);

  // Starting at the present count puts new graphics behind those the output already has.
  int igra = output->ngraphics;
  const int before = output->ngraphics;
  progress_debug(before > 0 ? "INFO : realloc dim2s->graphics from %d to %d\n"
                            : "INFO : malloc dim2s->graphics from %d to %d\n",
                 before, before + static_cast<int>(leaders.size()));
  for (size_t k = 0; k < leaders.size(); ++k) {
    const int i = leaders[k];
    const gco::graphics* g = source->graphics[i];
    progress_debug("INFO : processing leader/dim_line %d (%d), igra = %d\n", static_cast<int>(k), i, igra);
    // Built field by field instead of with copy_dim2_graphic, so the symbol indexes stay behind
    // and the terminators of these lines appear as strokes.
    gco::graphics* c = new gco::graphics();
    c->type = g->type;
    c->sub_type = 0;
    c->dim_graphics.dim_line = g->dim_graphics.dim_line;
    c->visible = g->visible;
    c->colour = g->colour;
    c->line_font = g->line_font;
    c->line_density = g->line_density;
    c->line_width = g->line_width;
    insert_dim2_graphic(output, &igra, c);
    if (g->nsymbols > 0) {
      progress_debug("     : i=%d, k=%d, igra=%d, dim2s->ngra=%d\n", i, static_cast<int>(k), igra, output->ngraphics);
      stroke_dim2_symbol(output, &igra, source, i);
      progress_debug("     : i=%d, k=%d, igra=%d, dim2s->ngra=%d (after stroke_dim2_symbol)\n", i, static_cast<int>(k),
                     igra, output->ngraphics);
    }
  }
  for (size_t k = 0; k < others.size(); ++k) {
    const int i = others[k];
    gco::graphics* c = copy_dim2_graphic(source->graphics[i]);
    // A graphic that yields no copy is skipped together with its symbols.
    if (!c) continue;
    insert_dim2_graphic(output, &igra, c);
    if (source->graphics[i]->nsymbols > 0) stroke_dim2_symbol(output, &igra, source, i);
  }
  progress_debug("     : Dim2s after symbol stroking\n");
  if (progress_log.debug) dump_gco_dimension2(output);
  return 0;
}

int copy_dim2_datums(const gco::dimension2* source, gco::dimension2* output) {
  if (!source || !output || source->ndatum <= 0 || !source->datum || output->ndatum > 0) return 0;
  output->datum = new gco::dim_datum*[source->ndatum];
  // A null entry becomes a default datum, so indexes match the source and the output list has no
  // null entries.
  for (int i = 0; i < source->ndatum; ++i)
    output->datum[i] = source->datum[i] ? new gco::dim_datum(*source->datum[i]) : new gco::dim_datum();
  output->ndatum = source->ndatum;
  return 0;
}
