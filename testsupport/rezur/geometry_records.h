#pragma once
// Test-only: opens one entity of a fixture part for the geometry readers, and builds the
// sub-records they read (points, line width, generator headers). Header-only, on top of
// the fixture writer.

#include <unistd.h>

#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "testsupport/rezur/rezur_fixture.h"

namespace rezur_fixture {

// A part written to folder/_pd, opened, made current, with model entity `n` open and its
// buffers provided. `ok` is false when any step failed.
struct open_entity {
  rezur_part* opened = nullptr;
  bool ok = false;
  open_entity(const rezur_fixture::part& p, const std::string& folder, int n) {
    if (write_part_folder(folder, build_pd(p)) != 0) return;
    if (open_rezur_part(folder.c_str(), &opened) != 0) return;
    set_current_rezur_part(opened);
    int length = 0, status = 0;
    if (select_model_realm() != 0) return;
    if (open_entity_record(n, &length, &status) != 0 || status != 0) return;
    ok = alloc_record_buffers(2LL * length) == 0;
  }
  ~open_entity() {
    free_record_buffers();
    close_entity_record();
    set_current_rezur_part(nullptr);
    if (opened) {
      if (opened->fd >= 0) ::close(opened->fd);
      free_rezur_part(&opened);
    }
  }
  open_entity(const open_entity&) = delete;
  open_entity& operator=(const open_entity&) = delete;
};

// A part of one precision whose entity 2 has the type and sub-records given (entity 1 the
// part header), with frame records (rows of 3x3 matrices; none: one identity).
inline part one_entity_part(int precision, int type, std::vector<sub_record> subs,
                            std::vector<std::array<double, 9>> frames = {}, int frame = 1) {
  part p;
  p.precision = precision;
  p.model.push_back(part_header());
  entity e;
  e.type = type;
  e.frame = frame;
  e.subs = std::move(subs);
  p.model.push_back(e);
  p.frames = std::move(frames);
  return p;
}

// Sub-record 96 of a kind-4 part: word 0 = 16387, word 1 holds the side in its high byte
// (0 'l', 2 'r' as stored, exchanged by the reader), word 2 the width in thousandths.
inline sub_record line_width_sub(int thousandths, int side_byte) {
  return words_sub(96, {16387, side_byte << 8, thousandths});
}

// The 4672 and 4704 that introduce a generator curve of REZUR type `curve` in `frame`.
inline std::vector<sub_record> generator_head(int kind_word, int curve, int frame) {
  return {words_sub(4672, {kind_word}), words_sub(4704, {curve, frame})};
}

}  // namespace rezur_fixture
