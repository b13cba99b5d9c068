// NX colours for the reader: packing, the cache against NX's own colours, lookups outside
// it, colours NX cannot give, the default colours, and the layer rules of the display
// information.

#include <string>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

struct ug_colour_table : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    free_ug_colour_table();
    start();
    ASSERT_EQ(UF_PART_new(path("c.prt").c_str(), UF_PART_metric, &part), 0);
  }
  void TearDown() override {
    free_ug_colour_table();
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  // The packed value of NX colour `i` by the closed form.
  static int nx_packed(int i) {
    const char* name = nullptr;
    double rgb[3];
    EXPECT_EQ(UF_DISP_ask_color(i, UF_DISP_rgb_model, &name, rgb), 0);
    return static_cast<int>(rgb[0] * 255) * 65536 + static_cast<int>(rgb[1] * 255) * 256 +
           static_cast<int>(rgb[2] * 255);
  }
  static int colour_calls() {
    int n = 0;
    for (const std::string& r : routines()) n += r == "UF_DISP_ask_color";
    return n;
  }
};

TEST_F(ug_colour_table, cache_holds_nx_colours_packed) {
  const double orange[3] = {1.0, 0.5, 0.0};
  ASSERT_EQ(UF_DISP_set_color(5, UF_DISP_rgb_model, "HALF ORANGE", orange), 0);
  ASSERT_EQ(load_ug_colour_table(&colour_table), 0);
  int count = 0;
  ASSERT_EQ(UF_DISP_ask_color_count(&count), 0);
  ASSERT_EQ(colour_table.count, count);
  ASSERT_EQ(colour_table.rgb.size(), static_cast<size_t>(count) + 1);
  EXPECT_EQ(colour_table.rgb[5], 255 * 65536 + 127 * 256);  // 0.5 x 255 truncates to 127
  EXPECT_EQ(colour_table.names[5], "HALF ORANGE");
  EXPECT_EQ(colour_table.rgb[0], 0);
  for (int i = 1; i < count; ++i) EXPECT_EQ(colour_table.rgb[static_cast<size_t>(i)], nx_packed(i)) << i;
  EXPECT_TRUE(logged("INFO : Colour (5) name 'HALF ORANGE', RGB 1.000000 0.500000 0.000000, (16744192)\n"));
  // Inside the cache NX is not asked; the count and above are.
  nxk_clear_calls();
  EXPECT_EQ(get_ug_colour_rgb(0), 0);
  EXPECT_EQ(get_ug_colour_rgb(5), 255 * 65536 + 127 * 256);
  EXPECT_EQ(colour_calls(), 0);
  const int last = nx_packed(count);
  nxk_clear_calls();
  EXPECT_EQ(get_ug_colour_rgb(count), last);
  EXPECT_EQ(colour_calls(), 1);
  EXPECT_EQ(get_ug_colour_rgb(count + 100), -1);
  EXPECT_TRUE(logged("Error 990008 Asking Colour " + std::to_string(count + 100) + " - "));
  // An empty cache asks NX for every index.
  free_ug_colour_table();
  nxk_clear_calls();
  EXPECT_EQ(get_ug_colour_rgb(5), 255 * 65536 + 127 * 256);
  EXPECT_EQ(colour_calls(), 1);
}

TEST_F(ug_colour_table, colours_nx_cannot_give) {
  // The third colour asked (index 3) fails: its entry stays 0 and the lookup gives 0.
  ASSERT_EQ(nxk_fault("UF_DISP_ask_color", 3, 990008, 0), 0);
  ASSERT_EQ(load_ug_colour_table(&colour_table), 0);
  EXPECT_TRUE(logged("ERROR: 990008 from UF_DISP_ask_color for colour id 3\n"));
  EXPECT_EQ(colour_table.rgb[3], 0);
  EXPECT_EQ(colour_table.names[3], "");
  EXPECT_EQ(get_ug_colour_rgb(3), 0);
  EXPECT_EQ(colour_table.rgb[4], nx_packed(4));
  // No count: an empty cache.
  ASSERT_EQ(nxk_fault("UF_DISP_ask_color_count", 1, 990008, 0), 0);
  EXPECT_EQ(load_ug_colour_table(&colour_table), 0);
  EXPECT_EQ(colour_table.count, 0);
  EXPECT_TRUE(colour_table.rgb.empty());
}

TEST_F(ug_colour_table, default_colours) {
  int creation = 0, font = 0, width = 0;
  ASSERT_EQ(UF_OBJ_ask_def_cre_settings(&creation, &font, &width), 0);
  struct default_case {
    const char* value;
    int object_colour;  // -1 unchanged
    const char* line;
  };
  const default_case cases[] = {
      {"186", 186, "INFO: Default customer object colour No. is 186\n"},
      {"Red", -1, "Unable to set default object color no. from customer default 'Red'\n"},
      {"", -1, "Unable to set default object color no. from customer default ''\n"},
      {nullptr, -1, nullptr},
  };
  for (const default_case& c : cases) {
    nxk_set_customer_default("UG_objectColor", c.value);
    int object_colour = -1, creation_colour = -1;
    EXPECT_EQ(get_default_object_colours(&object_colour, &creation_colour), 0);
    EXPECT_EQ(object_colour, c.object_colour) << (c.value ? c.value : "unset");
    EXPECT_EQ(creation_colour, creation);
    if (c.line) {
      EXPECT_TRUE(logged(c.line)) << c.line;
    }
  }
  EXPECT_TRUE(logged("INFO: Default NX create object colour No. is " + std::to_string(creation) + "\n"));
  // The default's text is freed whether or not it was a number.
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
  ASSERT_EQ(nxk_fault("UF_OBJ_ask_def_cre_settings", 1, 990008, 0), 0);
  int object_colour = -1, creation_colour = -1;
  EXPECT_EQ(get_default_object_colours(&object_colour, &creation_colour), 990008);
  EXPECT_EQ(creation_colour, -1);
}

TEST_F(ug_colour_table, display_info_not_shown_off_layers_1_to_256_or_not_alive) {
  tag_t line = 0;
  ASSERT_EQ(nxk_make_object(part, 3, 0, &line), 0);
  int type, subtype, layer, shown, colour, font, width;
  for (const int foreign : {0, 257}) {
    ASSERT_EQ(nxk_answer("UF_OBJ_ask_display_properties", {static_cast<double>(foreign)}), 0);
    ask_ug_object_display_info(line, &type, &subtype, &layer, &shown, &colour, &font, &width);
    EXPECT_EQ(layer, foreign);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(logged("INFO : ignoring entity " + std::to_string(line) + " (type 3) on invalid layer " +
                       std::to_string(foreign) + "\n"));
  }
  ask_ug_object_display_info(line, &type, &subtype, &layer, &shown, &colour, &font, &width);
  EXPECT_EQ(shown, 1);
  // An object that is not alive is not shown either.
  ASSERT_EQ(nxk_fault("UF_OBJ_ask_status", 1, 2, 0), 0);
  ask_ug_object_display_info(line, &type, &subtype, &layer, &shown, &colour, &font, &width);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(layer, 1);
  EXPECT_TRUE(logged("INFO : entity " + std::to_string(line) + " is not alive (status = ")) << log();
}

TEST_F(ug_colour_table, component_display_info) {
  ASSERT_EQ(UF_PART_save(), 0);
  const double o[3] = {0, 0, 0}, m[6] = {1, 0, 0, 0, 1, 0};
  tag_t top = 0, instance = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("c.prt").c_str(), "", "C", o, m, 0, &instance, &st), 0);
  tag_t* kids = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_part_occ_children(UF_ASSEM_ask_root_part_occ(top), &kids), 1);
  const tag_t comp = kids[0];
  UF_free(kids);
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(comp, &props), 0);
  int type, subtype, layer, shown, colour, font, width;
  // A colour that is one of the two defaults is no colour of its own.
  struct colour_case {
    int object_default, creation_default, colour;
  };
  const colour_case cases[] = {{props.color, -1, 0}, {-1, props.color, 0}, {-1, -1, props.color}};
  for (const colour_case& c : cases) {
    ug_read_state.default_object_colour = c.object_default;
    ug_read_state.default_creation_colour = c.creation_default;
    ask_ug_object_display_info(comp, &type, &subtype, &layer, &shown, &colour, &font, &width);
    EXPECT_EQ(type, 63);
    EXPECT_EQ(colour, c.colour);
    EXPECT_EQ(layer, props.layer);
  }
  // One NX does not display is blanked: layer 0, not shown.
  ASSERT_EQ(nxk_fault_tag("UF_OBJ_is_displayable", comp, 990008), 0);
  ask_ug_object_display_info(comp, &type, &subtype, &layer, &shown, &colour, &font, &width);
  EXPECT_EQ(layer, 0);
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(logged("INFO : Component " + std::to_string(comp) + " is blanked\n"));
}

}  // namespace
