// NX faces and edges of a kernel box tied back to the faces and edges of a GCO cube (slot
// ids 100 + gco id): by the HE_ID attribute (a value on two GCO faces, a third NX face in the
// split list), by nearest point (coincident faces, an invalid face, a '#'-tagged edge),
// attributes copied, the surface check's tolerance box, OK box and error table, and the
// shared face colour.

#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "gco/geometry_services.h"
#include "gco/records/edge.h"
#include "gco/records/point.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/drafting/drawing_adjust.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "support/face_fixtures.h"
#include "ug_bodies_fixture.h"

namespace {

// Fixture for tying an NX body to the GCO cube built by the base class. track() writes the NX tag
// of the matching face into second_id of the GCO slot, and the attribute copy, the surface check
// and the face lookup then work from that tie, so tests call it before them.
struct body_topology : ug_bodies_test {
  tag_t body = 0;
  std::vector<tag_t> nx_faces;
  int attdef = 0;
  void SetUp() override {
    ug_bodies_test::SetUp();
    // The kernel works in metres, so 0.01 is 10 mm, the edge length of the cube. The two must
    // coincide, or matching by nearest point would tie faces that do not lie on each other.
    const fx_body box = fx_box({0, 0, 0}, {0.01, 0.01, 0.01});
    ASSERT_EQ(box.ifail, 0);
    ASSERT_EQ(UF_PS_create_obj_from_ps_tag(box.body, &body), 0);
    nx_faces = faces_of(body);
    ASSERT_EQ(nx_faces.size(), 6u);
    ASSERT_EQ(define_ps_attributes(), 0);
    attdef = ps_attdef_entity_id;
    // A definition of 0 makes track() match by nearest point, so a 0 here would silently change
    // what the HE_ID test exercises.
    ASSERT_NE(attdef, 0);
  }
  void he_id(tag_t object, int value) {
    int ps = 0, err = 0;
    // CREATT works on kernel tags, so the NX tag is translated first. It takes its arguments by
    // address, hence the variables one and zero: one integer value, and no reals or characters,
    // whose pointers may then be null.
    ASSERT_EQ(UF_PS_ask_ps_tag_of_object(object, &ps), 0);
    const int one = 1, zero = 0;
    CREATT(&ps, &attdef, &one, &value, &zero, nullptr, &zero, nullptr, nullptr, &err);
    ASSERT_EQ(err, 0);
  }
  // The NX faces that belong to this GCO face in addition to its second_id. A face without such a
  // list gives an empty vector.
  std::vector<int> split_list(int face) {
    std::vector<int> v;
    get_int_attr_values(&block, face, 121203, v);
    return v;
  }
  // Distance from the NX face's middle to the GCO face's surface.
  double off_surface(tag_t nx, int gco_face) {
    const std::vector<double> p = face_middle(nx);
    const auto* f = static_cast<const gco::face*>(block.slots[gco_face].record);
    double foot[3], uv[2] = {0, 0};
    // foot is the point on the surface nearest to p, so its distance from p is 0 when the NX face
    // lies on the GCO surface.
    EXPECT_EQ(eval_surface_point_normal(p.data(), &block, f->surfid, 1e-9, 0, foot, uv), 0);
    return std::hypot(foot[0] - p[0], foot[1] - p[1], foot[2] - p[2]);
  }
  // Note the changed argument order. def picks the method: an attribute definition matches by
  // HE_ID, 0 by nearest point. low and high are both part of the slot range, so a full run ends at
  // count - 1.
  int track(int low, int high, int def) {
    return track_body_topology_ug(body, def, cube.solid, &block, low, high);
  }
};

TEST_F(body_topology, one_he_id_on_two_gco_faces_then_the_split_list) {
  const int a = cube.faces[0], b = cube.faces[1];
  const int value = block.slots[a].id;
  // Slot number and id must differ, or a mix-up of the two in the matching would go unnoticed.
  ASSERT_NE(value, a);
  block.slots[b].id = value;  // face b split from face a during preparation
  ASSERT_EQ(set_tag_attr(&block, a, "#TOP FACE"), 0);
  add_facet_point(b, 1, 1, 1);  // an attribute list to keep the split in
  // Three NX faces share a value that two GCO faces carry. The first goes to a, the second to b,
  // and the third, with no untied face left, joins the split list of b.
  for (int k = 0; k < 3; ++k) he_id(nx_faces[static_cast<size_t>(k)], value);
  for (int k = 3; k < 6; ++k) he_id(nx_faces[static_cast<size_t>(k)], 77777);  // no such slot
  ASSERT_EQ(track(0, block.count - 1, attdef), 0) << log();
  EXPECT_EQ(block.slots[a].second_id, nx_faces[0]);
  EXPECT_EQ(block.slots[b].second_id, nx_faces[1]);
  EXPECT_EQ(split_list(b), std::vector<int>({nx_faces[2]}));
  EXPECT_TRUE(split_list(a).empty());
  // The blank in the tag "#TOP FACE" becomes an underscore in the NX name.
  EXPECT_EQ(name_of(nx_faces[0]), "#TOP_FACE");
  EXPECT_TRUE(logged("TAG : Add tag name #TOP_FACE to face\n"));
  // The split face finds its GCO face with both of that face's NX faces.
  int found = -1;
  std::vector<tag_t> tags;
  ASSERT_EQ(find_gco_face_of_ug_face(&block, 0, block.count - 1, nx_faces[2], &found, &tags), 1);
  EXPECT_EQ(found, b);
  EXPECT_EQ(tags, std::vector<tag_t>({nx_faces[2], nx_faces[1]}));
  // Asking with the face's own NX face gives the same list in the same order: split faces first,
  // then the one in second_id.
  ASSERT_EQ(find_gco_face_of_ug_face(&block, 0, block.count - 1, nx_faces[1], &found, &tags), 1);
  EXPECT_EQ(tags, std::vector<tag_t>({nx_faces[2], nx_faces[1]}));
  // A tag that belongs to no GCO face gives 0, and found is reset to -1 instead of keeping the
  // last hit.
  EXPECT_EQ(find_gco_face_of_ug_face(&block, 0, block.count - 1, body, &found, &tags), 0);
  EXPECT_EQ(found, -1);
}

TEST_F(body_topology, by_nearest_point_coincident_faces_invalid_faces_and_tagged_edges) {
  // A second GCO face on the first face's surface, and a removed face: both in the range.
  const int first = cube.faces[0];
  gco::face* copy = copy_face(reinterpret_cast<gco::face**>(&block.slots[first].record));
  ASSERT_NE(copy, nullptr);
  const int twin = facefix::add_entity(&block, GCO_FACE, 'g', copy);
  block.slots[twin].id = 900;
  const int removed = facefix::add_entity(&block, GCO_FACE, 'g', copy_face(&copy));
  // A negative id marks the entity as removed. The slot still lies within the range, so track()
  // meets it and has to deal with it.
  block.slots[removed].id = -5;
  int edge = -1;
  for (int i = 0; i < block.count && edge < 0; ++i)
    if (block.slots[i].header && block.slots[i].header->type == GCO_EDGE) edge = i;
  ASSERT_GE(edge, 0);
  ASSERT_EQ(set_tag_attr(&block, edge, "#E1"), 0);
  // The copied edge is not used by any face, which is the reason given in the log line checked
  // below.
  const int bad_edge = facefix::add_entity(
      &block, GCO_EDGE, 'g', copy_edge(reinterpret_cast<gco::edge**>(&block.slots[edge].record)));
  block.slots[bad_edge].id = -3;

  // Two invalid entities in the range do not make the run fail; the result is still 0.
  ASSERT_EQ(track(0, block.count - 1, 0), 0) << log();
  for (int f : cube.faces) {
    const tag_t nx = block.slots[f].second_id;
    ASSERT_GT(nx, 0) << f;
    EXPECT_NEAR(off_surface(nx, f), 0.0, 1e-9);
  }
  // Coincident GCO faces share one NX face: tying the first does not take it away from its twin.
  EXPECT_EQ(block.slots[twin].second_id, block.slots[first].second_id);
  EXPECT_TRUE(logged("Invalid FACE at gco id " + std::to_string(removed) + " - he_id = -5\n"));
  // An invalid slot is kept but turned into a point at the origin with id -1, so the slot numbers
  // of the other entities stay valid. The sum of squares below is 0 only if x, y and z are each 0.
  EXPECT_EQ(block.slots[removed].id, -1);
  EXPECT_EQ(block.slots[removed].header->type, GCO_POINT);
  const auto* pt = static_cast<const gco::point*>(block.slots[removed].record);
  ASSERT_NE(pt, nullptr);
  EXPECT_EQ(pt->rec_type, GCO_POINT);
  EXPECT_EQ(pt->x * pt->x + pt->y * pt->y + pt->z * pt->z, 0.0);
  EXPECT_TRUE(logged("Invalid edge at gco id " + std::to_string(bad_edge) + " - Edge has no associated face\n"));
  EXPECT_EQ(block.slots[bad_edge].header->type, GCO_POINT);
  EXPECT_EQ(block.slots[bad_edge].id, -1);
  // The tagged GCO edge names the NX edge through its middle.
  int named = 0;
  nx_list_p l = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_edges(body, &l), 0);
  for (tag_t e : items(l)) {
    if (name_of(e) != "#E1") continue;
    ++named;
    nx_eval_p ev = nullptr;
    ASSERT_EQ(UF_EVAL_initialize(e, &ev), 0);
    double lim[2], p[3], d[3];
    ASSERT_EQ(UF_EVAL_ask_limits(ev, lim), 0);
    // The edges of the box are straight, so half way between the parameter limits is the middle of
    // the edge. It must match the GCO curve at fraction 0.5.
    ASSERT_EQ(UF_EVAL_evaluate(ev, 0, (lim[0] + lim[1]) / 2, p, d), 0);
    UF_EVAL_free(ev);
    const double half = 0.5;
    double mid[3];
    ASSERT_EQ(eval_gco_curve(&block, static_cast<const gco::edge*>(block.slots[edge].record)->curvid,
                             1, &half, 1, mid), 0);
    EXPECT_NEAR(std::hypot(p[0] - mid[0], p[1] - mid[1], p[2] - mid[2]), 0.0, 1e-9);
  }
  // Exactly one edge may carry the name; a looser match could also have named a neighbour.
  EXPECT_EQ(named, 1);
  EXPECT_TRUE(logged("TAG : Add tag name #E1 to edge\n"));
}

TEST_F(body_topology, write_names_gives_nameless_faces_the_default_name) {
  write_options.write_names = 1;
  ASSERT_EQ(track(0, block.count - 1, 0), 0);
  for (tag_t f : nx_faces) EXPECT_EQ(name_of(f), "ENT" + std::to_string(f));
  EXPECT_TRUE(logged("<ATTR> - ent 0 is " + std::to_string(nx_faces[0]) + "\n"));
  // The options are shared by the tests, so the setting is put back.
  write_options.write_names = 0;
}

TEST_F(body_topology, attributes_follow_the_tie) {
  // The copy finds its NX faces through the second_id values written here. The attribute is added
  // afterwards, to one face, so one set call is expected.
  ASSERT_EQ(track(0, block.count - 1, 0), 0);
  ASSERT_EQ(add_text_attribute_u(&block, cube.faces[2], 7, "FINISH", "ground"), 0);
  nxk_clear_calls();
  ASSERT_EQ(copy_topology_attrs_ug(body, cube.solid, &block, 0, block.count - 1), 0);
  int set = 0;
  for (const nxk_call_record& c : nxk_calls()) set += c.routine == "UF_ATTR_set_string_user_attribute";
  EXPECT_EQ(set, 1);
}

TEST_F(body_topology, surface_check_ok_box_and_one_row_for_equal_failures) {
  struct row {
    const char* name;
    bool off;
  };
  const row rows[] = {{"all within", false}, {"two equal failures", true}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Facet points and ties from the previous row would spoil this one, so the cube is built anew.
    // The new slots have no NX tags yet, which is why track() runs again below.
    free_gco_block(&block);
    cube = solidfix::add_cube(&block, 10.0);
    reset_surface_check_state();
    ASSERT_EQ(track(0, block.count - 1, 0), 0);
    ASSERT_EQ(UF_OBJ_set_name(body, "LONGBODYNAME12"), 0);
    for (int f : cube.faces) {
      const std::vector<double> m = face_middle(block.slots[f].second_id);
      // A point at the middle of its own face is at distance 0, so these points pass in both rows.
      add_facet_point(f, m[0], m[1], m[2]);
    }
    int bottom = -1;  // the GCO face on z = 0
    for (int f : cube.faces)
      if (std::fabs(face_middle(block.slots[f].second_id)[2]) < 1e-9) bottom = f;
    ASSERT_GE(bottom, 0);
    // Two identical points 0.5 below the plane z = 0. Both fail by 0.5, yet the table must show
    // one row and the plot one point.
    for (int k = 0; r.off && k < 2; ++k) add_facet_point(bottom, 5, 5, -0.5);
    brep_options.plot_surf_check_error_pts = r.off ? 1 : 0;
    nxk_clear_calls();
    const size_t before = log().size();
    // Points out of tolerance are reported in the table and not through the return value, which
    // stays 0.
    ASSERT_EQ(check_body_surfaces_ug(body, &block, cube.solid, block.count), 0);
    const std::string out = log().substr(before);
    EXPECT_EQ(out.find("<SURF_CHCK : ERR>"), std::string::npos) << out;
    if (!r.off) {
      // The body name is cut to 10 characters to fit its column: LONGBODYNAME12 becomes
      // LONGBODYNA. The face name in the error table is cut to 7.
      EXPECT_NE(out.find("<CHCK>|                  Surface Checking OK for body 'LONGBODYNA'     |\n"),
                std::string::npos) << out;
      continue;
    }
    const tag_t nx = block.slots[bottom].second_id;
    const std::string face_col = ("ENT" + std::to_string(nx)).substr(0, 7);
    const std::string row_text = "<CHCK>| LONGBODYNA | " + face_col + " |   5.000000   5.000000  -0.500000 | 0.5000000 |\n";
    size_t n = 0;
    // The search goes on one character after each hit, so a second identical row would be counted.
    for (size_t at = out.find(row_text); at != std::string::npos; at = out.find(row_text, at + 1)) ++n;
    EXPECT_EQ(n, 1u) << out;
    EXPECT_NE(out.find("<CHCK>+----------------------Surface Checking Errors------------------------+\n"),
              std::string::npos);
    EXPECT_EQ(out.find("Surface Checking OK"), std::string::npos);
    // The failed point plotted once, where it is.
    std::vector<std::string> points;
    for (const nxk_call_record& c : nxk_calls())
      if (c.routine == "UF_CURVE_create_point") points.push_back(c.args);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], "5,5,-0.5");
  }
  brep_options.plot_surf_check_error_pts = 0;
}

// A split NX face met before its GCO face's own NX face: the check points are measured
// against both, not against the split face alone.
TEST_F(body_topology, a_split_face_met_first_checks_against_the_whole_face) {
  ASSERT_EQ(track(0, block.count - 1, 0), 0);
  int main_face = -1, first_face = -1;
  for (int f : cube.faces) {
    if (block.slots[f].second_id == nx_faces.back()) main_face = f;
    if (block.slots[f].second_id == nx_faces.front()) first_face = f;
  }
  ASSERT_GE(main_face, 0);
  ASSERT_GE(first_face, 0);
  const std::vector<double> m = face_middle(nx_faces.back());
  add_facet_point(main_face, m[0], m[1], m[2]);
  // The first NX face loses its own GCO face and is entered as a split of main_face instead, so
  // the check reaches main_face through the split face first.
  block.slots[first_face].second_id = -1;
  ASSERT_EQ(add_face_split_tag(&block, main_face, nx_faces.front()), 0);
  const size_t before = log().size();
  ASSERT_EQ(check_body_surfaces_ug(body, &block, cube.solid, block.count), 0);
  const std::string out = log().substr(before);
  // Measured against the split face alone, the point would be at least 5 mm off, since it is the
  // middle of another side of the 10 mm cube. OK therefore means that the second_id face was
  // measured too.
  EXPECT_NE(out.find("Surface Checking OK"), std::string::npos) << out;
  EXPECT_NE(out.find("already processed in gco face " + std::to_string(main_face)), std::string::npos);
}

TEST_F(body_topology, surface_check_tolerance_box_by_units_and_settings) {
  // The defaults follow the units: 0.0001 / 25.4 = 0.000003937. Where both settings exist, as in
  // the third row, the option 0.002 wins over the variable 0.5.
  struct row {
    const char* name;
    double units, option;
    const char* env;
    const char* line;
  };
  const row rows[] = {
      {"mm default", 1.0, 0, nullptr, "<CHCK>| Default Surface Offset Tolerance      : 0.0001000000             mm |\n"},
      {"inch default", 25.4, 0, nullptr, "<CHCK>| Default Surface Offset Tolerance      : 0.0000039370             mm |\n"},
      {"option", 1.0, 0.002, "0.5", "<CHCK>| User Surface Offset Tolerance Setting : 0.0020000000             mm |\n"},
      {"variable", 1.0, 0, "0.5", "<CHCK>| User Surface Offset Tolerance Setting : 0.5000000000             mm |\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The tolerance is settled once and then kept, so without this reset later rows would still
    // use the value of the first row and print no box.
    reset_surface_check_state();
    run_options.units_factor = r.units;
    brep_options.surf_check_tol = r.option;
    env("QVL_SURF_CHCK_TOL", r.env);
    // Starting at 7 shows that the count is written even when the list of points is empty.
    int failed = 7;
    surface_check_errors errors;
    const size_t before = log().size();
    EXPECT_EQ(check_face_points_ug(&block, cube.faces[0], {}, 0, &failed, &errors), 0);
    EXPECT_EQ(failed, 0);
    const std::string out = log().substr(before);
    EXPECT_NE(out.find(r.line), std::string::npos) << out;
    // Settled once: a second check prints no box.
    const size_t again = log().size();
    check_face_points_ug(&block, cube.faces[0], {}, 0, &failed, &errors);
    EXPECT_EQ(log().find("Surface Checking Options", again), std::string::npos);
  }
  run_options.units_factor = 1.0;
}

TEST_F(body_topology, shared_face_colour) {
  struct row {
    const char* name;
    int last_scheme, last_value;  // the last face's colour; scheme 0: none
    int scheme, colour;
  };
  const row rows[] = {{"shared", 5, 42, 5, 42}, {"one differs", 5, 43, -1, -1}, {"one missing", 0, 0, -1, -1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    free_gco_block(&block);
    cube = solidfix::add_cube(&block, 10.0);
    // The loop stops one short of the end, so the last face alone decides the row: same colour,
    // another value, or no colour when its scheme is 0.
    for (size_t i = 0; i + 1 < cube.faces.size(); ++i) ASSERT_EQ(add_colour_attr(&block, cube.faces[i], 5, 42), 0);
    if (r.last_scheme) {
      ASSERT_EQ(add_colour_attr(&block, cube.faces.back(), r.last_scheme, r.last_value), 0);
    }
    // Starting at 0 shows that -1 is written when there is no shared colour, and likewise for a
    // slot that is not a solid.
    int scheme = 0, colour = 0;
    get_solid_face_colour(&block, cube.solid, &scheme, &colour);
    EXPECT_EQ(scheme, r.scheme);
    EXPECT_EQ(colour, r.colour);
  }
  int scheme = 0, colour = 0;
  get_solid_face_colour(&block, cube.faces[0], &scheme, &colour);  // not a solid
  EXPECT_EQ(scheme, -1);
  EXPECT_EQ(colour, -1);
}

TEST_F(body_topology, attribute_definitions_by_name) {
  int def = -1;
  EXPECT_EQ(find_ps_attribute_def("QVL/HE_ID", &def), 0);
  EXPECT_EQ(def, attdef);
  EXPECT_TRUE(logged("NOTE. 'QVL/HE_ID' attributes are preserved\n"));
  EXPECT_EQ(find_ps_attribute_def("QVL/NO_SUCH", &def), -1);
  // A name that is not found resets the definition to 0, so the tag from the earlier success
  // cannot be used by mistake.
  EXPECT_EQ(def, 0);
  EXPECT_TRUE(logged("Warning - 'QVL/NO_SUCH' attributes have NOT been preserved\n"));
}

}  // namespace
