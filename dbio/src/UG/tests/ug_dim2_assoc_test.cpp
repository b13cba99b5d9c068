// Datum entries of read-back annotations from the stand-in's drafting associativity: the
// kinds of attached objects, the body preference, the limit, the options, replacement of
// earlier datums; and the annotation types.

#include "dbio/src/UG/RD_UG/drafting/dim2_assoc.h"
#include "dbio/src/UG/RD_UG/ug_read_state.h"
#include "framework/options.h"
#include "platform/nxopen/uf.h"
#include "support/ug_dim2_read_fixture.h"

namespace {

// Each test starts from a new metric part holding one block and two points, so the tags kept here
// name live objects that annotations can be attached to. They stay 0 until SetUp has filled them.
struct ug_dim2_assoc : ug_dim2_read {
  tag_t body = 0, face = 0, edge = 0, p1 = 0, p2 = 0;
  void SetUp() override {
    ug_dim2_read::SetUp();
    ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &part), 0);
    const double corner[3] = {0, 0, 0};
    // The block call takes its edge lengths as expression strings through non-const pointers,
    // hence the casts. The block measures 10 by 20 by 30 from the origin.
    char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
    tag_t f = 0;
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    nx_list_p faces = nullptr, edges = nullptr;
    ASSERT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
    ASSERT_EQ(UF_MODL_ask_body_edges(body, &edges), 0);
    // Any face and any edge will do, since the tests compare only tag and datum type; the first
    // list entry is taken.
    ASSERT_EQ(UF_MODL_ask_list_item(faces, 0, &face), 0);
    ASSERT_EQ(UF_MODL_ask_list_item(edges, 0, &edge), 0);
    // This frees the lists alone. The face and edge tags were copied out before and stay valid.
    UF_MODL_delete_list(&faces);
    UF_MODL_delete_list(&edges);
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    ASSERT_EQ(UF_CURVE_create_point(a, &p1), 0);
    ASSERT_EQ(UF_CURVE_create_point(b, &p2), 0);
  }
  // Both ends get the same association type, and the text sits at (5, 5), midway between the
  // points at x 0 and x 10.
  tag_t horizontal(tag_t a, tag_t b, int assoc = UF_DRF_end_point) {
    const double origin[3] = {5, 5, 0};
    return horizontal_dim(a, b, origin, assoc);
  }
  // Makes a one-row label whose single leader is attached to the given object. The checks inside
  // use EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
  // creation the returned tag may still be 0.
  tag_t label_on(tag_t object) {
    char row[] = "L";
    char* rows[] = {row};
    const double origin[3] = {0, 20, 0}, leader[3] = {1, 1, 0};
    nx_drf_object o;
    UF_DRF_init_object_structure(&o);
    o.object_tag = object, o.object_assoc_type = UF_DRF_end_point;
    tag_t l = 0;
    EXPECT_EQ(UF_DRF_create_label(1, rows, origin, 1, &o, leader, &l), 0);
    return l;
  }
};

TEST_F(ug_dim2_assoc, PointsOfADimensionBecomePointDatums) {
  ASSERT_EQ(dr_ug_dim2_associativity(horizontal(p1, p2), d), 0);
  ASSERT_EQ(d->ndatum, 2);
  // A datum's he_id is the NX tag itself, cast because tags are unsigned, and the datums follow
  // the order in which the points were given to the dimension.
  EXPECT_EQ(d->datum[0]->he_id, static_cast<int>(p1));
  EXPECT_EQ(d->datum[1]->he_id, static_cast<int>(p2));
  EXPECT_EQ(d->datum[0]->type, 2);
  // An end-point association reads back as 0 here, unlike the arc centre further down, which gives
  // -1.
  EXPECT_EQ(d->datum[0]->dim_point, 0);
  EXPECT_EQ(d->associative, 'y');
}

TEST_F(ug_dim2_assoc, FacesAndEdgesByTheirSubtype) {
  ASSERT_EQ(dr_ug_dim2_associativity(label_on(face), d), 0);
  ASSERT_EQ(d->ndatum, 1);
  EXPECT_EQ(d->datum[0]->he_id, static_cast<int>(face));
  EXPECT_EQ(d->datum[0]->type, 9);
  // The record is exchanged for an empty one, so the edge's datum is counted from zero and cannot
  // be confused with the face's.
  free_dimension2(&d);
  d = create_dimension2(0);
  ASSERT_EQ(dr_ug_dim2_associativity(label_on(edge), d), 0);
  ASSERT_EQ(d->ndatum, 1);
  EXPECT_EQ(d->datum[0]->type, 8);
}

// With a limit of 1 and two attached points, the first datum is kept and the second is not read.
// Reaching the limit is still a success: the return is 0 and only the log tells of it.
TEST_F(ug_dim2_assoc, LimitStopsWithWarning) {
  nx_read_options.pmi_assoc_limit = 1;
  ASSERT_EQ(dr_ug_dim2_associativity(horizontal(p1, p2), d), 0);
  ASSERT_EQ(d->ndatum, 1);
  EXPECT_EQ(d->datum[0]->he_id, static_cast<int>(p1));
  EXPECT_TRUE(logged("WARNING : PMI association limit reached (1)"));
}

// Mode 0 returns success as well, so a caller has to look at ndatum or the associative flag to
// learn that nothing was read.
TEST_F(ug_dim2_assoc, ModeZeroReadsNothing) {
  nx_read_options.pmi_assoc = 0;
  ASSERT_EQ(dr_ug_dim2_associativity(horizontal(p1, p2), d), 0);
  EXPECT_EQ(d->ndatum, 0);
  EXPECT_EQ(d->datum, nullptr);
  EXPECT_EQ(d->associative, 'n');
}

TEST_F(ug_dim2_assoc, KeptRecordsReplaceEarlierDatums) {
  // Three earlier datums with ids 900 to 902 are set up against two new ones. Appending would give
  // a count of 5 and overwriting in place would leave 3, so a count of 2 shows that the old list
  // was replaced.
  d->datum = new gco::dim_datum*[3];
  for (int i = 0; i < 3; ++i) {
    d->datum[i] = new gco::dim_datum;
    d->datum[i]->he_id = 900 + i;
  }
  d->ndatum = 3;
  ASSERT_EQ(dr_ug_dim2_associativity(horizontal(p1, p2), d), 0);
  ASSERT_EQ(d->ndatum, 2);
  EXPECT_EQ(d->datum[0]->he_id, static_cast<int>(p1));
  EXPECT_EQ(d->datum[1]->he_id, static_cast<int>(p2));
}

TEST_F(ug_dim2_assoc, ArcCentreOnACurveIsUnsetAtTheOrigin) {
  // The rows are the identity axes, so the arc lies in the XY plane. Only matrix, radius and end
  // angle are set; the centre keeps the structure's default.
  const double xy[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  nx_curve_arc arc;
  ASSERT_EQ(UF_CSYS_create_matrix(xy, &arc.matrix_tag), 0);
  arc.radius = 4, arc.end_angle = 3.0;
  tag_t a = 0;
  ASSERT_EQ(UF_CURVE_create_arc(&arc, &a), 0);
  nx_drf_object o;
  UF_DRF_init_object_structure(&o);
  o.object_tag = a, o.object_assoc_type = UF_DRF_arc_center;
  nx_drf_text text;
  const double origin[3] = {8, 8, 0};
  tag_t dim = 0;
  ASSERT_EQ(UF_DRF_create_radius_dim(&o, &text, origin, &dim), 0);
  ASSERT_EQ(dr_ug_dim2_associativity(dim, d), 0);
  // At least one datum is required rather than exactly one, because only the first, which must be
  // the arc itself, matters here.
  ASSERT_GE(d->ndatum, 1);
  EXPECT_EQ(d->datum[0]->he_id, static_cast<int>(a));
  EXPECT_EQ(d->datum[0]->type, 0);
  EXPECT_EQ(d->datum[0]->dim_point, -1);
}

TEST_F(ug_dim2_assoc, BodyPreferenceWithoutABodyIsDropped) {
  nx_read_options.pmi_assoc_body_prefer = 1;
  // Without a body among the attachments the preference is dropped: the face stays.
  ASSERT_EQ(dr_ug_dim2_associativity(label_on(face), d), 0);
  ASSERT_EQ(d->ndatum, 1);
  EXPECT_EQ(d->datum[0]->type, 9);
  // (The stand-in's dimensions and labels take no body beside a face, so the dropping of
  // faces for a body is not reachable from its objects.)
}

TEST_F(ug_dim2_assoc, AnnotationTypes) {
  // The streamed value names the failing type. The rejected 150 and 252 lie directly beside the
  // accepted 151 and 251, and 70 and 150 fall between accepted values, so a plain range check
  // would not pass.
  for (int t : {25, 26, 144, 151, 158, 165, 251}) EXPECT_EQ(is_pmi_object_type(t), 1) << t;
  for (int t : {0, 2, 70, 150, 248, 252}) EXPECT_EQ(is_pmi_object_type(t), 0) << t;
}

}  // namespace
