#pragma once
// Test-only: the records a fixture part's drawing realm is made of (the realm's header
// entity, drawings, their mask entities, coded-real and mask sub-records) and the plain point
// entity, for every fixture that writes drawings. Header-only, on top of the fixture writer.

#include <string>
#include <utility>
#include <vector>

#include "testsupport/rezur/rezur_fixture.h"

namespace rezur_fixture {

// A sub-record of `type` (5056, 5216, 5504 of drawings and views) of a code word, then reals.
inline sub_record coded_reals_sub(int type, int code, const std::vector<double>& reals, int precision) {
  sub_record s;
  s.type = type;
  add_word(s, code);
  for (double r : reals) add_real(s, r, precision);
  return s;
}

// A 5536 mask sub-record: the code word (1044, 1045), then `words` as given (16 in a sound one).
inline sub_record mask_words_sub(int code, const std::vector<int>& words) {
  std::vector<int> w = {code};
  w.insert(w.end(), words.begin(), words.end());
  return words_sub(5536, w);
}

// The 16 words of a mask with only the first and the last word set.
inline std::vector<int> edge_mask_words(int first, int last) {
  std::vector<int> w(16, 0);
  w[0] = first;
  w[15] = last;
  return w;
}

// The 16 words of a mask with every bit set.
inline std::vector<int> full_mask_words() { return std::vector<int>(16, 0xFFFF); }

// The drawing realm's header entity (type 100): the drawing at index entry `drawing_entry`
// with its name, then each view's entry with its full name ("DRW1 FRONT").
inline entity drawing_index_entity(int drawing_entry, const std::string& drawing_name,
                                   const std::vector<std::pair<int, std::string>>& views, int precision) {
  entity h;
  h.type = 100;
  h.subs = {entity_list_sub(102, 0, {drawing_entry}, precision), text_sub(drawing_name, precision)};
  for (const auto& [entry, name] : views) {
    h.subs.push_back(entity_list_sub(104, 0, {entry}, precision));
    h.subs.push_back(text_sub(name, precision));
  }
  return h;
}

// A drawing entity (type 102): drawing `number`, unit real, sheet box {x0, y0, x1, y1}, the
// entry of its mask entity and its list of view entries (zeros between them as written).
inline entity drawing_entity(int number, double unit_real, const std::vector<double>& sheet, int mask_entry,
                             const std::vector<int>& view_list, int precision) {
  entity d;
  d.type = 102;
  d.subs = {words_sub(5088, {1021, 0}),
            words_sub(5088, {1022, number}),
            reals_sub(5600, {unit_real}, precision),
            coded_reals_sub(5504, 1024, sheet, precision),
            entity_list_sub(103, 0, {mask_entry}, precision),
            entity_list_sub(104, 0, view_list, precision)};
  return d;
}

// A drawing's mask entity (type 103): the 1044 and the 1045 mask words.
inline entity drawing_masks_entity(const std::vector<int>& words_1044, const std::vector<int>& words_1045) {
  entity m;
  m.type = 103;
  m.subs = {mask_words_sub(1044, words_1044), mask_words_sub(1045, words_1045)};
  return m;
}

// View `number` (7) of the drawing at entry `drawing_entry` (2) (type 104): a front view
// (drawing x = model x, drawing y = model z) at origin (10, 20), scale 1, extents (-5, -6)-(50, 60)
// and depth -400 to 800, every mask bit set.
inline entity front_view_entity(int precision, int drawing_entry = 2, int number = 7) {
  entity v;
  v.type = 104;
  v.subs = {entity_list_sub(102, 0, {drawing_entry}, precision),
            words_sub(5088, {1042, number}),
            words_sub(5088, {1043, 0}),
            coded_reals_sub(5056, 1046, {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0}, precision),
            coded_reals_sub(5056, 10411, {1, 0, 0, 10, 0, 1, 0, 20}, precision),
            coded_reals_sub(5216, 1047, {1.0}, precision),
            reals_sub(5408, {-5, -6, 50, 60, -400, 800}, precision),
            mask_words_sub(1044, full_mask_words()),
            mask_words_sub(1045, full_mask_words())};
  return v;
}

// A point entity (type 2) at xyz on `layer`, of drawing number `drawing` (0: of the model).
inline entity point_entity(const std::vector<double>& xyz, int precision, int layer = 1, int drawing = 0) {
  entity pt;
  pt.type = 2;
  pt.layer = layer;
  pt.detail_word = drawing;
  pt.subs = {reals_sub(1056, xyz, precision)};
  return pt;
}

}  // namespace rezur_fixture
