// The solid writers' fixtures as GCO files, seeds of the GCO-to-REZUR fuzz target: sound
// B-rep, open and facetted solids, and solids whose ids name nothing or the wrong kind of
// entity, which the write leg refuses (the seeds run under the sanitizers with the tests).

#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/write_leg_4x.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "gco/entity_header.h"
#include "gco/file_encoding.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/records/fsol.h"
#include "support/solid_records.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/committed_bytes.h"
#include "testsupport/test_support.h"

namespace {

using namespace rezur_write;
using namespace write_fixture;

const std::string kSeeds = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_rezur/";

gco::fsol* tetrahedron_fsol() {
  gco::fsol* f = create_fsol(2851, 4, 4);
  const double p[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::copy(p, p + 12, f->points);
  const int32_t loops[4][4] = {{3, 0, 2, 1}, {3, 0, 1, 3}, {3, 1, 2, 3}, {3, 0, 3, 2}};
  const double normals[4][3] = {{0, 0, -1}, {0, -1, 0}, {1, 1, 1}, {-1, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    set_facet_loops(&f->facets[i].loops, &f->facets[i].loops_len, 4, loops[i]);
    f->facets[i].nloops = 1;
    std::copy(normals[i], normals[i] + 3, f->facets[i].normal);
  }
  return f;
}

// Sound solids: a lune B-rep solid, an open sheet with a lone vertex, a facetted tetrahedron.
void sound_solids(entity_block* b) {
  add_lune_solid(b);
  add_square_sheet(b, 10, 0);
  b->add(GCO_FSOL, tetrahedron_fsol());
}

// Solids that name what is not there: an edge use beyond the block, a face id naming a
// vertex; then a sound sheet.
void bad_solids(entity_block* b) {
  const solid_ids a = add_lune_solid(b);
  static_cast<gco::face*>(b->block.slots[a.faces[1]].record)->edgeptr[0] = 100000;
  const solid_ids c = add_lune_solid(b);
  static_cast<gco::bsolid*>(b->block.slots[c.solid].record)->faceid[2] = c.vertices[0];
  add_square_sheet(b, 4, 0);
}

void check_seed(entity_block& b, const char* name) {
  testsupport::scratch_dir tmp;
  const std::string path = tmp.file(name);
  ASSERT_EQ(write_gco_file(path.c_str(), GCO_FORM_BINARY, b.block.slots, b.block.count), 0);
  const std::string text = testsupport::read_file(path);
  const std::vector<unsigned char> built(text.begin(), text.end());
  std::vector<unsigned char> committed;
  ASSERT_EQ(rezur_fixture::read_committed_bytes(kSeeds + name, built, &committed), 0) << name;
  EXPECT_EQ(committed, built) << "regenerate with REZUR_WRITE_SAMPLE=1";
}

TEST(SolidSeeds, FixturesAreFuzzSeeds) {
  {
    entity_block b;
    sound_solids(&b);
    check_seed(b, "writer_solids.gco");
  }
  entity_block b;
  bad_solids(&b);
  check_seed(b, "writer_bad_solids.gco");
}

class SolidSeedParts : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    c4x_precision = prec();
    c4x_write_options = c4x_write_options_rec();
    c4x_write_options.c4x_precision = prec();
    clock_.tm_year = 126;
    c4x_set_clock(&clock_);
  }
  void TearDown() override {
    c4x_set_clock(nullptr);
    c4x_write_options = c4x_write_options_rec();
    rezur_read_test::TearDown();
  }
  // The seed read as the GCO reader reads it, written by the write leg, read back: the
  // solids of each type in the part.
  // prepared: through the write leg with its preparation, else the writer main alone.
  std::vector<int> through_write_leg(const char* seed, bool prepared, std::string* log) {
    gco_block in;
    EXPECT_GT(read_gco_file((kSeeds + seed).c_str(), &in), 0) << run_log();
    const std::string folder = dir.file("part");
    if (prepared) EXPECT_EQ(put_4x_gco_block(folder.c_str(), &in), 0) << run_log();
    else EXPECT_EQ(wr_part_4x(folder, &in, in.count), 0) << run_log();
    *log = run_log();
    std::vector<int> kinds;
    if (read_rezur_part(folder.c_str(), &block) == 0)
      for (int i = 0; i < block.count; ++i)
        if (block.slots[i].header && block.slots[i].record &&
            (block.slots[i].header->type == GCO_BSOLID || block.slots[i].header->type == GCO_OSOLID))
          kinds.push_back(block.slots[i].header->type);
    free_gco_block(&in);
    return kinds;
  }
  std::tm clock_{};
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, SolidSeedParts, ::testing::Values(1, 2),
                         testsupport::precision_name);

TEST_P(SolidSeedParts, SoundSolidsComeBack) {
  std::string log;
  const std::vector<int> kinds = through_write_leg("writer_solids.gco", true, &log);
  EXPECT_EQ(kinds, (std::vector<int>{GCO_BSOLID, GCO_OSOLID, GCO_BSOLID})) << log;
  EXPECT_NE(log.find("REZUR file successfully created"), std::string::npos) << log;
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
}

TEST_P(SolidSeedParts, WrongIdsAreRefusedAndTheRestWritten) {
  std::string log;
  // The writer main itself (the preparation would make open solids of the second solid's
  // valid faces).
  const std::vector<int> kinds = through_write_leg("writer_bad_solids.gco", false, &log);
  EXPECT_EQ(kinds, std::vector<int>{GCO_OSOLID}) << log;
  EXPECT_NE(log.find("Error - edge id 100000 of face"), std::string::npos) << log;
  EXPECT_NE(log.find("is not a face"), std::string::npos) << log;
  EXPECT_NE(log.find("REZUR write errors during part conversion"), std::string::npos) << log;
}

// The preparation makes open solids of an unsound solid's faces: a face naming a surface
// beyond the block is refused there too, and the rest written.
TEST_P(SolidSeedParts, PreparedFaceOnAMissingSurfaceIsRefused) {
  entity_block b;
  const solid_ids a = add_lune_solid(&b);
  static_cast<gco::face*>(b.block.slots[a.faces[1]].record)->surfid = 100000;
  add_square_sheet(&b, 4, 0);
  const std::string folder = dir.file("part");
  ASSERT_EQ(put_4x_gco_block(folder.c_str(), &b.block), 0) << run_log();
  const std::string log = run_log();
  EXPECT_NE(log.find("Error trying to copy surface id 100000"), std::string::npos) << log;
  ASSERT_EQ(read_rezur_part(folder.c_str(), &block), 0) << run_log();
}

}  // namespace
