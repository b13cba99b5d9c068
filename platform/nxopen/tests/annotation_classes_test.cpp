// Drafting annotations through NX Open C++: GD&T symbols by kind (kept in the part file,
// old files typed by their text), the builders' lettering and leaders, components placed in
// the annotation's plane, and the frame of annotations other than regions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using NXOpen::NXException;
using NXOpen::Point3d;
using namespace NXOpen::Annotations;

struct annotation_classes : nx_fixture {
  tag_t part = 0, a = 0, b = 0;
  NXOpen::Part* p = nullptr;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &part), 0);
    // Slots ahead of the annotations, so tags and pids differ from any index.
    const double at[3] = {9, 9, 9};
    tag_t pt = 0;
    ASSERT_EQ(UF_CURVE_create_point(at, &pt), 0);
    a = line(0, 0, 3, 0);
    b = line(3, 0, 3, 4);
    p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
    ASSERT_NE(p, nullptr);
  }
  static tag_t line(double x0, double y0, double x1, double y1) {
    nx_curve_line l;
    l.start_point[0] = x0, l.start_point[1] = y0, l.end_point[0] = x1, l.end_point[1] = y1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  static nx_drf_object end_of(tag_t object, int end) {
    nx_drf_object d;
    EXPECT_EQ(UF_DRF_init_object_structure(&d), 0);
    d.object_tag = object;
    d.object_assoc_type = UF_DRF_end_point;
    d.object_assoc_modifier = end;
    return d;
  }
  // A GD&T symbol of one row at (1, 6, 0), its leader to (3, 4, 0) on b's end.
  tag_t gdt(const char* row) {
    std::string r = row;
    char* rows[] = {r.data()};
    const double o[3] = {1, 6, 0}, leader[3] = {3, 4, 0};
    const nx_drf_object d = end_of(b, 2);
    tag_t t = 0;
    EXPECT_EQ(UF_DRF_create_gdt_symbol(1, rows, o, 0, 1, &d, leader, 1, &t), 0);
    return t;
  }
  tag_t note(const char* row) {
    std::string r = row;
    char* rows[] = {r.data()};
    const double o[3] = {-4, 2, 1};
    tag_t t = 0;
    EXPECT_EQ(UF_DRF_create_note(1, rows, o, 0, &t), 0);
    return t;
  }
  template <class T>
  static std::vector<tag_t> tags(T* collection) {
    std::vector<tag_t> out;
    for (auto* x : *collection) out.push_back(x->Tag());
    return out;
  }
  template <class F>
  static void expect_throw(F f, int status, const char* what) {
    try {
      f();
      ADD_FAILURE() << what << ": no exception";
    } catch (const NXException& e) {
      EXPECT_EQ(e.ErrorCode(), status) << what;
    }
  }
  static void expect_near(const Point3d& got, double x, double y, double z, const char* what) {
    EXPECT_NEAR(got.X, x, 1e-12) << what;
    EXPECT_NEAR(got.Y, y, 1e-12) << what;
    EXPECT_NEAR(got.Z, z, 1e-12) << what;
  }
};

// A symbol with a characteristic code ("<&1>"-"<&13>", "$a"-"$m") is a frame, any other a
// datum feature symbol ("$$" escapes the dollar); each collection lists its own kind in pid
// order with the classes the readers cast to.
TEST_F(annotation_classes, gdt_symbols_list_by_kind) {
  const tag_t frame = gdt("<&1><&2>0.1"), datum = gdt("A"), frame2 = gdt("x<&13>"), not_code = gdt("<&14>"),
              dollar = gdt("$b0.1"), escaped = gdt("$$b"), upper = gdt("$B"), open_code = gdt("<&1");
  note("<&1>");  // a note is no GD&T symbol, whatever its text
  AnnotationManager* am = p->Annotations();
  EXPECT_EQ(tags(am->Fcfs()), (std::vector<tag_t>{frame, frame2, dollar}));
  EXPECT_EQ(tags(am->Datums()), (std::vector<tag_t>{datum, not_code, escaped, upper, open_code}));
  EXPECT_NE(dynamic_cast<Fcf*>(NXOpen::NXObjectManager::Get(frame)), nullptr);
  EXPECT_NE(dynamic_cast<Datum*>(NXOpen::NXObjectManager::Get(datum)), nullptr);
  EXPECT_EQ(dynamic_cast<Fcf*>(NXOpen::NXObjectManager::Get(datum)), nullptr);
  ASSERT_EQ(UF_OBJ_delete_object(frame), 0);
  EXPECT_EQ(tags(am->Fcfs()), (std::vector<tag_t>{frame2, dollar}));
}

// The kind is saved: save, open, save again gives the same file; a file written before
// symbols kept their kind reads them by their text; a kind other than 10 or 11 is refused.
TEST_F(annotation_classes, gdt_kind_saved_and_old_files_typed_by_text) {
  gdt("<&5>");
  gdt("B");
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string first = read(path("a.prt"));
  ASSERT_NE(first.find(" 4 0 1 1 10 "), std::string::npos) << first;
  ASSERT_NE(first.find(" 4 0 1 1 11 "), std::string::npos) << first;
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("a.prt").c_str(), &part, &st), 0);
  ASSERT_EQ(UF_PART_save_as(path("b.prt").c_str()), 0);
  EXPECT_EQ(read(path("b.prt")), first);
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);

  auto edited = [&](const std::string& from, const std::string& to) {
    std::string t = first;
    for (size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.size()))
      t.replace(at, from.size(), to);
    return t;
  };
  // Old form: three ints, and the frame's text made into a datum's.
  const std::string old = edited(" 4 0 1 1 10 ", " 3 0 1 1 ");
  FILE* f = std::fopen(path("old.prt").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(old.data(), 1, old.size(), f);
  std::fclose(f);
  ASSERT_EQ(UF_PART_open(path("old.prt").c_str(), &part, &st), 0);
  p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
  EXPECT_EQ(tags(p->Annotations()->Fcfs()).size(), 1u);
  EXPECT_EQ(tags(p->Annotations()->Datums()).size(), 1u);

  std::vector<nxk_prt_record> recs;
  std::string fault;
  EXPECT_EQ(nxk_read_part_text(edited(" 4 0 1 1 10 ", " 4 0 1 1 12 "), &recs, &fault), NXK_ERR_BAD_PART_FILE);
  EXPECT_NE(fault.find("GD&T symbol kind"), std::string::npos) << fault;
  EXPECT_EQ(nxk_read_part_text(edited(" 4 0 1 1 10 ", " 5 0 1 1 10 10 "), &recs, &fault), NXK_ERR_BAD_PART_FILE);
}

// Builders give the lettering of the snapshot and the leader the part keeps: its point and
// object, the stub on the arrow's side, MPR 10 long, a datum's leader of the datum type.
TEST_F(annotation_classes, builders_read_lettering_and_leaders) {
  const tag_t frame = gdt("<&1>"), datum = gdt("C"), n = note("N");
  AnnotationManager* am = p->Annotations();
  auto* f = dynamic_cast<Fcf*>(NXOpen::NXObjectManager::Get(frame));
  PmiFeatureControlFrameBuilder* fb = am->CreatePmiFeatureControlFrameBuilder(f);
  EXPECT_EQ(fb->Style()->LetteringStyle()->GeneralTextSize(), 3.5);
  EXPECT_EQ(fb->Style()->LetteringStyle()->GeneralTextColor()->Handle(), 1);
  LeaderDataList* leaders = fb->Leader()->Leaders();
  ASSERT_EQ(leaders->Length(), 1);
  LeaderData* l = leaders->FindItem(0);
  NXOpen::DisplayableObject* at = nullptr;
  NXOpen::View* view = nullptr;
  Point3d point;
  l->Leader()->GetValue(&at, &view, &point);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->Tag(), b);
  EXPECT_EQ(view, nullptr);
  expect_near(point, 3, 4, 0, "arrow point");
  EXPECT_EQ(l->StubSide(), LeaderData::LeaderSideRight);  // the arrow lies right of the text
  EXPECT_EQ(l->StubSize(), 6);
  EXPECT_EQ(l->TerminatorType(), LeaderData::LeaderTypePlain);
  EXPECT_EQ(l->Arrowhead(), ArrowheadTypeFilledArrow);  // the defaults: type 1, filled
  EXPECT_EQ(l->Jogs()->Size(), 0);
  EXPECT_EQ(fb->Commit(), nullptr);
  fb->Destroy();

  PmiDatumFeatureSymbolBuilder* db = am->Datums()->CreatePmiDatumFeatureSymbolBuilder(
      dynamic_cast<Datum*>(NXOpen::NXObjectManager::Get(datum)));
  EXPECT_EQ(db->Leader()->Leaders()->FindItem(0)->TerminatorType(), LeaderData::LeaderTypeDatum);
  db->Destroy();

  // A note has no leader; the object of a leader once deleted is none.
  PmiNoteBuilder* nb = am->CreatePmiNoteBuilder(dynamic_cast<Note*>(NXOpen::NXObjectManager::Get(n)));
  EXPECT_EQ(nb->Leader()->Leaders()->Length(), 0);
  nb->Destroy();
  ASSERT_EQ(UF_OBJ_delete_object(b), 0);
  fb = am->CreatePmiFeatureControlFrameBuilder(f);
  fb->Leader()->Leaders()->FindItem(0)->Leader()->GetValue(&at, &view, &point);
  EXPECT_EQ(at, nullptr);
  fb->Destroy();
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos) << nxk_session_report();
}

// The arrowhead by the snapshot's arrowhead type (MPI 30) and fill (MPI 40).
TEST_F(annotation_classes, arrowheads_by_type_and_fill) {
  struct row {
    int type, filled;
    ArrowheadType want;
  };
  const row rows[] = {{1, 0, ArrowheadTypeClosedArrow}, {1, 1, ArrowheadTypeFilledArrow},
                      {2, 1, ArrowheadTypeOpenArrow},   {3, 0, ArrowheadTypeCross},
                      {4, 0, ArrowheadTypeDot},         {4, 1, ArrowheadTypeFilledDot},
                      {5, 0, ArrowheadTypeOriginSymbol}, {6, 0, ArrowheadTypeNoArrow},
                      {7, 1, ArrowheadTypeNoArrow}};
  for (const row& r : rows) {
    int mpi[NXK_DRF_MPI];
    double mpr[NXK_DRF_MPR];
    char radius[NXK_DRF_SYMBOL_BUFSIZE], diameter[NXK_DRF_SYMBOL_BUFSIZE];
    ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, radius, diameter), 0);
    mpi[29] = r.type, mpi[39] = r.filled;
    ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, radius, diameter), 0);
    Fcf f(gdt("<&3>"));
    PmiFeatureControlFrameBuilder* b = p->Annotations()->CreatePmiFeatureControlFrameBuilder(&f);
    EXPECT_EQ(b->Leader()->Leaders()->FindItem(0)->Arrowhead(), r.want) << r.type << " " << r.filled;
    b->Destroy();
  }
}

TEST_F(annotation_classes, builders_refuse_what_is_not_theirs) {
  const tag_t frame = gdt("<&1>"), n = note("N"), dead = gdt("<&2>");
  ASSERT_EQ(UF_OBJ_delete_object(dead), 0);
  AnnotationManager* am = p->Annotations();
  Fcf note_as_frame(n), gone(dead), none(0);
  expect_throw([&] { am->CreatePmiFeatureControlFrameBuilder(nullptr); }, NXK_ERR_BAD_TAG, "null");
  expect_throw([&] { am->CreatePmiFeatureControlFrameBuilder(&none); }, NXK_ERR_BAD_TAG, "tag 0");
  expect_throw([&] { am->CreatePmiFeatureControlFrameBuilder(&note_as_frame); }, NXK_ERR_WRONG_TYPE, "a note");
  expect_throw([&] { am->CreatePmiFeatureControlFrameBuilder(&gone); }, NXK_ERR_NOT_ALIVE, "deleted");
  Datum frame_as_datum(frame);
  expect_throw([&] { am->Datums()->CreatePmiDatumFeatureSymbolBuilder(&frame_as_datum); }, NXK_ERR_WRONG_TYPE,
               "a frame as a datum");
  Label frame_as_label(frame);
  expect_throw([&] { am->CreatePmiNoteBuilder(&frame_as_label); }, NXK_ERR_WRONG_TYPE, "a frame as a note");
  // Another part's frame.
  tag_t other = 0;
  ASSERT_EQ(UF_PART_new(path("o.prt").c_str(), UF_PART_metric, &other), 0);
  auto* other_part = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(other));
  Fcf mine(frame);
  expect_throw([&] { other_part->Annotations()->CreatePmiFeatureControlFrameBuilder(&mine); }, NXK_ERR_INVALID_ARG,
               "another part's");
  expect_throw([&] { other_part->Annotations()->CreateComponentData(&mine); }, NXK_ERR_INVALID_ARG,
               "components of another part's");
  NXOpen::Annotations::Annotation line_as(a);
  expect_throw([&] { am->CreateComponentData(&line_as); }, NXK_ERR_WRONG_TYPE, "components of a line");
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

// Components of a frame: the leader from the origin to the leader point and the text, each
// point placed in the annotation's plane; after the symbol is given a matrix whose X is the
// model's Y and Y the model's Z, a layout offset (u, v) from the origin lands at
// origin + u Y + v Z.
TEST_F(annotation_classes, components_placed_in_the_plane) {
  const tag_t frame = gdt("<&1>");
  auto* f = dynamic_cast<Fcf*>(NXOpen::NXObjectManager::Get(frame));
  AnnotationManager* am = p->Annotations();
  auto leader_of = [](ComponentData* c) {
    std::vector<LineComponent*> lines = c->GetLineComponents();
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? LineComponent(Point3d(), Point3d()) : *lines.back();
  };
  ComponentData* flat = am->CreateComponentData(f);
  LineComponent leader = leader_of(flat);
  expect_near(leader.StartPoint(), 1, 6, 0, "flat leader start");
  expect_near(leader.EndPoint(), 3, 4, 0, "flat leader end");
  ASSERT_EQ(flat->GetTextComponents().size(), 1u);
  EXPECT_EQ(flat->GetTextComponents()[0]->GetText()[0].Text(), "<&1>");
  EXPECT_TRUE(flat->GetArcComponents().empty());

  const double rows[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
  tag_t m = 0;
  ASSERT_EQ(UF_CSYS_create_matrix(rows, &m), 0);
  ASSERT_EQ(UF_CSYS_edit_matrix_of_object(frame, m), 0);
  ComponentData* turned = am->CreateComponentData(f);
  leader = leader_of(turned);
  expect_near(leader.StartPoint(), 1, 6, 0, "turned leader start");
  expect_near(leader.EndPoint(), 1, 8, -2, "turned leader end");  // u = 2, v = -2
  expect_near(turned->GetTextComponents()[0]->Origin(), 1, 6, 0, "turned text origin");
  NXOpen::Annotations::Xform* plane = f->AnnotationPlane();
  EXPECT_EQ(plane->Orientation().Xy, 1);
  EXPECT_EQ(plane->Orientation().Yz, 1);
  expect_near(plane->Origin(), 1, 6, 0, "plane origin");
}

// A type-9 ID symbol is a datum target: its builder's index is the number ending its lower
// text, its ID symbol size MPR 11; another type is no datum target.
TEST_F(annotation_classes, datum_targets_by_their_symbol_type) {
  const double o[3] = {5, 5, 0}, leader[3] = {8, 1, 0};
  struct row {
    const char* lower;
    int index;
  };
  for (const row& r : {row{"A12", 12}, row{"B", 0}, row{"7", 7}}) {
    tag_t t = 0;
    ASSERT_EQ(UF_DRF_create_id_symbol(9, "10", r.lower, o, 1, 1, 0, leader, &t), 0);
    auto* target = dynamic_cast<DatumTarget*>(NXOpen::NXObjectManager::Get(t));
    ASSERT_NE(target, nullptr) << r.lower;
    PmiDatumTargetBuilder* b = p->Annotations()->CreatePmiDatumTargetBuilder(target);
    EXPECT_EQ(b->Index(), r.index) << r.lower;
    EXPECT_EQ(b->Style()->SymbolStyle()->IdSymbolSize(), 7);
    EXPECT_FALSE(b->DrawX());
    EXPECT_EQ(b->Leader()->Leaders()->Length(), 1);  // drawn with its leader
    b->Destroy();
  }
  tag_t circle = 0;
  ASSERT_EQ(UF_DRF_create_id_symbol(1, "1", "A1", o, 0, 1, 0, leader, &circle), 0);
  EXPECT_EQ(dynamic_cast<DatumTarget*>(NXOpen::NXObjectManager::Get(circle)), nullptr);
  DatumTarget as_target(circle);
  expect_throw([&] { p->Annotations()->CreatePmiDatumTargetBuilder(&as_target); }, NXK_ERR_WRONG_TYPE,
               "a circle symbol");
}

// An ordinate dimension has its origin's data while its margin lives; other annotations
// have none. A datum feature symbol's label is its first row.
TEST_F(annotation_classes, associative_origins_and_datum_labels) {
  tag_t origin = 0, margin = 0, ord = 0;
  const nx_drf_object a2 = end_of(a, 2), b2 = end_of(b, 2);
  ASSERT_EQ(UF_DRF_create_ordorigin(&a2, 3, 1, 2, "O1", &origin), 0);
  const double mp[3] = {0, 0, 0}, dir[3] = {1, 0, 0}, o[3] = {1, 6, 0};
  ASSERT_EQ(UF_DRF_create_ordmargin(1, origin, &a2, mp, dir, 2, &margin), 0);
  ASSERT_EQ(UF_DRF_create_orddimension(margin, 1, &b2, 0, 1, nullptr, 1, o, &ord), 0);
  auto* dim = dynamic_cast<NXOpen::Annotations::Annotation*>(NXOpen::NXObjectManager::Get(ord));
  ASSERT_NE(dim, nullptr);
  EXPECT_TRUE(dim->HasAssociativeOrigin());
  Point3d at;
  AssociativeOriginData d = dim->GetAssociativeOrigin(&at);
  EXPECT_EQ(d.OriginType, 1);
  ASSERT_NE(d.Annotation, nullptr);
  EXPECT_EQ(d.Annotation->Tag(), origin);
  expect_near(at, 3, 0, 0, "origin point");

  const tag_t datum = gdt("A");
  auto* ds = dynamic_cast<Datum*>(NXOpen::NXObjectManager::Get(datum));
  EXPECT_FALSE(ds->HasAssociativeOrigin());
  expect_throw([&] { ds->GetAssociativeOrigin(&at); }, NXK_ERR_INVALID_ARG, "a datum's origin");
  EXPECT_EQ(ds->Label().Text(), "A");

  ASSERT_EQ(UF_OBJ_delete_object(margin), 0);
  EXPECT_FALSE(dim->HasAssociativeOrigin());
  expect_throw([&] { dim->GetAssociativeOrigin(&at); }, NXK_ERR_INVALID_ARG, "after its margin went");
}

// A dimension is a reference dimension with "(" before and ")" after; its tolerance type
// is its snapshot's.
TEST_F(annotation_classes, dimension_reference_flag_and_tolerance_type) {
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char radius[NXK_DRF_SYMBOL_BUFSIZE], diameter[NXK_DRF_SYMBOL_BUFSIZE];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, radius, diameter), 0);
  mpi[6] = 5;
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, radius, diameter), 0);
  const nx_drf_object a1 = end_of(a, 1), b2 = end_of(b, 2);
  const double at[3] = {1, 6, 0};
  tag_t dim = 0;
  ASSERT_EQ(UF_DRF_create_horizontal_dim(&a1, &b2, nullptr, at, &dim), 0);
  auto* d = dynamic_cast<Dimension*>(NXOpen::NXObjectManager::Get(dim));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ToleranceType(), 5);
  char open_b[] = "(", close_b[] = ")";
  char* before[] = {open_b};
  char* after[] = {close_b};
  nx_drf_appended_text both[2];
  both[0].location = UF_DRF_APPENDED_BEFORE, both[0].num_lines = 1, both[0].text = before;
  both[1].location = UF_DRF_APPENDED_AFTER, both[1].num_lines = 1, both[1].text = after;
  for (int n : {0, 1, 2}) {
    ASSERT_EQ(UF_DRF_set_appended_text(dim, n, both), 0);
    EXPECT_EQ(d->ReferenceDimensionFlag(), n == 2) << n;
  }
  ASSERT_EQ(UF_OBJ_delete_object(dim), 0);
  expect_throw([&] { d->ToleranceType(); }, NXK_ERR_NOT_ALIVE, "a deleted dimension");
}

// An armed member fault throws its status and is logged; the call after it answers.
TEST_F(annotation_classes, member_faults_throw_and_are_logged) {
  auto* f = dynamic_cast<Fcf*>(NXOpen::NXObjectManager::Get(gdt("<&1>")));
  AnnotationManager* am = p->Annotations();
  ASSERT_EQ(nxk_fault("AnnotationManager::CreateComponentData", 1, NXK_ERR_NOT_AVAILABLE, 0), 0);
  expect_throw([&] { am->CreateComponentData(f); }, NXK_ERR_NOT_AVAILABLE, "armed");
  EXPECT_NE(nxk_call_log_text().find("AnnotationManager::CreateComponentData"), std::string::npos);
  EXPECT_EQ(am->CreateComponentData(f)->GetLineComponents().size(), 1u);
  ASSERT_EQ(nxk_fault("AnnotationManager::Fcfs", 1, NXK_ERR_BAD_TAG, 0), 0);
  expect_throw([&] { am->Fcfs(); }, NXK_ERR_BAD_TAG, "armed list");
}

// An arc-length dimension's arc: about the measured arc's centre through the text origin,
// the measured arc's own angles; sampled, its ends lie on the measured arc's rays.
TEST_F(annotation_classes, arc_components_of_an_arc_length_dimension) {
  const double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  tag_t m = 0;
  ASSERT_EQ(UF_CSYS_create_matrix(rows, &m), 0);
  nx_curve_arc arc;
  arc.matrix_tag = m;
  arc.arc_center[0] = 10, arc.arc_center[1] = 0, arc.arc_center[2] = 0;
  arc.radius = 2, arc.start_angle = 0.5, arc.end_angle = 2.5;
  tag_t c = 0;
  ASSERT_EQ(UF_CURVE_create_arc(&arc, &c), 0);
  nx_drf_object d;
  ASSERT_EQ(UF_DRF_init_object_structure(&d), 0);
  d.object_tag = c;
  d.object_assoc_type = UF_DRF_arc_center;
  const double o[3] = {13, 4, 0};
  tag_t dim = 0;
  ASSERT_EQ(UF_DRF_create_arclength_dim(&d, nullptr, o, &dim), 0);
  ComponentData* cd = p->Annotations()->CreateComponentData(
      dynamic_cast<NXOpen::Annotations::Annotation*>(NXOpen::NXObjectManager::Get(dim)));
  ASSERT_EQ(cd->GetArcComponents().size(), 1u);
  const ArcComponent& got = *cd->GetArcComponents()[0];
  expect_near(got.CenterPoint(), 10, 0, 0, "centre");
  EXPECT_NEAR(got.Radius(), 5, 1e-12);  // |(13, 4) - (10, 0)|
  EXPECT_NEAR(got.StartAngle(), 0.5, 1e-12);
  EXPECT_NEAR(got.EndAngle(), 2.5, 1e-12);
}

// A label's frame: its origin, the XY plane until given a matrix, its datum's object while
// that lives; a dimension is an annotation with its text origin.
TEST_F(annotation_classes, frames_of_labels_and_dimensions) {
  std::string r = "L";
  char* rows[] = {r.data()};
  const double o[3] = {2, 7, 0.5}, leader[3] = {3, 4, 0};
  const nx_drf_object d = end_of(b, 2);
  tag_t label = 0;
  ASSERT_EQ(UF_DRF_create_label(1, rows, o, 1, &d, leader, &label), 0);
  auto* l = dynamic_cast<Label*>(NXOpen::NXObjectManager::Get(label));
  ASSERT_NE(l, nullptr);
  expect_near(l->AnnotationOrigin(), 2, 7, 0.5, "label origin");
  const NXOpen::Matrix3x3 x = l->AnnotationPlane()->Orientation();
  EXPECT_EQ(x.Xx, 1);
  EXPECT_EQ(x.Yy, 1);
  EXPECT_EQ(x.Zz, 1);
  ASSERT_EQ(l->GetAssociatedObject()->GetObjects().size(), 1u);
  EXPECT_EQ(l->GetAssociatedObject()->GetObjects()[0]->Tag(), b);

  const nx_drf_object a1 = end_of(a, 1), b2 = end_of(b, 2);
  const double at[3] = {1, 6, 0};
  tag_t dim = 0;
  ASSERT_EQ(UF_DRF_create_horizontal_dim(&a1, &b2, nullptr, at, &dim), 0);
  auto* dm = dynamic_cast<Dimension*>(NXOpen::NXObjectManager::Get(dim));
  ASSERT_NE(dm, nullptr);
  expect_near(dm->AnnotationOrigin(), 1, 6, 0, "dimension origin");
  EXPECT_EQ(dm->GetAssociatedObject()->GetObjects().size(), 2u);

  ASSERT_EQ(UF_OBJ_delete_object(b), 0);
  EXPECT_TRUE(l->GetAssociatedObject()->GetObjects().empty());
  ASSERT_EQ(UF_OBJ_delete_object(label), 0);
  expect_throw([&] { l->AnnotationOrigin(); }, NXK_ERR_NOT_ALIVE, "a deleted label");
}

}  // namespace

namespace {

using NXOpen::NXException;
using NXOpen::Point3d;
using namespace NXOpen::Annotations;

// The part-file fixture of smart PMI (pid 5, shown from product definition 4, attached to
// point 1), retyped by editing its definition's first attribute.
struct smart_classes : nx_fixture {
  std::string text;
  int opened = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    text = read(std::string(CAD_TESTDATA_DIR) + "/nx/pmi_fixtures.prt");
    ASSERT_FALSE(text.empty());
  }
  // The fixture with the first attribute's type and first value's type set, its type name
  // and first value's number replaced; the smart PMI's wrapper after opening it.
  NXOpen::TaggedObject* smart(int type, int value_type, const std::string& type_name = "Integer",
                              const std::string& number = "0") {
    std::string t = text;
    auto edit = [&](const std::string& from, const std::string& to) {
      const size_t at = t.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) t.replace(at, from.size(), to);
    };
    edit(" 2 2 3 2 0 42 ", " 2 2 " + std::to_string(type) + " 2 " + std::to_string(value_type) + " 42 ");
    edit("7\"Integer\"", std::to_string(type_name.size()) + "\"" + type_name + "\"");
    edit(" 1 1 2 0 2.5 ", " 1 1 2 " + number + " 2.5 ");
    const std::string name = path("s" + std::to_string(++opened) + ".prt");
    FILE* f = std::fopen(name.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!f) return nullptr;
    std::fwrite(t.data(), 1, t.size(), f);
    std::fclose(f);
    nx_load_status st;
    EXPECT_EQ(UF_PART_open(name.c_str(), &part, &st), 0) << t;
    std::vector<tag_t> objects;
    for (tag_t o = 0; !UF_OBJ_cycle_all(part, &o) && o;) objects.push_back(o);
    EXPECT_EQ(objects.size(), 13u);
    point = objects.empty() ? 0 : objects[0];
    p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
    return objects.size() > 4 ? NXOpen::NXObjectManager::Get(objects[4]) : nullptr;
  }
  tag_t part = 0, point = 0;
  NXOpen::Part* p = nullptr;
};

// The class follows the first attribute: its type code, a type-1 attribute by its first
// value's type, types 0 and 14 only when named "Coordinate Note".
TEST_F(smart_classes, smart_pmi_typed_by_its_first_attribute) {
  struct row {
    int type, value_type;
    const char* type_name;
    bool (*is)(NXOpen::TaggedObject*);
    const char* what;
  };
  auto of = [](auto* sample) {
    (void)sample;
    return +[](NXOpen::TaggedObject* o) { return dynamic_cast<decltype(sample)>(o) != nullptr; };
  };
  const row rows[] = {
      {3, 0, "Integer", of(static_cast<PmiInteger*>(nullptr)), "integer"},
      {1, 0, "Integer", of(static_cast<PmiInteger*>(nullptr)), "type 1, an integer value"},
      {1, 1, "Integer", of(static_cast<PmiNumber*>(nullptr)), "type 1, a number value"},
      {1, 2, "Integer", of(static_cast<PmiString*>(nullptr)), "type 1, a string value"},
      {1, 4, "Integer", of(static_cast<PmiUrlNote*>(nullptr)), "type 1, a URL value"},
      {10, 0, "Integer", of(static_cast<GeneralNote*>(nullptr)), "general note"},
      {12, 0, "Integer", of(static_cast<BalloonNote*>(nullptr)), "balloon"},
      {9, 0, "Integer", of(static_cast<SurfaceFinish*>(nullptr)), "surface finish"},
      {17, 0, "Integer", of(static_cast<CompanyProprietaryInformation*>(nullptr)), "company proprietary"},
      {14, 0, "Coordinate Note", of(static_cast<CoordinateNote*>(nullptr)), "coordinate note"},
      {0, 0, "Coordinate Note", of(static_cast<CoordinateNote*>(nullptr)), "type 0 coordinate note"},
  };
  for (const row& r : rows) {
    NXOpen::TaggedObject* o = smart(r.type, r.value_type, r.type_name);
    EXPECT_TRUE(r.is(o)) << r.what;
    ASSERT_EQ(UF_PART_close_all(), 0);
  }
  // Types naming no class.
  const row none[] = {{1, 3, "Integer", nullptr, "type 1, a value of type 3"},
                      {14, 0, "coordinate Note", nullptr, "type 14 named otherwise"},
                      {18, 0, "Integer", nullptr, "type 18"}};
  for (const row& r : none) {
    NXOpen::TaggedObject* o = smart(r.type, r.value_type, r.type_name);
    EXPECT_NE(dynamic_cast<PmiAttribute*>(o), nullptr) << r.what;
    EXPECT_EQ(dynamic_cast<PmiInteger*>(o), nullptr) << r.what;
    EXPECT_EQ(dynamic_cast<CoordinateNote*>(o), nullptr) << r.what;
    ASSERT_EQ(UF_PART_close_all(), 0);
  }
}

// A builder reads the smart PMI's lettering and its leader at the attach point on the
// object it is attached to; a number builder its first value; another class is refused.
TEST_F(smart_classes, builders_of_smart_pmi) {
  auto* number = dynamic_cast<PmiNumber*>(smart(4, 1, "Number", "7.25"));
  ASSERT_NE(number, nullptr);
  PmiAttributeCollection* attrs = p->PmiManager()->PmiAttributes();
  PmiNumberBuilder* b = attrs->CreatePmiNumberBuilder(number);
  EXPECT_EQ(b->NumberValue(), 7.25);
  EXPECT_EQ(b->Style()->LetteringStyle()->GeneralTextSize(), 3.5);
  ASSERT_EQ(b->Leader()->Leaders()->Length(), 1);
  LeaderData* l = b->Leader()->Leaders()->FindItem(0);
  NXOpen::DisplayableObject* at = nullptr;
  NXOpen::View* view = nullptr;
  Point3d q;
  l->Leader()->GetValue(&at, &view, &q);
  EXPECT_EQ(q.X, 3);
  EXPECT_EQ(q.Y, 4);
  EXPECT_EQ(q.Z, 5);
  EXPECT_EQ(l->StubSide(), LeaderData::LeaderSideLeft);  // arrow x 3 left of origin x 7
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->Tag(), point);
  b->Destroy();

  GeneralNote wrong(number->Tag());  // same tag, another class
  try {
    attrs->CreateGeneralNoteBuilder(&wrong);
    ADD_FAILURE() << "a number note built as a general note";
  } catch (const NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_WRONG_TYPE);
  }
  try {
    attrs->CreatePmiNumberBuilder(nullptr);
    ADD_FAILURE() << "a null number note";
  } catch (const NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_BAD_TAG);
  }
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

// The fixture's user-defined symbol wraps as a PMI custom symbol, which its builder takes.
TEST_F(smart_classes, custom_symbols_are_pmi_custom_symbols) {
  smart(3, 0);
  std::vector<tag_t> objects;
  for (tag_t o = 0; !UF_OBJ_cycle_all(part, &o) && o;) objects.push_back(o);
  auto* symbol = dynamic_cast<PmiCustomSymbol*>(NXOpen::NXObjectManager::Get(objects[1]));
  ASSERT_NE(symbol, nullptr);
  PmiCustomSymbolBuilder* b = p->Annotations()->CustomSymbols()->CreatePmiCustomSymbolBuilder(symbol);
  EXPECT_EQ(b->Style()->LetteringStyle()->GeneralTextSize(), 3.5);
  b->Destroy();
}

// A weld's builder: its text origin through the origin builder, its lettering and its
// leader to the point it is attached to.
TEST_F(smart_classes, weld_builder_reads_origin_and_leader) {
  smart(3, 0);
  std::vector<tag_t> objects;
  for (tag_t o = 0; !UF_OBJ_cycle_all(part, &o) && o;) objects.push_back(o);
  auto* weld = dynamic_cast<PmiLineWeld*>(NXOpen::NXObjectManager::Get(objects[2]));
  ASSERT_NE(weld, nullptr);
  PmiLineWeldBuilder* b = p->Annotations()->Welds()->CreatePmiLineWeldBuilder(weld);
  NXOpen::DisplayableObject* at = nullptr;
  NXOpen::View* view = nullptr;
  Point3d q;
  b->Origin()->Origin()->GetValue(&at, &view, &q);
  EXPECT_EQ(at, nullptr);
  EXPECT_EQ(q.X, 10);
  EXPECT_EQ(q.Y, 20);
  EXPECT_EQ(b->Style()->LetteringStyle()->GeneralTextSize(), 3.5);
  ASSERT_EQ(b->Leader()->Leaders()->Length(), 1);
  LeaderData* l = b->Leader()->Leaders()->FindItem(0);
  l->Leader()->GetValue(&at, &view, &q);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->Tag(), point);
  EXPECT_EQ(q.X, 3);
  EXPECT_EQ(l->StubSide(), LeaderData::LeaderSideLeft);
  b->Destroy();
  // A label is no weld.
  PmiLineWeld label(objects[8]);
  try {
    p->Annotations()->Welds()->CreatePmiLineWeldBuilder(&label);
    ADD_FAILURE() << "a label built as a weld";
  } catch (const NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_WRONG_TYPE);
  }
}

// A smart PMI's frame: its origin, the XY plane, its attachment; a GD&T display instance's
// the same from its own record.
TEST_F(smart_classes, frames_of_smart_pmi_and_display_instances) {
  auto* smart_pmi = dynamic_cast<NXOpen::Annotations::Annotation*>(smart(3, 0));
  ASSERT_NE(smart_pmi, nullptr);
  const Point3d o = smart_pmi->AnnotationOrigin();
  EXPECT_EQ(o.X, 7);
  EXPECT_EQ(o.Y, 8);
  EXPECT_EQ(smart_pmi->AnnotationPlane()->Orientation().Zz, 1);
  ASSERT_EQ(smart_pmi->GetAssociatedObject()->GetObjects().size(), 1u);
  EXPECT_EQ(smart_pmi->GetAssociatedObject()->GetObjects()[0]->Tag(), point);

  std::vector<tag_t> objects;
  for (tag_t t = 0; !UF_OBJ_cycle_all(part, &t) && t;) objects.push_back(t);
  const double at[3] = {1, 2, 0}, attach[3] = {3, 0, 0};
  tag_t instance = 0;
  ASSERT_EQ(UF_GDT_create_instance(5, objects[6], 0, objects[10], at, attach, &instance), 0);
  auto* ann = dynamic_cast<NXOpen::Annotations::Annotation*>(NXOpen::NXObjectManager::Get(instance));
  ASSERT_NE(ann, nullptr);
  EXPECT_EQ(ann->AnnotationOrigin().X, 1);
  EXPECT_EQ(ann->AnnotationOrigin().Y, 2);
  ASSERT_EQ(ann->GetAssociatedObject()->GetObjects().size(), 1u);
  EXPECT_EQ(ann->GetAssociatedObject()->GetObjects()[0]->Tag(), objects[10]);
}

// A 3D centreline's builder gives the centreline's colour, as it stands when asked.
TEST_F(smart_classes, centreline_builder_gives_its_colour) {
  smart(3, 0);
  std::vector<tag_t> objects;
  for (tag_t o = 0; !UF_OBJ_cycle_all(part, &o) && o;) objects.push_back(o);
  auto* line = dynamic_cast<Centerline3d*>(NXOpen::NXObjectManager::Get(objects[9]));
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(UF_OBJ_set_color(objects[9], 6), 0);
  PmiCenterline3dBuilder* b = p->Annotations()->Centerlines()->CreatePmiCenterline3dBuilder(line);
  EXPECT_EQ(b->Settings()->Color()->Handle(), 6);
  b->Destroy();
  Centerline3d weld(objects[2]);
  try {
    p->Annotations()->Centerlines()->CreatePmiCenterline3dBuilder(&weld);
    ADD_FAILURE() << "a weld built as a centreline";
  } catch (const NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_WRONG_TYPE);
  }
}

// The tabular-note fixture: section 1 (3 rows, alignment position 1, cell alignment 5, font
// 2, height 3.5, aspect 0.8, spacing 1.1) of note 16, whose first row (a header row) is 8
// high and first column 20 wide.
struct table_sections : nx_fixture {};
TEST_F(table_sections, a_section_builder_reads_its_style_and_its_notes_first_row_and_column) {
  const std::string text = read(std::string(CAD_TESTDATA_DIR) + "/nx/tabular_note.prt");
  ASSERT_FALSE(text.empty());
  FILE* f = std::fopen(path("t.prt").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  tag_t part = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("t.prt").c_str(), &part, &st), 0);
  tag_t first = 0;
  ASSERT_EQ(UF_OBJ_cycle_all(part, &first), 0);
  auto* p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
  TableSectionCollection* sections = p->Annotations()->TableSections();
  std::vector<TableSection*> all(sections->begin(), sections->end());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->Tag(), first);
  TableSectionBuilder* b = sections->CreateTableSectionBuilder(all[0]);
  EXPECT_EQ(b->Style()->LetteringStyle()->GeneralTextSize(), 3.5);
  EXPECT_EQ(b->Style()->LetteringStyle()->GeneralTextFont(), 2);
  EXPECT_EQ(b->Style()->LetteringStyle()->GeneralTextAspectRatio(), 0.8);
  EXPECT_EQ(b->Style()->LetteringStyle()->GeneralTextCharSpaceFactor(), 1.1);
  EXPECT_EQ(b->Style()->TableSectionStyle()->AlignmentPosition(), 1);
  EXPECT_EQ(b->Style()->TableCellStyle()->TextAlignment(), 5);
  EXPECT_EQ(b->ColumnWidth(), 20);
  EXPECT_EQ(b->RowHeight(), 8);
  b->Destroy();
}

// A surface finish builder reads the attribute's values by their titles; a title it does
// not know leaves its member 0; the tolerance precision is the snapshot's MPI 5.
TEST_F(smart_classes, surface_finish_values_by_title) {
  auto edit = [&](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  edit("3\"qty\"", "6\"Finish\"");
  edit("1\"w\" 0\"\"", "1\"E\" 3\"0.8\"");
  auto* finish = dynamic_cast<SurfaceFinish*>(smart(9, 0));
  ASSERT_NE(finish, nullptr);
  SurfaceFinishBuilder* b = p->PmiManager()->PmiAttributes()->CreateSurfaceFinishBuilder(finish);
  EXPECT_EQ(b->Finish(), 42);
  EXPECT_EQ(b->E().Text(), "0.8");
  EXPECT_EQ(b->Tolerance(), 0);  // no value of that title
  EXPECT_EQ(b->LowerTolerance(), 0);
  EXPECT_EQ(b->ToleranceType(), 0);
  EXPECT_EQ(b->Style()->DimensionStyle()->ToleranceValuePrecision(), 2);
  b->Destroy();
}

// A coordinate note's builder reads its settings by title (absent ones off or empty); its
// tracking point is the point it is attached to. A surface finish's standard and angle too.
TEST_F(smart_classes, coordinate_note_and_surface_finish_settings_by_title) {
  const std::string original = text;
  auto edit = [&](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  edit("3\"qty\"", "12\"DecimalPlace\"");
  edit("1\"w\" 0\"\"", "13\"StringPrefixX\" 2\"X=\"");
  auto* note = dynamic_cast<CoordinateNote*>(smart(14, 0, "Coordinate Note"));
  ASSERT_NE(note, nullptr);
  CoordinateNoteBuilder* b = p->PmiManager()->PmiAttributes()->CreateCoordinateNoteBuilder(note);
  EXPECT_EQ(b->DecimalPlace(), 42);
  EXPECT_EQ(b->StringPrefixX().Text(), "X=");
  EXPECT_FALSE(b->ToggleX());
  EXPECT_EQ(b->StringSuffixX().Text(), "");
  ASSERT_NE(b->TrackingPoint(), nullptr);
  const Point3d at = b->TrackingPoint()->Coordinates();
  EXPECT_EQ(at.X, 4);
  EXPECT_EQ(at.Y, 5);
  EXPECT_EQ(at.Z, 0);
  b->Destroy();

  text = original;
  edit("3\"qty\"", "8\"Standard\"");
  edit("1\"w\"", "5\"Angle\"");
  auto* finish = dynamic_cast<SurfaceFinish*>(smart(9, 0));
  ASSERT_NE(finish, nullptr);
  SurfaceFinishBuilder* f = p->PmiManager()->PmiAttributes()->CreateSurfaceFinishBuilder(finish);
  EXPECT_EQ(f->Standard(), 42);
  EXPECT_EQ(f->Angle(), 2.5);
  f->Destroy();
}

}  // namespace
