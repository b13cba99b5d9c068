// The object tree the writers build: the dump of a one-face region against its golden,
// the size checks, the queries, ownership and texts, the file version and XT bodies.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "testsupport/test_support.h"

namespace {

// The toolkit keeps one session for the whole process: entity numbers, call log, file version, XT
// units. Resetting before and after a test makes numbering start at #1 again and the file version
// return to 19. The dump texts expected below depend on that, and a test that stops halfway leaves
// nothing to the next one.
struct jt_fixture : ::testing::Test {
  void SetUp() override { jtk_reset(); }
  void TearDown() override { jtk_reset(); }
};

// The control values of the fixture surface: a 4 x 4 net on a 10 mm grid with its middle
// raised 5 mm, weights alternating 1 and 0.5, handed over as (x·w, y·w, z·w, w) row by row.
std::vector<double> surface_values() {
  std::vector<double> v;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // Neighbours in a row or column get different weights. For i = 1, j = 2 the weight is 0.5
      // and z is 5, so the four values pushed are 10, 5, 2.5, 0.5: the coordinates are already
      // multiplied by the weight.
      const double w = (i + j) % 2 ? 0.5 : 1.0;
      const double z = (i == 1 || i == 2) && (j == 1 || j == 2) ? 5.0 : 0.0;
      v.insert(v.end(), {10.0 * j * w, 10.0 * i * w, z * w, w});
    }
  // Sixteen points of four values give the 64 that the builder passes as the count.
  return v;
}

// The four sides of the net as cubic XYZ curves (start corner, end corner, straight) and
// linear UV curves round the unit square.
const double k_corners[4][2] = {{0, 0}, {30, 0}, {30, 30}, {0, 30}};
// Entry k is the same corner as entry k of k_corners, so the UV curve and the XYZ curve of a side
// start and end together. Keep both tables in the same order.
const double k_uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// Both signs occur, so a getter that answered one fixed sense would fail the read-back test.
const int k_senses[4] = {1, 1, -1, -1};

// A part "bracket" (node id 7, millimetres) whose B-rep holds one region of one shell of
// face 101: reversed, rational cubic surface, one outer loop of four coedges on edges
// 201-204, a material.
JtkPart* build_one_face_part() {
  // The order of the calls matters: entities are numbered as they are created and the dump lists
  // setter calls in the order they were made. Moving a line here changes the text compared with
  // the golden file. The other entities are reached through the returned part.
  JtkPart* part = JtkEntityFactory::createPart("bracket", 0);
  part->setId(7);
  part->setUnits(2);
  JtkBrep* brep = JtkEntityFactory::createBrep(-1);
  part->setBrep(brep);
  JtkRegion* region = JtkEntityFactory::createRegion(-1);
  brep->addRegion(region);
  JtkShell* shell = JtkEntityFactory::createShell(-1);
  region->addShell(shell);
  JtkFace* face = JtkEntityFactory::createFace(101);
  JtkNURBSSurface* surface = JtkEntityFactory::createNURBSSurface(3, 3, 4, 4);
  // The knot count is points + degree + 1, here 4 + 3 + 1 = 8. The same array serves both surface
  // directions and the four cubic edge curves.
  const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  EXPECT_EQ(surface->setKnotVectors(knots, 8, knots, 8), 1);
  const std::vector<double> values = surface_values();
  EXPECT_EQ(surface->setControlPoints(values.data(), 64, 4), 1);
  face->setSurface(surface);
  face->reverse();
  JtkLoop* loop = JtkEntityFactory::createLoop(-1);
  loop->setType(1);
  for (int k = 0; k < 4; ++k) {
    const double* a = k_corners[k];
    // The modulo closes the loop: side 3 runs from corner 3 at (0, 30) back to corner 0 at (0, 0).
    const double* b = k_corners[(k + 1) % 4];
    JtkCoedge* coedge = JtkEntityFactory::createCoedge(-1);
    JtkEdge* edge = JtkEntityFactory::createEdge(201 + k);
    JtkXYZCurve* curve = JtkEntityFactory::createXYZCurve(3, 4);
    EXPECT_EQ(curve->setKnotVector(knots, 8), 1);
    std::vector<double> points;
    // Control points at even thirds keep the cubic a straight line with even speed. Side 0 gets x
    // = 0, 10, 20, 30. The difference is a double and is multiplied by p before the division, so p
    // / 3 is never an integer division.
    for (int p = 0; p < 4; ++p)
      points.insert(points.end(), {a[0] + (b[0] - a[0]) * p / 3, a[1] + (b[1] - a[1]) * p / 3, 0});
    EXPECT_EQ(curve->setControlPoints(points.data(), 12, 3), 1);
    edge->setCurve(curve);
    coedge->setEdge(edge);
    coedge->setSense(k_senses[k]);
    JtkUVCurve* uv = JtkEntityFactory::createUVCurve(1, 2);
    // Two points of degree 1 need 2 + 1 + 1 = 4 knots.
    const double uv_knots[4] = {0, 0, 1, 1};
    EXPECT_EQ(uv->setKnotVector(uv_knots, 4), 1);
    const double* s = k_uv[k];
    const double* e = k_uv[(k + 1) % 4];
    // A UV point takes three values, so the count for two points is 6. The third value is 1 at
    // both ends.
    const double uv_points[6] = {s[0], s[1], 1, e[0], e[1], 1};
    EXPECT_EQ(uv->setControlPoints(uv_points, 6, 3), 1);
    coedge->setUVCurve(uv);
    loop->addCoedge(coedge);
  }
  face->addLoop(loop);
  JtkMaterial* material = JtkEntityFactory::createMaterial();
  const float diffuse[4] = {0.5f, 0.25f, 1.0f, 1.0f};
  material->setDiffuseColour(diffuse);
  face->setMaterial(material);
  shell->addFace(face);
  return part;
}

TEST_F(jt_fixture, one_face_region_dumps_to_its_golden_and_reruns_give_equal_bytes) {
  build_one_face_part();
  const std::string first = jtk_dump();
  EXPECT_EQ(first, testsupport::read_file(CAD_TESTDATA_DIR "/jt/one_face_region.dump"));
  // Everything the builder made has found a holder, and no text was handed out. The top part has
  // no parent and still does not count as loose.
  EXPECT_EQ(jtk_session_report(), "texts not deleted 0\nbad frees 0\nloose entities 0\n");
  // Without this reset the second tree would be added to the first one and carry higher numbers,
  // so the two dumps could not match.
  jtk_reset();
  build_one_face_part();
  EXPECT_EQ(jtk_dump(), first);
}

TEST_F(jt_fixture, the_tree_answers_what_was_built) {
  JtkPart* part = build_one_face_part();
  JtkBrep* brep = part->getBrep();
  // The steps that later lines dereference or index by are ASSERTs, so a missing entity ends the
  // test instead of crashing it.
  ASSERT_NE(brep, nullptr);
  ASSERT_EQ(brep->numRegions(), 1);
  JtkShell* shell = brep->getRegion(0)->getShell(0);
  ASSERT_EQ(shell->numFaces(), 1);
  JtkFace* face = shell->getFace(0);
  EXPECT_EQ(face->getId(), 101);
  EXPECT_EQ(face->isReversed(), 1);
  EXPECT_NE(face->getMaterial(), nullptr);
  int du = 0, dv = 0, nu = 0, nv = 0;
  EXPECT_EQ(face->getSurface()->getSize(du, dv, nu, nv), 1);
  // The sizes come back in the order they were given to the factory: both degrees first, then both
  // point counts.
  EXPECT_EQ(std::vector<int>({du, dv, nu, nv}), std::vector<int>({3, 3, 4, 4}));
  JtkLoop* loop = face->getLoop(0);
  EXPECT_EQ(loop->getType(), 1);
  ASSERT_EQ(loop->numCoedges(), 4);
  for (int k = 0; k < 4; ++k) {
    JtkCoedge* coedge = loop->getCoedge(k);
    EXPECT_EQ(coedge->getSense(), k_senses[k]);
    EXPECT_EQ(coedge->getEdge()->getId(), 201 + k);
    EXPECT_EQ(coedge->getEdge()->getCurve()->getDegree(), 3);
    // The builder never sets a curve kind, and -1 is the answer in that case.
    EXPECT_EQ(coedge->getEdge()->getCurve()->getCurveKind(), -1);
    EXPECT_EQ(coedge->getUVCurve()->numControlPoints(), 2);
  }
  // Indexes run from 0 to 3 here; one past the end gives null, and so does a negative index on the
  // next line.
  EXPECT_EQ(loop->getCoedge(4), nullptr);
  EXPECT_EQ(face->getLoop(-1), nullptr);
  EXPECT_EQ(part->getUnits(), 2);
  EXPECT_EQ(face->isOfType(JtkFACE), 1);
  EXPECT_EQ(face->isOfType(JtkSHAPE), 0);
}

TEST_F(jt_fixture, misfit_sizes_and_second_parents_are_refused_and_logged) {
  // The rows start at the second entry. Eight values from there are 0 0 0 0.5 1 1 1 1, which never
  // decrease, so the shorter counts are refused for their length and not for their order.
  const double knots[10] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1, 1};
  // Twelve values are four points of dimension 3. Read as dimension 4 they would be three points,
  // and a curve of four points refuses them.
  const double p12[12] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
  const double p16[16] = {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1};
  struct row {
    const char* name;
    // A row's function returns the answer of its last toolkit call. The checks in the loop look at
    // the last log entry, so a new row must end with the call it tests.
    std::function<int()> call;
    int want;
  } rows[] = {
      // A cubic of 4 points stores 6 knots in GCO form; the toolkit takes 8.
      {"gco_form_knots", [&] { return JtkEntityFactory::createXYZCurve(3, 4)->setKnotVector(knots + 1, 6); }, 0},
      {"jt_form_knots", [&] { return JtkEntityFactory::createXYZCurve(3, 4)->setKnotVector(knots + 1, 8); }, 1},
      {"decreasing_knots", [&] {
         // The count of 8 is right for this curve; the step from 1 down to 0.5 is what gets it
         // refused.
         const double back[8] = {0, 0, 0, 1, 0.5, 1, 1, 1};
         return JtkEntityFactory::createXYZCurve(3, 4)->setKnotVector(back, 8);
       }, 0},
      {"dimension_4_with_3_values", [&] { return JtkEntityFactory::createXYZCurve(3, 4)->setControlPoints(p12, 12, 4); }, 0},
      {"dimension_4_with_4_values", [&] { return JtkEntityFactory::createXYZCurve(3, 4)->setControlPoints(p16, 16, 4); }, 1},
      {"dimension_5", [&] { return JtkEntityFactory::createXYZCurve(3, 4)->setControlPoints(p16, 15, 5); }, 0},
      {"uv_dimension_4", [&] { return JtkEntityFactory::createUVCurve(3, 4)->setControlPoints(p16, 16, 4); }, 0},
      {"uv_dimension_3", [&] { return JtkEntityFactory::createUVCurve(3, 4)->setControlPoints(p12, 12, 3); }, 1},
      {"surface_v_knots_short", [&] {
         // The u side is valid with 4 + 3 + 1 = 8 knots. The v side needs 2 + 1 + 1 = 4 and gets
         // 3, and one bad direction refuses the whole call.
         return JtkEntityFactory::createNURBSSurface(3, 1, 4, 2)->setKnotVectors(knots + 1, 8, knots + 1, 3);
       }, 0},
      {"face_in_two_shells", [&] {
         JtkFace* face = JtkEntityFactory::createFace(5);
         // The first shell must accept the face; otherwise the refusal on the next line would
         // prove nothing about a second parent.
         EXPECT_EQ(JtkEntityFactory::createShell(-1)->addFace(face), 1);
         return JtkEntityFactory::createShell(-1)->addFace(face);
       }, 0},
      {"curve_on_two_edges", [&] {
         JtkXYZCurve* curve = JtkEntityFactory::createXYZCurve(1, 2);
         EXPECT_EQ(JtkEntityFactory::createEdge(1)->setCurve(curve), 1);
         return JtkEntityFactory::createEdge(2)->setCurve(curve);
       }, 0},
      {"material_on_two_faces", [&] {
         // Unlike faces, curves and nodes, a material may have several holders, so the second call
         // is accepted too.
         JtkMaterial* material = JtkEntityFactory::createMaterial();
         EXPECT_EQ(JtkEntityFactory::createFace(1)->setMaterial(material), 1);
         return JtkEntityFactory::createFace(2)->setMaterial(material);
       }, 1},
      {"part_under_two_assemblies", [&] {
         JtkPart* part = JtkEntityFactory::createPart("p", 0);
         EXPECT_EQ(JtkEntityFactory::createAssembly("a")->addChild(part), 1);
         return JtkEntityFactory::createAssembly("b")->addChild(part);
       }, 0},
      {"assembly_under_itself", [&] {
         JtkAssembly* top = JtkEntityFactory::createAssembly("top");
         JtkAssembly* sub = JtkEntityFactory::createAssembly("sub");
         EXPECT_EQ(top->addChild(sub), 1);
         // The top assembly already holds this one, so accepting the call would close a ring in
         // the tree.
         return sub->addChild(top);
       }, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The records are counted in the whole dump, so a row must start from an empty session.
    jtk_reset();
    const int got = r.call();
    EXPECT_EQ(got, r.want);
    // The last call is the one answered, with its answer in the log; a refused call leaves
    // no record on its entity.
    const jtk_call_record& last = jtk_calls().back();
    EXPECT_EQ(last.result, std::to_string(r.want));
    const std::string dump = jtk_dump();
    // The log holds the method with its class in front. Cutting after the last "::" turns
    // JtkXYZCurve::setKnotVector into the record text ".setKnotVector(".
    const size_t at = last.method.rfind("::");
    const std::string record = "." + last.method.substr(at + 2) + "(";
    size_t n = 0;
    for (size_t p = dump.find(record); p != std::string::npos; p = dump.find(record, p + 1)) ++n;
    // Rows with "two" or "itself" in their name make the same call twice, the first time with
    // success, which adds one record. face_in_two_shells expects 0 + 1 records,
    // material_on_two_faces 1 + 1. The row name is thus part of the check: a new row that repeats
    // its method needs one of these words.
    const bool repeat = std::string(r.name).find("two") != std::string::npos ||
                        std::string(r.name).find("itself") != std::string::npos;
    EXPECT_EQ(n, static_cast<size_t>(r.want) + (repeat ? 1 : 0)) << dump;
  }
}

TEST_F(jt_fixture, a_degree_above_the_limit_is_kept_and_flagged) {
  JtkXYZCurve* high = JtkEntityFactory::createXYZCurve(16, 17);
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->getDegree(), 16);
  // One direction above the limit is enough to flag a surface; the other degree here is 3.
  JtkNURBSSurface* surface = JtkEntityFactory::createNURBSSurface(16, 3, 17, 4);
  ASSERT_NE(surface, nullptr);
  // Degree 15 is not flagged while 16 is, so these curves sit on both sides of the limit. Each has
  // degree + 1 points, the fewest a B-spline can have.
  JtkXYZCurve* cubic = JtkEntityFactory::createXYZCurve(15, 16);
  const std::string dump = jtk_dump();
  EXPECT_NE(dump.find("  XYZCurve #1 (16, 17) over degree limit\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("  NURBSSurface #2 (16, 3, 17, 4) over degree limit\n"), std::string::npos);
  EXPECT_NE(dump.find("  XYZCurve #3 (15, 16)\n"), std::string::npos);
  EXPECT_NE(cubic, nullptr);
  // Sizes no B-spline has are refused.
  EXPECT_EQ(JtkEntityFactory::createXYZCurve(3, 3), nullptr);
  // A negative degree is refused, as are the three points for a cubic above, which needs at least
  // four.
  EXPECT_EQ(JtkEntityFactory::createUVCurve(-1, 2), nullptr);
}

TEST_F(jt_fixture, nodes_answer_their_structure) {
  JtkAssembly* root = JtkEntityFactory::createAssembly("root");
  JtkPart* part = JtkEntityFactory::createPart("bolt", 0);
  // Both instances place the same part, so one definition appears twice under the root and the
  // part itself is never added as a child.
  JtkInstance* first = JtkEntityFactory::createInstance("bolt_1", part);
  JtkInstance* second = JtkEntityFactory::createInstance("bolt_2", part);
  ASSERT_EQ(root->addChild(first), 1);
  ASSERT_EQ(root->addChild(second), 1);
  first->setId(41);
  second->setId(42);
  // The shift by 5 is the last value of the first row, index 3, which is the entry read back
  // below.
  const double move[16] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  second->setTransform(move);
  EXPECT_EQ(root->numChildren(), 2);
  EXPECT_EQ(root->getChild(1), second);
  EXPECT_EQ(second->getParent(), root);
  EXPECT_EQ(root->getParent(), nullptr);
  EXPECT_EQ(second->getInstancedNode(), part);
  EXPECT_EQ(second->getId(), 42);
  EXPECT_EQ(std::vector<int>({root->typeID(), part->typeID(), second->typeID()}),
            std::vector<int>({35, 36, 37}));
  // The per-node integer counts nodes only, from 1.
  JtkEntityFactory::createFace(3);
  // The nodes so far are root 1, part 2 and the instances 3 and 4. The face made just before takes
  // no index, so this part gets 5.
  EXPECT_EQ(JtkEntityFactory::createPart("nut", 0)->getNodeIndex(), 5);
  EXPECT_EQ(second->getNodeIndex(), 4);
  // Starts as zeros, so a getter that reports success without writing would fail the check on
  // entry 3.
  double back[16] = {};
  EXPECT_EQ(second->getTransform(back), 1);
  EXPECT_EQ(back[3], 5.0);
  JtkString name;
  // getString hands out a text that the caller must give back through deleteMemory.
  ASSERT_EQ(second->getName(name), 1);
  char* text = name.getString();
  EXPECT_STREQ(text, "bolt_2");
  EXPECT_EQ(JtkEntityFactory::deleteMemory(text), 1);
  EXPECT_EQ(JtkString("\xC3\xA9t\xC3\xA9").isUTF8Encoded(), 1);
  // A two-byte lead with no byte after it is an incomplete sequence.
  EXPECT_EQ(JtkString("\xC3").isUTF8Encoded(), 0);
  EXPECT_EQ(JtkString("\xC0\xAF").isUTF8Encoded(), 0);  // overlong
  EXPECT_EQ(JtkString("\xED\xA0\x80").isUTF8Encoded(), 0);  // a surrogate
  // Paths are lists of nodes read by index and count.
  JtkEntityList* path = JtkEntityFactory::createEntityList(2);
  path->append(second);
  path->append(part);
  EXPECT_EQ(path->size(), 2);
  EXPECT_EQ((*path)[1], part);
  EXPECT_EQ((*path)[2], nullptr);
}

TEST_F(jt_fixture, shapes_keep_primitives_bindings_and_associations) {
  JtkPart* part = JtkEntityFactory::createPart("pts", 0);
  JtkPointSet* points = JtkEntityFactory::createPointSet(0, 1);
  const float p1[3] = {17, 17, 17}, p2[3] = {23, 23, 23}, black[3] = {0, 0, 0};
  EXPECT_EQ(points->addPrimitive(p1, 3, nullptr, 0, black, 3), 1);
  EXPECT_EQ(points->addPrimitive(p2, 3, nullptr, 0, black, 3), 1);
  // The counts are numbers of floats, not of vertices, so a valid one is a multiple of 3.
  EXPECT_EQ(points->addPrimitive(p2, 2, nullptr, 0, nullptr, 0), 0);  // not whole vertices
  // Set to -1, a value none of the expected answers has, so an output left untouched shows up.
  int nb = -1, cb = -1, tb = -1;
  EXPECT_EQ(points->getBindings(nb, cb, tb), 1);
  EXPECT_EQ(std::vector<int>({nb, cb, tb}), std::vector<int>({0, 1, 0}));
  EXPECT_EQ(points->numPrimitives(), 2);
  const float* v = nullptr;
  int n = 0;
  ASSERT_EQ(points->getVertices(1, v, n), 1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(static_cast<int>(v[0]), 23);
  EXPECT_EQ(points->getVertices(2, v, n), 0);
  ASSERT_EQ(part->addShape(points, 0), 1);

  // Strips on a pool, grouped by face.
  const int tex[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  JtkVertexPool* pool = JtkEntityFactory::createVertexPool(1, 0, tex);
  const float quad[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const float up[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  // addVertices writes the pool index of the first vertex it added. Twelve floats are four
  // vertices, so the first batch takes 0 to 3 and the second starts at 4.
  int first = -1;
  ASSERT_EQ(pool->addVertices(quad, 12, up, 12, nullptr, 0, first), 1);
  EXPECT_EQ(first, 0);
  ASSERT_EQ(pool->addVertices(quad, 12, up, 12, nullptr, 0, first), 1);
  EXPECT_EQ(first, 4);
  JtkTriStripSet* strips = JtkEntityFactory::createTriStripSet(pool);
  // The pool holds vertices 0 to 7. The strip named out is refused because of its last index, 8,
  // although 6 and 7 exist.
  const int a[4] = {0, 1, 2, 3}, b[4] = {4, 5, 6, 7}, out[3] = {6, 7, 8};
  EXPECT_EQ(strips->addPrimitive(a, 4), 1);
  EXPECT_EQ(strips->addPrimitive(b, 4), 1);
  EXPECT_EQ(strips->addPrimitive(out, 3), 0);  // past the pool
  EXPECT_EQ(strips->addPrimitive(quad, 12, up, 12, nullptr, 0), 0);  // a pool's strips go by index
  JtkTessAssociation* assoc = JtkEntityFactory::createTessAssociation();
  JtkTessGroup* group = JtkEntityFactory::createTessGroup();
  group->setShape(strips);
  // The indexes count the strips of the set in the order they were added: 0 is strip a and 1 is
  // strip b.
  group->addPrimitiveIndex(0);
  group->addPrimitiveIndex(1);
  assoc->addGroup(group);
  // A group's shape is a reference that a later set replaces.
  JtkTessGroup* moved = JtkEntityFactory::createTessGroup();
  EXPECT_EQ(moved->setShape(points), 1);
  EXPECT_EQ(moved->setShape(strips), 1);
  assoc->addGroup(moved);
  // Not yet a shape of the part: refused.
  EXPECT_EQ(assoc->applyToPart(part), 0);
  // The same applyToPart call passes once the part holds the shape, so shapes have to be added
  // before associations are applied.
  ASSERT_EQ(part->addShape(strips, 0), 1);
  EXPECT_EQ(assoc->applyToPart(part), 1);
  EXPECT_EQ(part->numShapes(0), 2);
  // The second argument of addShape chooses the list a shape goes into. Both shapes went to 0, so
  // list 1 is empty.
  EXPECT_EQ(part->numShapes(1), 0);
  EXPECT_EQ(part->getShape(0, 1), strips);

  // A texture description needs a readable file.
  testsupport::scratch_dir dir;
  // The content is no real picture; the description is made all the same, as the file exists and
  // can be read.
  testsupport::write_file(dir.file("wood.png"), "png");
  EXPECT_EQ(JtkEntityFactory::createTexImageDescription(dir.file("none.png").c_str()), nullptr);
  JtkTexImageDescription* d = JtkEntityFactory::createTexImageDescription(dir.file("wood.png").c_str());
  ASSERT_NE(d, nullptr);
  JtkTexImage* image = JtkEntityFactory::createTexImage(2);
  EXPECT_EQ(image->setImageDescription(d), 1);
  EXPECT_EQ(strips->addTexImage(image), 1);
  // The description already belongs to the first image, and a second holder is refused.
  EXPECT_EQ(JtkEntityFactory::createTexImage(2)->setImageDescription(d), 0);

  // Cylinders: start 3, parameters 5, colour 3 or none.
  JtkCylinderSet* cyl = JtkEntityFactory::createCylinderSet(1, 0);
  const float start[3] = {0, 0, 0}, params[5] = {0, 0, 50, 10, 4};
  EXPECT_EQ(cyl->addPrimitive(start, 3, params, 5, nullptr, 0), 1);
  EXPECT_EQ(cyl->addPrimitive(start, 3, params, 4, nullptr, 0), 0);
  EXPECT_EQ(cyl->isOfType(JtkSHAPE), 1);
  const std::string dump = jtk_dump();
  EXPECT_NE(dump.find(".addPrimitive([0 0 0], 3, [0 0 50 10 4], 5, null, 0)\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("    .applyToPart(#1)\n"), std::string::npos) << dump;
  // The part is #1, the points #2, the pool #3 and the strips #4. The dump keeps both setShape
  // calls of the second group, although the later one replaced the shape.
  EXPECT_NE(dump.find("      .setShape(#2)\n      .setShape(#4)\n"), std::string::npos) << dump;
}

TEST_F(jt_fixture, references_decide_what_is_freed) {
  JtkPart* part = JtkEntityFactory::createPart("p", 0);
  JtkLineStripSet* held = JtkEntityFactory::createLineStripSet(0, 3, 0);
  ASSERT_EQ(part->addShape(held, 0), 1);
  EXPECT_EQ(held->unref(), 1);  // the maker's reference: the part still holds it
  // The refusal protects the holder: a caller cannot give up a reference that belongs to the part.
  EXPECT_EQ(held->unref(), 0);  // only the part's is left
  EXPECT_EQ(held->setLineStyle(2, 1.5f), 1);  // still there (ASan would see a freed one)
  EXPECT_EQ(part->numShapes(0), 1);
  // Taken after the part and its shape exist, so later comparisons measure just what is created
  // from here on.
  const int before = jtk_live_entities();
  JtkPolygonSet* lone = JtkEntityFactory::createPolygonSet(2, 0, 0);
  EXPECT_EQ(jtk_live_entities(), before + 1);
  // The polygon set is the third entity and has no holder. The part has no parent either, but the
  // report does not list it.
  EXPECT_NE(jtk_session_report().find("loose entities 1\n  PolygonSet #3\n"), std::string::npos);
  EXPECT_EQ(lone->unref(), 1);
  EXPECT_EQ(jtk_live_entities(), before);
  // A shared material stays while any holder keeps it.
  JtkMaterial* material = JtkEntityFactory::createMaterial();
  JtkWire* w1 = JtkEntityFactory::createWire(8);
  JtkWire* w2 = JtkEntityFactory::createWire(9);
  w1->setMaterial(material);
  w2->setMaterial(material);
  // Gives up the maker's reference, so from here the two wires alone keep the material alive.
  EXPECT_EQ(material->unref(), 1);
  EXPECT_EQ(w1->unref(), 1);  // frees the wire, which lets go of the material
  EXPECT_EQ(material->setShininess(0.5f), 1);
  EXPECT_EQ(w2->unref(), 1);  // the last holder: the material goes with it
  EXPECT_EQ(jtk_live_entities(), before);
  // Texts handed out and not deleted are reported; freeing anything else is refused.
  char* kept = JtkString("bolt").getString();
  char* freed = JtkString("nut").getString();
  EXPECT_EQ(JtkEntityFactory::deleteMemory(freed), 1);
  // An array on the stack was never handed out by the toolkit. Passing it to deleteMemory is
  // refused and counted as the one bad free in the report.
  char local[4] = "abc";
  EXPECT_EQ(JtkEntityFactory::deleteMemory(local), 0);
  EXPECT_EQ(jtk_session_report(),
            "texts not deleted 1\n  text \"bolt\"\nbad frees 1\nloose entities 0\n");
  EXPECT_EQ(JtkEntityFactory::deleteMemory(kept), 1);
}

TEST_F(jt_fixture, file_version_xt_units_and_bodies_read_back) {
  EXPECT_EQ(JtkEntityFactory::fileVersion(), 19);
  jtk_set_file_version(18);
  EXPECT_EQ(JtkEntityFactory::fileVersion(), 18);
  JtkPart* part = JtkEntityFactory::createPart("xt", 0);
  EXPECT_EQ(part->setXTBody(1204), 0);  // no units yet
  int status = 0;
  EXPECT_EQ(JtkXTEntityFactory::setUnits(5, status), 1);
  EXPECT_EQ(status, 1);
  // Zero and negative tags are refused even with units set and no body check installed.
  EXPECT_EQ(part->setXTBody(0), 0);
  EXPECT_EQ(part->addXTBody(-3), 0);
  // The kernel's answer decides: an even tag is no body here.
  jtk_set_xt_body_check([](int tag) { return tag % 2 ? 1 : 0; });
  EXPECT_EQ(part->addXTBody(1378), 0);
  EXPECT_EQ(part->setXTBody(1377), 1);
  EXPECT_EQ(part->numXTBodies(), 1);
  // Without a check any positive tag used here is taken, including the even 1204.
  jtk_set_xt_body_check(nullptr);
  EXPECT_EQ(part->setXTBody(1204), 1);
  EXPECT_EQ(part->addXTBody(1377), 1);
  // The list goes from [1377] to [1204], then [1204, 1377] after the add, and now [1205, 1377].
  // setXTBody changes the first entry and leaves those behind it.
  EXPECT_EQ(part->setXTBody(1205), 1);  // replaces the first
  EXPECT_EQ(part->numXTBodies(), 2);
  int tag = 0;
  EXPECT_EQ(part->getXTBody(0, tag), 1);
  EXPECT_EQ(tag, 1205);
  EXPECT_EQ(part->getXTBody(2, tag), 0);
  const std::string dump = jtk_dump();
  // rfind with position 0 finds a match at the very start or none, so this is a prefix test. The
  // refused calls with 1204, 0, -3 and 1378 must not appear between the records.
  EXPECT_EQ(dump.rfind("jtk dump\nfile version 18\nxt units 5\nPart #1 (\"xt\", 0) index 1\n"
                       "  .setXTBody(1377)\n  .setXTBody(1204)\n  .addXTBody(1377)\n  .setXTBody(1205)\n", 0),
            0u)
      << dump;
  EXPECT_NE(jtk_call_log_text().find(" JtkXTEntityFactory::setUnits(5) -> 1\n"), std::string::npos);
  jtk_reset();
  EXPECT_EQ(JtkEntityFactory::fileVersion(), 19);
  EXPECT_EQ(jtk_dump(), "jtk dump\nfile version 19\nxt units none\n");
}

// The export writes the product under the root, with the nodes its instances place, and no
// other node of the session; its temporary goes.
TEST_F(jt_fixture, export_writes_the_product_under_the_root) {
  testsupport::scratch_dir tmp;
  JtkAssembly* root = JtkEntityFactory::createAssembly("product");
  JtkPart* placed = JtkEntityFactory::createPart("bolt", 0);
  JtkInstance* instance = JtkEntityFactory::createInstance("bolt_1", placed);
  ASSERT_EQ(root->addChild(instance), 1);
  // A second tree in the same session, there to show that the export follows the given root and
  // not the whole session.
  JtkAssembly* other = JtkEntityFactory::createAssembly("other product");
  JtkPart* stray = JtkEntityFactory::createPart("stray", 0);
  ASSERT_EQ(other->addChild(stray), 1);
  // The path is given without an ending; the exporter writes to out.jtdump.
  ASSERT_EQ(JtkCADExporter::exportProduct(root, JtkString(tmp.file("out").c_str())), 1);
  const std::string written = testsupport::read_file(tmp.file("out.jtdump"));
  EXPECT_EQ(written, jtk_dump_product(root));
  EXPECT_NE(written.find("Assembly #1 (\"product\")"), std::string::npos) << written;
  // The part is no child of the root. It is found through the instance that places it.
  EXPECT_NE(written.find("Part #2 (\"bolt\", 0)"), std::string::npos) << written;
  EXPECT_EQ(written.find("other product"), std::string::npos) << written;
  EXPECT_EQ(written.find("stray"), std::string::npos) << written;
  // The stray part is still in the session dump, so its absence from the file comes from the
  // choice of product.
  EXPECT_NE(jtk_dump().find("stray"), std::string::npos);
  // An exact list of the folder, so a temporary left behind would fail here.
  EXPECT_EQ(testsupport::folder_names(tmp.path), std::vector<std::string>{"out.jtdump"});
}

}  // namespace
