#pragma once
// Test-only: a part whose drawing itself holds a figure instance and a relation, and the
// figure part that instance places, for end-to-end reads of drawing figures. Header-only, on
// top of the fixture writer.
//
// The part: model entities 1 the part header and 2 a point (1, 2, 3); its drawing realm is
// every_drawing_realm's (drawing number 4, its point, text and dimension at entries 6-8),
// then entry kDrawnFigureEntry an instance of kDrawnFigureName (layer 2, scale 2, turned a
// quarter about z, at (100, 50, 0)) and entry kDrawnRelationEntry a relation of the drawing's
// point and text, both of drawing 4.
//
// The figure part: model entities 1 the part header and 2 a point (2, 3, 4) on layer 5; its
// drawing realm: 1 the header naming drawing 2 and view 3, 2 the drawing (number 5, sheet
// from (-30, -40), the one view 3), 3 the view (number 7, a front view: drawing x = model x,
// drawing y = model z, origin (10, 20), scale 1), 4 a point (4, 5, 0) of drawing 5, 5 the
// drawing's masks.

#include <algorithm>
#include <string>
#include <vector>

#include "testsupport/rezur/drawing_records.h"
#include "testsupport/rezur/every_kind_part.h"
#include "testsupport/rezur/figure_records.h"
#include "testsupport/rezur/rezur_fixture.h"

namespace rezur_fixture {

inline const char* const kDrawnFigureName = "DFIG";
constexpr int kDrawnFigureEntry = 9;
constexpr int kDrawnRelationEntry = 10;
constexpr int kDrawnDrawingNumber = 4;
constexpr int kDrawnFigureDrawingNumber = 5;  // also the entry of its mask record
constexpr double kDrawnScale = 2.0;
inline const std::vector<double>& drawn_figure_rows() {
  static const std::vector<double> rows = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  return rows;
}
inline const std::vector<double>& drawn_figure_origin() {
  static const std::vector<double> origin = {100, 50, 0};
  return origin;
}

// The entity number of drawing index entry `entry` of a part with `model_entities` model
// entries: the drawing realm's numbers start after max(model entries, 2) + 2.
inline int drawing_entity_number(int model_entities, int entry) { return std::max(model_entities, 2) + 2 + entry; }

inline part drawn_figure_part(int precision) {
  const int pr = precision;
  part p;
  p.precision = pr;
  p.model = {part_header(), point_entity({1, 2, 3}, pr)};
  p.drawing = every_drawing_realm(pr);
  entity instance;
  instance.type = 80;
  instance.layer = 2;
  instance.detail_word = kDrawnDrawingNumber;
  instance.subs = figure_instance_subs(kDrawnFigureName, kDrawnScale, drawn_figure_rows(), drawn_figure_origin(), pr);
  entity relation;
  relation.type = 87;
  relation.detail_word = kDrawnDrawingNumber;
  const int model = static_cast<int>(p.model.size());
  relation.subs = {entity_list_sub(1, 0, {drawing_entity_number(model, 6), drawing_entity_number(model, 7)}, pr)};
  p.drawing.push_back(instance);
  p.drawing.push_back(relation);
  return p;
}

inline part drawn_figure_source_part(int precision) {
  const int pr = precision;
  part p;
  p.precision = pr;
  p.model = {part_header(), point_entity({2, 3, 4}, pr, 5)};
  const entity h = drawing_index_entity(2, "DRW1", {{3, "DRW1 FRONT"}}, pr);
  const entity d = drawing_entity(kDrawnFigureDrawingNumber, 0.1, {-30, -40, 420, 297}, kDrawnFigureDrawingNumber,
                                  {0, 3}, pr);
  const entity m = drawing_masks_entity(full_mask_words(), full_mask_words());
  const entity dp = point_entity({4, 5, 0}, pr, 1, kDrawnFigureDrawingNumber);
  p.drawing = {h, d, front_view_entity(pr), dp, m};
  return p;
}

}  // namespace rezur_fixture
