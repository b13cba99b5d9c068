// A REZUR part holding every kind the part reader makes, run through the built fennick in
// both GCO file forms and read back: the file holds, field by field, the block fennick
// wrote (made again here by the same read and write legs), save the reader's CAD_SOURCE
// text; the run log and the confirm file tell of a clean run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "brep/layer_services.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_report.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/conic.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/typed_attributes.h"
#include "programs/fennick/fennick.h"
#include "programs/fennick/tests/support/cad_source_check.h"
#include "support/gco_read_fields.h"
#include "testsupport/rezur/every_kind_part.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

using testsupport::read_file;
using testsupport::scratch_dir;

namespace {

const std::string kFennick = std::string(CAD_BIN_DIR) + "/fennick";

// The part (its box native, or as Data Exchange data), the figure part on the search path,
// the figure map and the property definitions, in a scratch folder; vars() the environment
// a run of them needs.
struct every_kind_input {
  scratch_dir tmp;
  std::string part = tmp.file("every");
  bool written = false;
  explicit every_kind_input(bool data_exchange) {
    ::mkdir(tmp.file("lib").c_str(), 0755);
    using namespace rezur_fixture;
    written = (data_exchange ? write_every_kind_fd_part(part, 2, 1) == 0
                             : write_part_folder(part, build_pd(every_kind_part(2))) == 0) &&
              write_part_folder(tmp.file("lib/figa"), build_pd(every_kind_figure_part(2))) == 0;
    testsupport::write_file(tmp.file("fig.map"), "*\nFIGM mapped_m\n");
    testsupport::write_file(tmp.file("props.txt"), rezur_fixture::every_kind_property_definitions());
  }
  std::vector<std::pair<std::string, std::string>> vars() const {
    return {{"QV_REZUR_SEARCH_PATH", tmp.file("lib")},
            {"QV_PATTERN_MAP_FILE", tmp.file("fig.map")},
            {"QVCDATAPROP", tmp.file("props.txt")}};
  }
};

// The keywords of a run: properties, entity colours, figure mapping, the file form, the
// confirm file; with check_data the curve check points and the facetted-surface section.
std::vector<std::string> run_args(const every_kind_input& in, const std::string& out, const char* form,
                                  bool check_data) {
  std::vector<std::string> args = {in.part, out, "props", "ecol", "map_fig", form, "confirm", "7"};
  if (check_data) args.insert(args.end(), {"edge_check", "vwr_prep"});
  return args;
}

// The block fennick writes for these arguments: its option parse, mask file, read leg and
// GCO write leg run here (the write to `scratch`, since the writer settles what it writes
// in the block too). The facetted-surface section, which follows the slots, is left out:
// it numbers the block's second ids afresh after the slots are written. 0, or the first
// step that failed.
int block_as_written(const every_kind_input& in, const std::vector<std::string>& args, const std::string& scratch,
                     gco_block* block) {
  for (const auto& [name, value] : in.vars()) setenv(name.c_str(), value.c_str(), 1);
  // The entity report and the write banner go to the screen.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::vector<std::string> words = {"fennick"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  reset_run_state();
  reset_rezur_reader();
  install_layer_services();
  std::string mask;
  int result = parse_options_4xgco(static_cast<int>(words.size()), argv.data(), mask);
  if (result == 0) result = read_mask_file_4xgco(mask) == 0 ? 0 : 2;
  entity_mask[MASK_DRAW] = 1;
  set_current_char_table("STANDARD");
  if (result == 0) result = read_rezur_part(in.part.c_str(), block) == 0 ? 0 : 3;
  if (result == 0) list_gco_entities(block);
  gco_write_settings.facet_output = 0;
  if (result == 0)
    result = write_gco_file(scratch.c_str(), fennick_options.gco_form == 1 ? GCO_FORM_TEXT : GCO_FORM_BINARY,
                            block->slots, block->count) == 0 ? 0 : 4;
  for (const auto& [name, value] : in.vars()) unsetenv(name.c_str());
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  return result;
}

// The progress log of this process into memory for the test's life; options and run state
// are reset once the log is restored.
struct memory_log {
  std::optional<testsupport::run_log_capture> capture{std::in_place};
  ~memory_log() {
    capture.reset();
    reset_options();
    reset_run_state();
  }
  std::string str() { return capture->str(); }
};

// A child run of the built fennick with the input's environment and the temporary folders
// at tmp (run log, confirm file 7).
struct child_run {
  testsupport::program_run run;
  std::string log;
  std::string confirm;
};
child_run run_fennick(const every_kind_input& in, const std::vector<std::string>& args) {
  std::vector<std::string> env = testsupport::scratch_environment(in.tmp.path);
  for (const auto& [name, value] : in.vars()) env.push_back(name + "=" + value);
  std::remove(in.tmp.file("qvcprogress0a.log").c_str());
  std::remove(in.tmp.file("qv_confirm7").c_str());
  child_run r;
  r.run = testsupport::run_program(kFennick, args, env);
  r.log = read_file(in.tmp.file("qvcprogress0a.log"));
  r.confirm = read_file(in.tmp.file("qv_confirm7"));
  return r;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const attribute* attr_of(const gco_block& b, int slot, int code) {
  const attributes* a = b.slots[slot].attrs;
  for (int k = 0; a && a->items && k < a->count; ++k)
    if (a->items[k].code == code) return &a->items[k];
  return nullptr;
}

// Live slots of a type.
std::vector<int> slots_of(const gco_block& b, int type) {
  std::vector<int> out;
  for (int i = 0; i < b.count; ++i)
    if (b.slots[i].id >= 0 && b.slots[i].header && b.slots[i].header->type == type && b.slots[i].record)
      out.push_back(i);
  return out;
}

// What the file must hold of every kind the part has: each GCO type the reader makes, the
// drawing's own entities in its realm, the figure copies where their instances place them,
// the mapped figure as detail and instance, and the attributes of properties, UID, tag,
// views, hatch position and figure sets.
void expect_every_kind(gco_block& b) {
  for (int type : {GCO_DESIGN, GCO_DRAWING, GCO_VIEW, GCO_BSOLID, GCO_FACE, GCO_EDGE, GCO_VERTEX, GCO_PLANE,
                   GCO_POINT, GCO_CONIC, GCO_STRING, GCO_PCURVE, GCO_PSURFACE, GCO_TCYLINDER, GCO_SREVOLUTION,
                   GCO_RSURFACE, GCO_DIMENSION2, GCO_XHATCH, GCO_DETAIL, GCO_DITTO})
    EXPECT_FALSE(slots_of(b, type).empty()) << "no entity of type " << type;
  // Two drawings, the first with two views, the second with one.
  EXPECT_EQ(slots_of(b, GCO_DRAWING).size(), 2u);
  EXPECT_EQ(slots_of(b, GCO_VIEW).size(), 3u);
  for (int v : slots_of(b, GCO_VIEW)) EXPECT_NE(attr_of(b, v, ATTR_CODE_BITMASK), nullptr) << "view " << v;
  // Every conic form, B-spline, Bezier and NURBS curves, polynomial and NURBS surfaces.
  std::string conics, curves, surfaces;
  for (int s : slots_of(b, GCO_CONIC)) conics += static_cast<const gco::conic*>(b.slots[s].record)->type;
  for (int s : slots_of(b, GCO_PCURVE)) curves += static_cast<const gco::pcurve*>(b.slots[s].record)->kind;
  for (int s : slots_of(b, GCO_PSURFACE)) surfaces += static_cast<const gco::psurface*>(b.slots[s].record)->kind;
  for (char c : {'a', 'e', 'h', 'p'}) EXPECT_NE(conics.find(c), std::string::npos) << "no conic " << c;
  EXPECT_EQ(curves.size(), 3u) << curves;
  EXPECT_NE(curves.find('n'), std::string::npos) << curves;
  EXPECT_EQ(surfaces.size(), 2u) << surfaces;
  EXPECT_NE(surfaces.find('n'), std::string::npos) << surfaces;
  EXPECT_EQ(slots_of(b, GCO_FACE).size(), 6u);
  EXPECT_EQ(slots_of(b, GCO_EDGE).size(), 12u);
  EXPECT_EQ(slots_of(b, GCO_VERTEX).size(), 8u);

  // Texts and dimensions, of the model and of the drawings: the three texts and a label (9),
  // the two linear dimensions, one of each further kind (ordinate 10, label 14, 8, angular 2,
  // radial 1 and its sub-type 1, 6) and the second drawing's dimension (8).
  std::map<std::pair<int, int>, int> kinds;
  int drawing_texts = 0, drawing_dims = 0;
  for (int s : slots_of(b, GCO_DIMENSION2)) {
    const auto* d = static_cast<const gco::dimension2*>(b.slots[s].record);
    kinds[{d->dim_type, d->sub_type}] += 1;
    if (b.slots[s].header->realm == 'd') (d->dim_type == 9 && d->sub_type == -1 ? drawing_texts : drawing_dims) += 1;
  }
  const std::map<std::pair<int, int>, int> want_kinds = {{{9, -1}, 4}, {{0, 0}, 2}, {{10, -1}, 1}, {{14, -1}, 1},
                                                         {{8, 0}, 2},  {{2, -1}, 1}, {{1, 0}, 1},  {{1, 1}, 1},
                                                         {{6, 0}, 1}};
  EXPECT_EQ(kinds, want_kinds);
  EXPECT_EQ(drawing_texts, 2);
  EXPECT_EQ(drawing_dims, 2);

  struct placed {
    double x, y, z;
    int layer;
  };
  // The part's point, the drawings' points and the four figure copies: (1, 2, 3) on layer 5
  // and (4, 5, 6) on layer 250 moved by (10, 0, 0) from layer 1, then s R p + t with the
  // stored rows R = (0 1 0, -1 0 0, 0 0 1), s = 2, t = (0, 0, 5) from layer 10 (5 goes to
  // 15, 250 stays).
  const placed want[] = {{1, 2, 3, 5},    {4, 5, 0, 1},    {50, 60, 0, 1},
                         {11, 2, 3, 6},   {14, 5, 6, 251}, {4, -2, 11, 15}, {10, -8, 17, 250}};
  const std::vector<int> points = slots_of(b, GCO_POINT);
  for (const placed& w : want) {
    bool found = false;
    for (int s : points) {
      const auto* p = static_cast<const gco::point*>(b.slots[s].record);
      if (std::fabs(p->x - w.x) < 1e-6 && std::fabs(p->y - w.y) < 1e-6 && std::fabs(p->z - w.z) < 1e-6 &&
          b.slots[s].header->layer == w.layer)
        found = true;
    }
    EXPECT_TRUE(found) << "no point (" << w.x << ", " << w.y << ", " << w.z << ") on layer " << w.layer;
  }
  int drawing_points = 0, set_members = 0;
  for (int s : points) {
    if (b.slots[s].header->realm == 'd') ++drawing_points;
    int32_t system = 0, colour = 0;
    EXPECT_EQ(get_colour_attr(&b, s, &system, &colour), 0) << "point " << s << " has no entity colour";
    if (const attribute* a = attr_of(b, s, 11001); a && a->kind == 't' && a->values && a->values[0].t &&
                                                    std::string(a->values[0].t) == "figa")
      ++set_members;
  }
  EXPECT_EQ(drawing_points, 2);
  EXPECT_GE(set_members, 2);

  // The tagged point: tag, UID and its three properties.
  int tagged = -1;
  for (int s : points) {
    const attribute* uid = attr_of(b, s, 44450);
    if (uid && uid->count == 1 && uid->values[0].i == 7001) tagged = s;
  }
  ASSERT_GE(tagged, 0);
  std::string tag;
  ASSERT_EQ(get_tag_attr(&b, tagged, tag), 0);
  EXPECT_EQ(tag, "PUM");
  const attribute* weight = attr_of(b, tagged, 0x2a);
  const attribute* length = attr_of(b, tagged, 0x2b);
  const attribute* name = attr_of(b, tagged, 0x2c);
  ASSERT_TRUE(weight && length && name);
  EXPECT_EQ(weight->values[0].i, 7);
  EXPECT_DOUBLE_EQ(length->values[0].d, 2.5);
  EXPECT_STREQ(name->values[0].t, "bolt");

  // The mapped figure: its detail renamed, with its part reference, and its instance.
  const std::vector<int> details = slots_of(b, GCO_DETAIL);
  ASSERT_EQ(details.size(), 1u);
  ASSERT_EQ(get_tag_attr(&b, details[0], tag), 0);
  EXPECT_EQ(tag, "mapped_m");
  EXPECT_NE(attr_of(b, details[0], 21002), nullptr);
  const std::vector<int> dittos = slots_of(b, GCO_DITTO);
  ASSERT_EQ(dittos.size(), 1u);
  EXPECT_EQ(static_cast<const gco::ditto*>(b.slots[dittos[0]].record)->detail_id, details[0]);
  for (int h : slots_of(b, GCO_XHATCH)) EXPECT_NE(attr_of(b, h, 31101), nullptr);
}

// Every kind through the built program in both forms, with the box native and from Data
// Exchange data: the file read back is the block as written, field by field; the only
// change the reader makes is the CAD_SOURCE text it gives the design entity. The run is
// clean: confirm code 0, no error in the run log, the drawing's own entities read, both
// instances of the found figure exploded and the mapped one left as it is.
TEST(FennickEveryKind, EveryKindReadsBackFieldByFieldInBothForms) {
  const char* const binary = "| binary        | ON                 | Produce BINARY GCO file";
  const char* const ascii = "| ascii         | ON                 | Produce ASCII GCO file";
  struct row {
    bool data_exchange;
    bool check_data;
    const char* keyword;
    int form;
    const char* option_line;
  } rows[] = {{false, false, "binary", GCO_FORM_BINARY, binary}, {false, false, "ascii", GCO_FORM_TEXT, ascii},
              {true, false, "binary", GCO_FORM_BINARY, binary},  {true, false, "ascii", GCO_FORM_TEXT, ascii},
              {false, true, "binary", GCO_FORM_BINARY, binary},  {false, true, "ascii", GCO_FORM_TEXT, ascii}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.data_exchange ? "data exchange box, " : "native box, ") +
                 (r.check_data ? "check data, " : "") + r.keyword);
    every_kind_input in(r.data_exchange);
    ASSERT_TRUE(in.written);
    const std::string out = in.tmp.file(std::string("every_") + r.keyword + ".gco");
    const child_run child = run_fennick(in, run_args(in, out, r.keyword, r.check_data));
    EXPECT_EQ(child.run.exit_code, 0);
    EXPECT_EQ(child.confirm, "0\n") << child.log;
    EXPECT_FALSE(has(child.log, "Error")) << child.log;
    EXPECT_TRUE(has(child.log, r.option_line)) << child.log;
    EXPECT_TRUE(has(child.log, "REZUR Part    : " + in.part)) << child.log;
    const std::string figure = "Detail " + in.tmp.file("lib/figa") + " ditto ";
    const size_t first = child.log.find(figure);
    EXPECT_NE(first, std::string::npos) << child.log;
    if (first != std::string::npos) {
      EXPECT_NE(child.log.find(figure, first + 1), std::string::npos);
    }
    EXPECT_TRUE(has(child.log, "Rezur figure FIGM mapped to mapped_m\n"));
    EXPECT_TRUE(has(child.log, "draw point entity miptr")) << child.log;
    EXPECT_TRUE(has(child.log, "draw text entity miptr"));
    EXPECT_TRUE(has(child.log, "draw dimension entity miptr"));

    memory_log log;
    gco_block block;
    ASSERT_EQ(block_as_written(in, run_args(in, out, r.keyword, r.check_data), in.tmp.file("here.gco"), &block), 0)
        << log.str();
    gco_block back;
    ASSERT_EQ(read_gco_file(out.c_str(), &back), block.count) << log.str();
    ASSERT_NO_FATAL_FAILURE(fennick_test::expect_and_strip_cad_source(&block, &back));
    gcoread::expect_same_block(block, back, r.form);
    expect_every_kind(back);
    if (r.check_data) {
      // The facetted-surface section follows the slots.
      EXPECT_GT(read_file(out).size(), read_file(in.tmp.file("here.gco")).size());
      // Check points on the standalone curves and on the box's edges.
      int curves = 0, edges = 0;
      for (int i = 0; i < back.count; ++i) {
        if (back.slots[i].id < 0 || !back.slots[i].header || !attr_of(back, i, 241104)) continue;
        (back.slots[i].header->type == GCO_EDGE ? edges : curves) += 1;
      }
      EXPECT_GT(curves, 0);
      EXPECT_EQ(edges, 12);
    }
    free_gco_block(&back);
    free_gco_block(&block);
  }
}

}  // namespace
