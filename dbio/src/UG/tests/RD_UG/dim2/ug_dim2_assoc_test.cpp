// Datum entries of read-back annotations from the stand-in's drafting associativity: the
// kinds of attached objects, the body preference, the limit, the options, replacement of
// earlier datums; and the annotation types. PMI associations: the objects of PMI objects
// through their display instances, occurrences by prototype or grouped under their part
// occurrences, NX Open faults.

#include <cstdio>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_assoc.h"
#include "dbio/src/UG/RD_UG/drafting/dim2_pmi_assoc.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "platform/nxopen/uf.h"
#include "support/ug_dim2_read_fixture.h"

namespace {

// Calls dr_ug_dim2_associativity on annotations of a small block part and checks the datums it
// leaves in the record d, then checks the functions that list the tags associated with a PMI
// object. The fixtures build on each other: the block and two points, then tolerance features with
// pmi_assoc set to 1, then an assembly holding the saved part twice. Some tests save a part, edit
// its text and open the edited copy. Tags do not carry over a close, so objects are found again by
// pid.
struct ug_dim2_assoc : ug_dim2_read {
  tag_t body = 0, face = 0, edge = 0, p1 = 0, p2 = 0;
  void SetUp() override {
    ug_dim2_read::SetUp();
    ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &part), 0);
    const double corner[3] = {0, 0, 0};
    char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
    tag_t f = 0;
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    nx_list_p faces = nullptr, edges = nullptr;
    ASSERT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
    ASSERT_EQ(UF_MODL_ask_body_edges(body, &edges), 0);
    ASSERT_EQ(UF_MODL_ask_list_item(faces, 0, &face), 0);
    ASSERT_EQ(UF_MODL_ask_list_item(edges, 0, &edge), 0);
    // The face and edge tags have been copied out by now. Deleting the lists frees only the lists,
    // not the objects they name.
    UF_MODL_delete_list(&faces);
    UF_MODL_delete_list(&edges);
    // The points sit at two corners of the block but are objects of their own, so a dimension on
    // them refers to points and not to the block's edge.
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    ASSERT_EQ(UF_CURVE_create_point(a, &p1), 0);
    ASSERT_EQ(UF_CURVE_create_point(b, &p2), 0);
  }
  tag_t horizontal(tag_t a, tag_t b, int assoc = UF_DRF_end_point) {
    const double origin[3] = {5, 5, 0};
    return horizontal_dim(a, b, origin, assoc);
  }
  // Makes a one-line label whose single leader is attached to the object, so that a test can
  // expect exactly one datum for any kind of object. The row is a local array because the call
  // takes writable text.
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
  EXPECT_EQ(d->datum[0]->he_id, static_cast<int>(p1));
  EXPECT_EQ(d->datum[1]->he_id, static_cast<int>(p2));
  // The type is the record's own code for the kind of object: 2 for a point here, and in the tests
  // below 9 for a face, 8 for an edge and 0 for an arc or a body.
  EXPECT_EQ(d->datum[0]->type, 2);
  EXPECT_EQ(d->datum[0]->dim_point, 0);
  EXPECT_EQ(d->associative, 'y');
}

TEST_F(ug_dim2_assoc, FacesAndEdgesByTheirSubtype) {
  ASSERT_EQ(dr_ug_dim2_associativity(label_on(face), d), 0);
  ASSERT_EQ(d->ndatum, 1);
  EXPECT_EQ(d->datum[0]->he_id, static_cast<int>(face));
  EXPECT_EQ(d->datum[0]->type, 9);
  free_dimension2(&d);
  // The second label gets a fresh record, so nothing in its result can come from the first.
  d = create_dimension2(0);
  ASSERT_EQ(dr_ug_dim2_associativity(label_on(edge), d), 0);
  ASSERT_EQ(d->ndatum, 1);
  EXPECT_EQ(d->datum[0]->type, 8);
}

TEST_F(ug_dim2_assoc, LimitStopsWithWarning) {
  // Reaching the limit is no failure: the call still returns 0, keeps the first attachment in
  // order and only logs a warning.
  nx_read_options.pmi_assoc_limit = 1;
  ASSERT_EQ(dr_ug_dim2_associativity(horizontal(p1, p2), d), 0);
  ASSERT_EQ(d->ndatum, 1);
  EXPECT_EQ(d->datum[0]->he_id, static_cast<int>(p1));
  EXPECT_TRUE(logged("WARNING : PMI association limit reached (1)"));
}

TEST_F(ug_dim2_assoc, ModeZeroReadsNothing) {
  nx_read_options.pmi_assoc = 0;
  ASSERT_EQ(dr_ug_dim2_associativity(horizontal(p1, p2), d), 0);
  EXPECT_EQ(d->ndatum, 0);
  EXPECT_EQ(d->datum, nullptr);
  EXPECT_EQ(d->associative, 'n');
}

TEST_F(ug_dim2_assoc, KeptRecordsReplaceEarlierDatums) {
  // Three old entries against two new ones: a count left as it was, or a datum added behind the
  // old ones, would show. The ids from 900 up mark the old entries.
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
  const double xy[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  nx_curve_arc arc;
  ASSERT_EQ(UF_CSYS_create_matrix(xy, &arc.matrix_tag), 0);
  arc.radius = 4, arc.end_angle = 3.0;
  tag_t a = 0;
  ASSERT_EQ(UF_CURVE_create_arc(&arc, &a), 0);
  nx_drf_object o;
  UF_DRF_init_object_structure(&o);
  // The leader goes to the arc's centre and not to an end point. The datum still names the arc,
  // but its type stays 0 and dim_point is -1, where an attached point gives 0.
  o.object_tag = a, o.object_assoc_type = UF_DRF_arc_center;
  nx_drf_text text;
  const double origin[3] = {8, 8, 0};
  tag_t dim = 0;
  ASSERT_EQ(UF_DRF_create_radius_dim(&o, &text, origin, &dim), 0);
  ASSERT_EQ(dr_ug_dim2_associativity(dim, d), 0);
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
}

// The pid is the number after the last colon of the object's handle, so a handle ending in ":17"
// gives 17. The text is copied before UF_free releases it. Unlike a tag, the pid is written to the
// part file and can find the object again after a reload.
int pid_of(tag_t t) {
  char* handle = UF_TAG_ask_handle_of_tag(t);
  const std::string h = handle ? handle : "";
  UF_free(handle);
  return std::stoi(h.substr(h.rfind(':') + 1));
}

// Binary mode keeps every byte, so offsets found in the text are offsets in the file. A file that
// cannot be opened gives an empty string, which the callers' searches then report.
std::string read_file(const std::string& name) {
  std::string out;
  if (FILE* f = std::fopen(name.c_str(), "rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

// Points whose smart parents (recorded in the part file) are faces and edges of the block:
// the first face wins, an edge gives way to a face but a face to no edge, another parent
// leaves the point.
TEST_F(ug_dim2_assoc, APointOnFacesOrEdgesBecomesTheFirstFace) {
  ug_read_state.debug = 1;
  nx_list_p list = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &list), 0);
  tag_t f1 = 0, f2 = 0;
  ASSERT_EQ(UF_MODL_ask_list_item(list, 1, &f1), 0);
  ASSERT_EQ(UF_MODL_ask_list_item(list, 2, &f2), 0);
  UF_MODL_delete_list(&list);
  struct point_case {
    const char* what;
    std::vector<tag_t> parents;
    tag_t want;
    int type;
  };
  // A parent of 0 stands for the line, which is created only after this table. A want of 0 means
  // that the datum stays on the point itself.
  const std::vector<point_case> cases = {
      {"two faces", {f1, f2}, f1, 9},
      {"an edge, then a face", {edge, f2}, f2, 9},
      {"a face, then an edge", {f1, edge}, f1, 9},
      {"an edge", {edge}, edge, 8},
      {"a line", {0}, 0, 2},
  };
  std::vector<tag_t> labels, points;
  for (size_t i = 0; i < cases.size(); ++i) {
    const double at[3] = {1.0 * static_cast<double>(i), 3, 0};
    tag_t pt = 0;
    ASSERT_EQ(UF_CURVE_create_point(at, &pt), 0);
    points.push_back(pt);
    labels.push_back(label_on(pt));
  }
  nx_curve_line ln;
  ln.end_point[0] = 1;
  tag_t line = 0;
  ASSERT_EQ(UF_CURVE_create_line(&ln, &line), 0);
  // Each point's record after its own lines; tags by pid once the file is read again.
  ASSERT_EQ(UF_PART_save(), 0);
  std::string text = read_file(path("a.prt"));
  for (size_t i = 0; i < cases.size(); ++i) {
    // The record reads R6S, the point's pid, the number of parents, their pids and a closing 0.
    // For the first case that is the point, 2, then the pids of f1 and f2.
    std::string r = "R6S " + std::to_string(pid_of(points[i])) + " " + std::to_string(cases[i].parents.size());
    for (tag_t t : cases[i].parents) r += " " + std::to_string(pid_of(t ? t : line));
    // The line break in front and the blank behind make the search match a whole pid at the start
    // of a line: looking for object 1 does not stop at object 12.
    size_t at = text.find("\nO " + std::to_string(pid_of(points[i])) + " ");
    ASSERT_NE(at, std::string::npos);
    at = text.find('\n', at + 1) + 1;
    // Lines starting with G or A belong to the object just found, so the new record goes in after
    // them and does not split the object's lines.
    while (at < text.size() && (text.compare(at, 2, "G ") == 0 || text.compare(at, 2, "A ") == 0))
      at = text.find('\n', at) + 1;
    text.insert(at, r + " 0\n");
  }
  // The pids have to be collected while the part is open. Their order, these four objects, then
  // the points, then the labels, is the one that now() rebuilds, so both must change together.
  const std::vector<tag_t> olds = {f1, f2, edge, line};
  std::vector<int> pids;
  for (tag_t t : olds) pids.push_back(pid_of(t));
  for (tag_t t : points) pids.push_back(pid_of(t));
  for (tag_t t : labels) pids.push_back(pid_of(t));
  ASSERT_EQ(UF_PART_close_all(), 0);
  FILE* out = std::fopen(path("b.prt").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("b.prt").c_str(), &part, &st), 0) << text;
  // Maps a pid to its tag in the reopened part, with 0 where there is no object. Only pids below
  // 2000 are entered, so the objects looked up later must stay under that.
  std::vector<tag_t> by_pid(2000, 0);
  // The cycle starts from tag 0 and ends when it hands back 0 or an error.
  for (tag_t t = 0; !UF_OBJ_cycle_all(part, &t) && t;)
    if (pid_of(t) < 2000) by_pid[static_cast<size_t>(pid_of(t))] = t;
  // Translates a tag from before the close: its position in the rebuilt list gives its pid, and
  // the pid gives today's tag. A tag that was never recorded gives 0.
  auto now = [&](tag_t old) {
    std::vector<tag_t> all = olds;
    all.insert(all.end(), points.begin(), points.end());
    all.insert(all.end(), labels.begin(), labels.end());
    for (size_t k = 0; k < all.size(); ++k)
      if (all[k] == old) return by_pid[static_cast<size_t>(pids[k])];
    return tag_t{0};
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const point_case& c = cases[i];
    free_dimension2(&d);
    d = create_dimension2(0);
    ASSERT_EQ(dr_ug_dim2_associativity(now(labels[i]), d), 0) << c.what;
    ASSERT_EQ(d->ndatum, 1) << c.what;
    EXPECT_EQ(d->datum[0]->he_id, static_cast<int>(c.want ? now(c.want) : now(points[i]))) << c.what;
    EXPECT_EQ(d->datum[0]->type, c.type) << c.what;
  }
  // The three messages follow the cases: a point replaced by its first face, a second face passed
  // over, and a line, which cannot replace the point and is reported as unused.
  EXPECT_TRUE(logged("Reset datum from " + std::to_string(now(points[0])) + " to face " + std::to_string(now(f1))))
      << log();
  EXPECT_TRUE(logged("Additional datum face " + std::to_string(now(f2)))) << log();
  EXPECT_TRUE(logged("Additional unused datum " + std::to_string(now(line)) + " type 3 stype 0")) << log();
}

// With the preference and a body among the attachments, faces and edges are dropped: a
// dimension whose part-file datums name a face and the body.
TEST_F(ug_dim2_assoc, BodyPreferenceDropsFacesForTheBody) {
  const tag_t dim = horizontal(p1, p2);
  const int dim_pid = pid_of(dim), face_pid = pid_of(face), body_pid = pid_of(body);
  ASSERT_EQ(UF_PART_save(), 0);
  std::string text = read_file(path("a.prt"));
  // D <pid> <kind> view= <value> <origin xyz> <n> (<object> <view> <assoc> <modifier> <object2> <x> <y>)...
  const size_t line = text.find("\nD " + std::to_string(dim_pid) + " ");
  ASSERT_NE(line, std::string::npos);
  std::vector<size_t> starts;
  // Collects where each blank-separated token of the line begins. Tokens 0 to 7 are the D, pid,
  // kind, view, value and origin, token 8 is the count, and every attachment takes seven more. The
  // first object is therefore token 9 and the second 9 + 7 = 16, which is why 17 starts are
  // needed.
  for (size_t at = line + 1; starts.size() < 17; ++at) {
    starts.push_back(at);
    at = text.find(' ', at);
    ASSERT_NE(at, std::string::npos);
  }
  // Finding the count of 2 at token 8 confirms the numbering before anything is overwritten.
  ASSERT_EQ(text.substr(starts[8], 2), "2 ");
  auto put = [&](int token, int value) {
    const size_t end = text.find(' ', starts[static_cast<size_t>(token)]);
    text.replace(starts[static_cast<size_t>(token)], end - starts[static_cast<size_t>(token)], std::to_string(value));
  };
  put(16, body_pid);  // from the back, so the earlier starts hold
  put(9, face_pid);
  ASSERT_EQ(UF_PART_close_all(), 0);
  FILE* out = std::fopen(path("b.prt").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("b.prt").c_str(), &part, &st), 0);
  // The pids are unchanged in the edited copy, so the three objects are picked out by the numbers
  // noted before the save.
  tag_t dim2 = 0, face2 = 0, body2 = 0;
  for (tag_t t = 0; !UF_OBJ_cycle_all(part, &t) && t;) {
    if (pid_of(t) == dim_pid) dim2 = t;
    if (pid_of(t) == face_pid) face2 = t;
    if (pid_of(t) == body_pid) body2 = t;
  }
  // Without the preference both attachments come through in file order, which proves that the edit
  // took hold before the option is tried.
  ASSERT_EQ(dr_ug_dim2_associativity(dim2, d), 0);
  ASSERT_EQ(d->ndatum, 2);
  EXPECT_EQ(d->datum[0]->he_id, static_cast<int>(face2));
  EXPECT_EQ(d->datum[0]->type, 9);
  EXPECT_EQ(d->datum[1]->he_id, static_cast<int>(body2));
  free_dimension2(&d);
  d = create_dimension2(0);
  nx_read_options.pmi_assoc_body_prefer = 1;
  ASSERT_EQ(dr_ug_dim2_associativity(dim2, d), 0);
  ASSERT_EQ(d->ndatum, 1);
  EXPECT_EQ(d->datum[0]->he_id, static_cast<int>(body2));
  EXPECT_EQ(d->datum[0]->type, 0);
}

// A record whose object's type cannot be asked is skipped and reported; a failing
// associativity inquiry leaves the record as it was.
TEST_F(ug_dim2_assoc, FailingInquiries) {
  const tag_t dim = horizontal(p1, p2);
  // The fault is tied to p1 alone. The same inquiry still works for p2, so one bad attachment
  // costs its own datum and not the others.
  ASSERT_EQ(nxk_fault_tag("UF_OBJ_ask_type_and_subtype", p1, NXK_ERR_BAD_TAG), 0);
  ASSERT_EQ(dr_ug_dim2_associativity(dim, d), 0);
  nxk_clear_faults();
  ASSERT_EQ(d->ndatum, 1);
  EXPECT_EQ(d->datum[0]->he_id, static_cast<int>(p2));
  EXPECT_TRUE(logged("UF_OBJ_ask_type_and_subtype for assoc_obj_1")) << log();

  // Here the inquiry for the whole list fails. The call still returns 0, and the datum for p2 from
  // the call before must survive: earlier datums are not dropped until new data has been read.
  ASSERT_EQ(nxk_fault("UF_DRF_ask_associativity_data", 1, NXK_ERR_BAD_TAG, 0), 0);
  ASSERT_EQ(dr_ug_dim2_associativity(dim, d), 0);
  nxk_clear_faults();
  ASSERT_EQ(d->ndatum, 1);
  EXPECT_EQ(d->datum[0]->he_id, static_cast<int>(p2));
}

TEST_F(ug_dim2_assoc, AnnotationTypes) {
  // The accepted types are no single range: 144 and 151 count while 150 between them does not, and
  // 251 counts while its neighbour 252 does not.
  for (int t : {25, 26, 144, 151, 158, 165, 251}) EXPECT_EQ(is_pmi_object_type(t), 1) << t;
  for (int t : {0, 2, 70, 150, 248, 252}) EXPECT_EQ(is_pmi_object_type(t), 0) << t;
}

// ---- PMI associations ----

std::vector<tag_t> faces_of(tag_t body) {
  nx_list_p list = nullptr;
  EXPECT_EQ(UF_MODL_ask_body_faces(body, &list), 0);
  int n = 0;
  UF_MODL_ask_list_count(list, &n);
  std::vector<tag_t> out(static_cast<size_t>(n));
  // Tags are copied in the list's order, so an index into the result names the same face for the
  // whole test.
  for (int i = 0; i < n; ++i) UF_MODL_ask_list_item(list, i, &out[static_cast<size_t>(i)]);
  UF_MODL_delete_list(&list);
  return out;
}

// A null list gives an empty vector whatever the count says, so a count still at its starting -1
// is not used to build a range.
std::vector<tag_t> listed(int count, const tag_t* tags) {
  return tags ? std::vector<tag_t>(tags, tags + count) : std::vector<tag_t>{};
}

// A tolerance feature on faces of the block with a display instance: the annotation PMI mode
// reads.
struct ug_pmi_assoc : ug_dim2_assoc {
  std::vector<tag_t> faces;
  void SetUp() override {
    ug_dim2_assoc::SetUp();
    faces = faces_of(body);
    // The tests index faces 0 to 5 directly, so a body with another number of faces stops the
    // setup here.
    ASSERT_EQ(faces.size(), 6u);
    nx_read_options.pmi_assoc = 1;
  }
  // The display instance of a new tolerance feature on `own` faces and a set of `set` faces.
  tag_t instance_on(std::vector<tag_t> own, std::vector<tag_t> set = {}) {
    nx_gdt_feature f;
    EXPECT_EQ(UF_GDT_init(UF_GDT_FEATURE, &f), 0);
    nx_gdt_face_set s;
    s.num = static_cast<int>(set.size()), s.faces = set.data();
    f.num_faces = static_cast<int>(own.size()), f.faces = own.data();
    // The set is hooked in only when it has faces, so a feature without one is made with no set at
    // all instead of an empty one.
    if (!set.empty()) f.num_sets = 1, f.sets = &s;
    nx_gdt_fcf fcf;
    EXPECT_EQ(UF_GDT_init(UF_GDT_FCF, &fcf), 0);
    nx_gdt_row row;
    EXPECT_EQ(UF_GDT_init(UF_GDT_ROW, &row), 0);
    fcf.num_rows = 1, fcf.rows = &row;
    tag_t feature = 0, frame = 0, instance = 0;
    EXPECT_EQ(UF_GDT_create_fcf(&f, &fcf, &feature, &frame), 0);
    const double o[3] = {1, 2, 0}, at[3] = {3, 0, 0};
    EXPECT_EQ(UF_GDT_create_instance(5, feature, 0, own[0], o, at, &instance), 0);
    return instance;
  }
};

TEST_F(ug_pmi_assoc, AFeaturesFacesThroughItsDisplayInstance) {
  ug_read_state.debug = 1;
  const tag_t inst = instance_on({faces[3], faces[1]}, {faces[5]});
  // The count starts at -1, a value no list can have, so a function that leaves it alone is
  // noticed.
  int count = -1, occs = 0;
  tag_t* tags = nullptr;
  EXPECT_EQ(read_tag_pmi_assoc_object(inst, &count, &tags, &occs), 0);
  EXPECT_EQ(listed(count, tags), (std::vector<tag_t>{faces[3], faces[1], faces[5]}));
  // The list is handed over to the caller, who frees it with delete[].
  delete[] tags;
  EXPECT_TRUE(logged("Pmi Tag " + std::to_string(inst) + ", Assocs 3 \n")) << log();

  // As datums: faces, appended after the earlier ones, the record associative.
  d->datum = new gco::dim_datum*[1];
  d->datum[0] = new gco::dim_datum;
  d->datum[0]->he_id = 77;
  d->ndatum = 1;
  ASSERT_EQ(dr_ug_dim2_associativity(inst, d), 0);
  ASSERT_EQ(d->ndatum, 4);
  EXPECT_EQ(d->datum[0]->he_id, 77);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(d->datum[i]->type, 9) << i;
    EXPECT_EQ(d->datum[i]->dim_point, 0) << i;
  }
  EXPECT_EQ(d->datum[1]->he_id, static_cast<int>(faces[3]));
  EXPECT_EQ(d->associative, 'y');
}

TEST_F(ug_pmi_assoc, AnObjectListedTwiceGivesOneDatum) {
  // The face appears among the feature's own faces and again in its set. The first mention fixes
  // its place and the second adds nothing, so three listed faces give two datums.
  ASSERT_EQ(dr_ug_dim2_associativity(instance_on({faces[0], faces[2]}, {faces[0]}), d), 0);
  ASSERT_EQ(d->ndatum, 2);
  EXPECT_EQ(d->datum[0]->he_id, static_cast<int>(faces[0]));
  EXPECT_EQ(d->datum[1]->he_id, static_cast<int>(faces[2]));
}

TEST_F(ug_pmi_assoc, LimitOfTwoOfFiveWarns) {
  nx_read_options.pmi_assoc_limit = 2;
  ASSERT_EQ(dr_ug_dim2_associativity(instance_on({faces[0], faces[1], faces[2], faces[3], faces[4]}), d), 0);
  ASSERT_EQ(d->ndatum, 2);
  EXPECT_EQ(d->datum[1]->he_id, static_cast<int>(faces[1]));
  EXPECT_TRUE(logged("WARNING : PMI association limit reached (2)")) << log();
}

// An annotation that is no PMI display instance gets nothing; the record stays without
// datums.
TEST_F(ug_pmi_assoc, NoPmiAnnotationGivesNothing) {
  int count = -1, occs = 0;
  // Any non-null address serves here. It is never followed, and shows that the function itself
  // sets the pointer to null when it finds nothing.
  tag_t* tags = reinterpret_cast<tag_t*>(this);
  EXPECT_EQ(read_tag_pmi_assoc_object(label_on(face), &count, &tags, &occs), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(tags, nullptr);
  ASSERT_EQ(dr_ug_dim2_associativity(label_on(face), d), 0);
  EXPECT_EQ(d->ndatum, 0);
  EXPECT_EQ(d->associative, 'n');
}

// A fault of NX Open is written to standard output with the annotation's tag and the code;
// nothing is listed.
TEST_F(ug_pmi_assoc, NxOpenFaultIsReported) {
  const tag_t inst = instance_on({faces[0]});
  ASSERT_EQ(nxk_fault("PmiManager::Pmis", 1, NXK_ERR_NOT_AVAILABLE, 0), 0);
  int count = -1, occs = 0;
  tag_t* tags = nullptr;
  // The message goes to standard output and not to the log, so it has to be captured. The capture
  // ends before the checks, so that their own output is not swallowed.
  testing::internal::CaptureStdout();
  // The exception stays inside the function: the caller sees 0 and an empty list, the same as for
  // an annotation without associations.
  EXPECT_EQ(read_tag_pmi_assoc_object(inst, &count, &tags, &occs), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  nxk_clear_faults();
  EXPECT_EQ(count, 0);
  EXPECT_EQ(tags, nullptr);
  EXPECT_NE(out.find("ERROR : Exception thrown in 'read_tag_pmi_assoc_object' for tag " + std::to_string(inst) +
                     " Message : "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" Code : " + std::to_string(NXK_ERR_NOT_AVAILABLE) + "\n"), std::string::npos) << out;
}

// An inherited smart PMI of the fixture file shows its parent: the parent's attachment
// (pid 1 a point, 3 a weld symbol, 4 a product definition) gives the datum, its kind by the
// object's type.
TEST_F(ug_pmi_assoc, AnInheritedSmartPmiReadsItsParentsAttachment) {
  ASSERT_EQ(UF_PART_close_all(), 0);
  const std::string text = read_file(std::string(CAD_TESTDATA_DIR) + "/nx/pmi_fixtures.prt");
  const std::string refs = " 1 1 3 4 0 1 3 3 4 5 ";  // the parent's ints, pids (attachment last), reals
  const size_t line = text.find("\nD 5 342 ");
  const size_t at = text.find(refs, line);
  ASSERT_NE(line, std::string::npos);
  // The reference text must lie on the parent's own line, since the same numbers could occur
  // further down. A search that found nothing returns the largest offset and fails here too.
  ASSERT_LT(at, text.find('\n', line + 1));
  struct attachment_case {
    int pid;
    int type, dim_point;
  };
  for (const attachment_case& c : {attachment_case{1, 2, 0}, attachment_case{3, 11, 3}, attachment_case{4, 0, 0}}) {
    // Each pass edits a new copy, because the offset was measured in the untouched text. Only the
    // sixth number changes: for pid 3 the line reads 1 1 3 4 0 3 3 3 4 5.
    std::string fixture = text;
    fixture.replace(at, refs.size(), " 1 1 3 4 0 " + std::to_string(c.pid) + " 3 3 4 5 ");
    const std::string file = path("f" + std::to_string(c.pid) + ".prt");
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(fixture.data(), 1, fixture.size(), out);
    std::fclose(out);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(file.c_str(), &part, &st), 0) << c.pid;
    std::vector<tag_t> objects;
    // The objects come in pid order starting at 1, so pid p is at index p - 1. Index 5 below is
    // thus pid 6, the inheriting PMI, next to its parent with pid 5.
    for (tag_t t = 0; !UF_OBJ_cycle_all(part, &t) && t;) objects.push_back(t);
    ASSERT_EQ(objects.size(), 13u);
    free_dimension2(&d);
    d = create_dimension2(0);
    ASSERT_EQ(dr_ug_dim2_associativity(objects[5], d), 0) << c.pid;
    ASSERT_EQ(d->ndatum, 1) << c.pid;
    EXPECT_EQ(d->datum[0]->he_id, static_cast<int>(objects[static_cast<size_t>(c.pid - 1)])) << c.pid;
    EXPECT_EQ(d->datum[0]->type, c.type) << c.pid;
    EXPECT_EQ(d->datum[0]->dim_point, c.dim_point) << c.pid;
    ASSERT_EQ(UF_PART_close_all(), 0);
  }
}

// The list grows by one, an empty one starts.
TEST_F(ug_pmi_assoc, ATagAppended) {
  int count = 1;
  // The array holds one tag and a zero behind it, and the count leaves the zero out. The pointer
  // is passed by address, so the test afterwards frees whatever array it then points to.
  tag_t* tags = new tag_t[2]{p2, 0};
  EXPECT_EQ(append_pmi_assoc_tag(&count, &tags, p1), 0);
  EXPECT_EQ(listed(count, tags), (std::vector<tag_t>{p2, p1}));
  delete[] tags;
  count = 0, tags = nullptr;
  EXPECT_EQ(append_pmi_assoc_tag(&count, &tags, p1), 0);
  EXPECT_EQ(listed(count, tags), std::vector<tag_t>{p1});
  delete[] tags;
}

// A datum feature symbol and a frame list the objects their leaders reach; a frame with an
// associative origin would add it (only ordinate dimensions have one in the stand-in: the
// origin is appended to such a dimension's list).
TEST_F(ug_pmi_assoc, DatumsAndFramesByTheirLeaders) {
  ug_read_state.debug = 1;
  // One call makes both symbols and the row text decides which: "A" becomes a datum label and
  // "<&1>0.1" a frame, as the two log lines show. The string is copied so that the call gets a
  // writable buffer.
  auto gdt = [&](const char* row) {
    std::string r = row;
    char* rows[] = {r.data()};
    const double o[3] = {1, 6, 0}, leader[3] = {3, 4, 0};
    nx_drf_object at;
    UF_DRF_init_object_structure(&at);
    at.object_tag = p2, at.object_assoc_type = UF_DRF_end_point;
    tag_t t = 0;
    EXPECT_EQ(UF_DRF_create_gdt_symbol(1, rows, o, 0, 1, &at, leader, 1, &t), 0);
    return t;
  };
  const tag_t datum = gdt("A"), frame = gdt("<&1>0.1");
  for (tag_t t : {datum, frame}) {
    int count = -1, occs = 0;
    tag_t* tags = nullptr;
    EXPECT_EQ(read_tag_pmi_assoc_object(t, &count, &tags, &occs), 0);
    EXPECT_EQ(listed(count, tags), std::vector<tag_t>{p2});
    delete[] tags;
  }
  EXPECT_TRUE(logged("Tag " + std::to_string(datum) + ", Datum label A Assocs 1 \n")) << log();
  EXPECT_TRUE(logged("Tag " + std::to_string(frame) + ", FCF Assocs 1\n")) << log();

  nx_drf_object da, db;
  UF_DRF_init_object_structure(&da);
  UF_DRF_init_object_structure(&db);
  da.object_tag = p1, da.object_assoc_type = UF_DRF_end_point;
  db.object_tag = p2, db.object_assoc_type = UF_DRF_end_point;
  tag_t origin = 0, margin = 0, ord = 0;
  // An ordinate dimension is built in steps, each using the tag of the one before: the origin at
  // p1, a margin on that origin, then the dimension to p2 on the margin.
  ASSERT_EQ(UF_DRF_create_ordorigin(&da, 3, 1, 2, "O1", &origin), 0);
  const double mp[3] = {0, 0, 0}, dir[3] = {1, 0, 0}, o[3] = {4, 8, 0};
  ASSERT_EQ(UF_DRF_create_ordmargin(1, origin, &da, mp, dir, 2, &margin), 0);
  ASSERT_EQ(UF_DRF_create_orddimension(margin, 1, &db, 0, 1, nullptr, 1, o, &ord), 0);
  int count = 1;
  tag_t* tags = new tag_t[2]{p2, 0};
  NXOpen::Annotations::Annotation with(ord), without(frame);
  // The result tells whether an origin was added: 1 for the ordinate dimension, whose origin goes
  // behind p2, and 0 for the frame, which leaves the count at 2.
  EXPECT_EQ(append_pmi_assoc_origin(&with, &count, &tags), 1);
  EXPECT_EQ(listed(count, tags), (std::vector<tag_t>{p2, origin}));
  EXPECT_EQ(append_pmi_assoc_origin(&without, &count, &tags), 0);
  EXPECT_EQ(count, 2);
  delete[] tags;
}

// ---- occurrences ----

// An assembly top.prt holding a.prt (the block and points) twice, and a block of its own.
struct ug_pmi_occs : ug_pmi_assoc {
  tag_t top = 0, occ1 = 0, occ2 = 0, own_face = 0;
  void SetUp() override {
    ug_pmi_assoc::SetUp();
    // The assembly loads a.prt by its path, so the block and points must be on disk before the
    // part is added.
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
    const double o1[3] = {100, 0, 0}, o2[3] = {0, 100, 0}, axes[6] = {1, 0, 0, 0, 1, 0};
    tag_t i1 = 0, i2 = 0;
    nx_load_status st;
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("a.prt").c_str(), "", "ONE", o1, axes, 0, &i1, &st), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("a.prt").c_str(), "", "TWO", o2, axes, 0, &i2, &st), 0);
    const double corner[3] = {0, 0, 0};
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
    tag_t f = 0, b = 0;
    // The new part top is the current one by now, so this block belongs to the assembly itself.
    // Its face is no occurrence, which gives the tests an object that lies in no part occurrence.
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &b), 0);
    own_face = faces_of(b)[0];
    tag_t* kids = nullptr;
    // This call returns the number of children and not an error code, hence the comparison with 2.
    ASSERT_EQ(UF_ASSEM_ask_part_occ_children(UF_ASSEM_ask_root_part_occ(top), &kids), 2);
    occ1 = kids[0], occ2 = kids[1];
    UF_free(kids);
  }
  // Gives the occurrence, below one part occurrence, of an object from a.prt. The same prototype
  // yields different tags under occ1 and occ2.
  static tag_t in(tag_t occ, tag_t proto) {
    const tag_t t = UF_ASSEM_find_occurrence(occ, proto);
    EXPECT_NE(t, NULL_TAG);
    return t;
  }
  // Runs the listing and returns a plain vector, freeing the raw array. A test that cares about
  // the occurrence counter passes its own, otherwise a local one takes the count.
  std::vector<tag_t> list(const std::vector<tag_t>& objects, int* occs = nullptr) {
    NXOpen::Annotations::AssociatedObject assoc(objects);
    int count = -1, here = 0;
    tag_t* tags = nullptr;
    list_pmi_assoc_objects(&assoc, &count, &tags, occs ? occs : &here);
    std::vector<tag_t> out = listed(count, tags);
    delete[] tags;
    return out;
  }
};

TEST_F(ug_pmi_occs, OccurrencesByTheirPrototypes) {
  int occs = 5;
  EXPECT_EQ(list({in(occ1, faces[2]), own_face, in(occ2, body)}, &occs),
            (std::vector<tag_t>{faces[2], own_face, body}));
  EXPECT_EQ(occs, 5);  // counted only when grouping
  EXPECT_TRUE(list({}).empty());
}

TEST_F(ug_pmi_occs, UniqueOccGroupsAfterDirectTags) {
  nx_read_options.unique_occ = 1;
  int occs = 5;
  // Objects outside any occurrence come first, in their order. Each part occurrence then follows
  // in order of first mention, with the prototypes found in it behind it. The third face is listed
  // twice, once under occ1 and once under occ2, because each group keeps its own entries.
  EXPECT_EQ(list({in(occ1, faces[2]), own_face, in(occ2, faces[2]), in(occ1, faces[4]), p1}, &occs),
            (std::vector<tag_t>{own_face, p1, occ1, faces[2], faces[4], occ2, faces[2]}));
  EXPECT_GT(occs, 5);  // added to
}

// An associated part occurrence stands alone as a group, listed once, and what lies in it is
// not added again.
TEST_F(ug_pmi_occs, APartOccurrenceIsAGroupOfItsOwn) {
  nx_read_options.unique_occ = 1;
  // The face under occ1 is named before occ1 itself and is still left out, so the order of the
  // input does not matter. The group of occ2 keeps its edge, because occ2 is reached only through
  // that edge.
  EXPECT_EQ(list({in(occ1, faces[2]), occ1, own_face, occ1, in(occ2, edge)}),
            (std::vector<tag_t>{own_face, occ1, occ2, edge}));
}

// With the body preference and a body among the occurrences, faces and edges of occurrences
// are passed over.
TEST_F(ug_pmi_occs, BodyPreferenceDropsFacesAndEdges) {
  nx_read_options.unique_occ = 1;
  const std::vector<tag_t> objects = {in(occ1, faces[1]), in(occ1, body), in(occ1, edge), own_face};
  EXPECT_EQ(list(objects), (std::vector<tag_t>{own_face, occ1, faces[1], body, edge}));
  nx_read_options.pmi_assoc_body_prefer = 1;
  // The face and edge under occ1 give way to the body, but own_face stays: the preference acts on
  // objects of occurrences, not on those listed directly.
  EXPECT_EQ(list(objects), (std::vector<tag_t>{own_face, occ1, body}));
  // Without a body occurrence the preference changes nothing.
  EXPECT_EQ(list({in(occ1, faces[1]), own_face}), (std::vector<tag_t>{own_face, occ1, faces[1]}));
}

}  // namespace
