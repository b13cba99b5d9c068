/*
 * Makes small GCO input files and runs the built lumbra on them for the tests. The fixture file is
 * built as a block in memory and passed to the GCO writer, while the empty one is written as raw
 * header bytes. A run gets an environment that points at the caller's scratch folder, and its log
 * is read back from there once the program has ended.
 */
#include "support/lumbra_fixture.h"

#include <cstdio>

#include "framework/options.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_writer.h"
#include "gco/records/espace.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"

namespace lumbra_fixture {

const std::vector<fixture_point>& fixture_points() {
  static const std::vector<fixture_point> points = {
      {0, 12.5, -3.25, 1e3, 7, "PT1"}, {1, -40, 0.5, 2, 200, "CORNER"}, {3, 3, 4, 5, 0, nullptr}};
  return points;
}

int write_fixture_gco(const std::string& path, int form, double units) {
  gco_block b;
  if (grow_gco_block(&b, 8) != 0) return -1;
  auto add = [&](int type, void* record, int layer) {
    const int i = b.count++;
    // Gives 700, 713, 726 and 739 for indexes 0 to 3, so a slot id taken for an index cannot match
    // by chance.
    b.slots[i].id = 700 + 13 * i;
    b.slots[i].header = create_entity_header(600, type, layer, 'm', 'y', 'y', 'n');
    b.slots[i].record = record;
    return i;
  };
  const std::vector<fixture_point>& pts = fixture_points();
  const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  for (const fixture_point& p : pts) {
    // With two points stored, the axis system takes index 2 and the last point gets 3, as its
    // gco_id says.
    if (b.count == 2) add(GCO_ESPACE, create_espace(1800, "top_plane", 1, 2, 3, 1, 1, 1, m), 1);
    const int id = add(GCO_POINT, create_point(100, p.x, p.y, p.z), p.layer);
    if (id != p.gco_id) return -1;
    if (p.tag && add_tag_attr(&b, id, p.tag) != 0) return -1;
  }
  // The unit factor reaches the writer through the global options, so both changed values are put
  // back after the write for later code in the test process.
  const double saved = run_options.units_factor;
  const int quiet = run_options.quiet;
  run_options.units_factor = units;
  run_options.quiet = 1;
  const int r = write_gco_file(path.c_str(), form, b.slots, b.count);
  run_options.units_factor = saved;
  run_options.quiet = quiet;
  free_gco_block(&b);
  return r;
}

void write_empty_gco(const std::string& path) {
  const unsigned char header[] = {'q', 'v', 'c', ' ', 'g', 'c', 'o', ' ', 0, 0, 0, 9,
                                  0,   0,   0,   0,   0x3f, 0xf0, 0, 0, 0, 0, 0, 0};
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(header, 1, sizeof header, f);
  std::fclose(f);
}

lumbra_run run_lumbra(const testsupport::scratch_dir& tmp, const std::vector<std::string>& args,
                      const std::vector<std::string>& extra_env) {
  const std::vector<std::string> env = testsupport::scratch_environment(tmp.path, extra_env);
  lumbra_run r;
  r.run = testsupport::run_program(std::string(CAD_BIN_DIR) + "/lumbra", args, env);
  r.log_path = tmp.file("qvcprogressa0.log");
  // A missing log and an empty one both give an empty text; log_path lets a test tell them apart.
  r.log = testsupport::file_exists(r.log_path) ? testsupport::read_file(r.log_path) : "";
  return r;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace lumbra_fixture
