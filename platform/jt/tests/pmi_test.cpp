// PMI of a part: entities by type and position, their texts, leaders and properties,
// references with paths, associations, model views, design groups, glyph sets, user
// attributes and the default view, their refusals and faults, and the dump.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "testsupport/test_support.h"

namespace {

// The toolkit session is shared by the whole process, so it is emptied on both sides of a test.
// The reset also restarts the ordinals at 1, which the expected texts with "#1" and "#2" depend
// on.
struct jt_pmi_fixture : ::testing::Test {
  void SetUp() override { jtk_reset(); }
  void TearDown() override { jtk_reset(); }
};

// The caller owns the returned reference and has to unref it, also after something else has taken
// a hold. The setter results are not checked here, so a type outside the codes would leave the
// reference with type 0.
JtkPMIReference* pmi_ref(int id, int type) {
  JtkPMIReference* r = JtkEntityFactory::createPMIReference();
  r->setEntityId(id);
  r->setEntityType(type);
  return r;
}

// A root assembly "root" (node id 1000) with the instance "bracket_1" (node id 41) of the
// part "bracket" (node id 7), whose PMI is: a note (PMI id 5) with one text of one item and
// a polyline pair, a dimension (6) with a value text and two leaders, a model view "Top" (8)
// showing both, a design group (9) holding face 733 through the instance; associations note
// -> face 733 (geometry, also the dimension's leader 0) and design group -> model view; a
// user attribute and the default view. Every reference is given up by its maker.
struct annotated {
  // These pointers are for reading and calling only. They go stale at the next jtk_reset, which
  // frees every entity.
  JtkAssembly* root = nullptr;
  JtkPart* part = nullptr;
  JtkInstance* instance = nullptr;
  JtkPMINote* note = nullptr;
  JtkPMIText* note_text = nullptr;
  JtkPMIDimension* dimension = nullptr;
  JtkPMIText* value_text = nullptr;
  JtkPMIModelView* view = nullptr;
  JtkPMIDesignGroup* group = nullptr;
};

// The order of calls in this function is part of what the tests expect: ordinals follow creation,
// and the dump lists an entity's recorded calls in order. Moving or adding a call changes the
// golden dump.
annotated build_annotated_part() {
  annotated b;
  // Made first, so the root is #1 and the part is #2, the number that the refused createPMI calls
  // are later matched against in the log.
  b.root = JtkEntityFactory::createAssembly("root");
  b.root->setId(1000);
  b.part = JtkEntityFactory::createPart("bracket", 0);
  b.part->setId(7);
  b.part->setUnits(2);
  b.instance = JtkEntityFactory::createInstance("bracket_1", b.part);
  b.instance->setId(41);
  b.root->addChild(b.instance);

  // createPMI returns the base class; the cast is valid because the type id decides the class
  // made, which each_type_id_makes_its_class checks.
  b.note = static_cast<JtkPMINote*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, b.part));
  b.note->setId(5);
  b.note->setName("Note_5");
  b.note->addAttrProperty("PMITextForegroundColor", "0x000000FF", 0);
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  b.note->setVisualFrame(o, x, y);
  b.note->setVisualTextHeight(1.75);
  // Three starts describe two polylines: points 0 and 1, then points 2 and 3. The last start, 4,
  // closes the second line and equals the number of points, twelve values at three a point.
  const int starts[3] = {0, 2, 4};
  // One pair, whose first value 3 reaches the count of starts. A first value of 2 would be
  // refused, as visual_data_sizes_are_checked shows.
  const int ranges[2] = {3, 0};
  const double points[12] = {0, 0, 0, 10, 0, 0, 10, 0, 0, 10, 5, 0};
  b.note->setVisualPolylines(3, 3, 2, starts, ranges, points, nullptr, nullptr, 3, nullptr,
                             nullptr);
  b.note->setIdentifier("note identifier", 0);
  // note_text is still null, so the call makes the text and hands it back for the lines below.
  b.note->addText(b.note_text);
  b.note_text->setName("note text", 0);
  JtkPMITextItem* item = nullptr;
  b.note_text->addItem(item, "", 0);
  item->setString("HOLE \"A\"", 0);
  item->setFormat(6, 1);
  JtkPMIAnnotationOutline* outline = nullptr;
  item->addOutline(outline);
  // The same text is given a second time on purpose. The call is recorded again but the text is
  // held once, and the test of note texts counts on both.
  b.note->addText(b.note_text);

  b.dimension =
      static_cast<JtkPMIDimension*>(JtkEntityFactory::createPMI(JtkPMI_DIMENSION, b.part));
  b.dimension->setId(6);
  b.dimension->setType(1, 0);
  b.dimension->setValue(12.5, 0);
  b.value_text = JtkEntityFactory::createPMIText();
  // The slot has to exist before a text can go into it: this makes slot 0, and the next call fills
  // it with the text made above.
  b.dimension->addDimensionText();
  b.dimension->addDimensionTextText(0, b.value_text);
  b.value_text->setName("Value", 0);
  b.value_text->setTextHeight(3.5, 1);
  for (int k = 0; k < 2; ++k) {
    // Leaders are addressed by position, so leader k must be added before its terminator and stub
    // are set. The two terminators end up at x 0 and x 10.
    b.dimension->addLeader();
    b.dimension->setLeaderTerminator(k, 10.0 * k, 2.5, 0, 1);
    b.dimension->setLeaderStubLength(k, 5, 1);
  }

  b.view = static_cast<JtkPMIModelView*>(JtkEntityFactory::createPMI(JtkPMI_MODEL_VIEW, b.part));
  b.view->setName("Top");
  b.view->setId(8);
  b.view->setEyeDirection(0, 0, -1, 90);
  b.view->setEyePosition(0, 0, 100);
  b.view->setTargetPoint(0, 0, 0.5);
  // The casts give both list items one type; a braced list in a range-for cannot be deduced from a
  // note pointer and a dimension pointer.
  for (JtkPMIEntity* member : {static_cast<JtkPMIEntity*>(b.note),
                               static_cast<JtkPMIEntity*>(b.dimension)}) {
    // A member is named by id and type and not by pointer, so setId must have run on the note and
    // the dimension before this loop.
    JtkPMIReference* r = pmi_ref(member->getId(), member->getCadType());
    b.view->addMember(r, -1);
    // The view took its own hold in addMember, so giving up the maker's share leaves the reference
    // alive.
    r->unref();
  }

  b.group =
      static_cast<JtkPMIDesignGroup*>(JtkEntityFactory::createPMI(JtkPMI_DESIGN_GROUP, b.part));
  b.group->setName("Top");
  b.group->setId(9);
  // A plain reference and not a PMI one, which addEntity accepts. Its path comes from one link to
  // the instance, so it reads "bracket_1".
  JtkReference* face = JtkEntityFactory::createReference();
  face->setEntityId(733);
  face->setEntityType(49);
  JtkReferenceLink* link = nullptr;
  face->addLink(link);
  link->setNode(b.instance);
  b.group->addEntity(face, 14);
  face->unref();

  // One list serves two references, target and default_view, which covers the sharing that setPath
  // allows.
  JtkEntityList* path = JtkEntityFactory::createEntityList(1);
  path->append(b.instance);
  JtkPMIReference* source = pmi_ref(5, b.note->getCadType());
  JtkPMIReference* target = pmi_ref(733, 49);
  target->setPath(path);
  b.part->addPMIAssociation(10, source, target);
  // The target now has two holders, the association in the part and leader 0 of the dimension.
  b.dimension->setLeaderReference(0, target, 1);
  // The ids 9 and 8 are those given to the group and the view above. Nothing looks them up, so
  // they have to be kept in step by hand.
  JtkPMIReference* group_ref = pmi_ref(9, 31);
  JtkPMIReference* view_ref = pmi_ref(8, 98);
  b.part->addPMIAssociation(10, group_ref, view_ref);
  b.part->addUserAttribute("MATERIAL", "steel");
  // Names the same view as view_ref but is a separate reference, because this one carries a path
  // and view_ref has none.
  JtkPMIReference* default_view = pmi_ref(8, 98);
  default_view->setPath(path);
  b.part->setDefaultModelView(default_view);
  // The makers' shares are dropped only now, when the holders have taken theirs. An entity given
  // up before anything holds it is freed. The common base class lets one loop cover the list and
  // the references.
  for (JtkRefCounted* r : std::vector<JtkRefCounted*>{path, source, target, group_ref, view_ref,
                                                      default_view})
    r->unref();
  return b;
}

TEST_F(jt_pmi_fixture, annotated_part_dumps_to_its_golden_and_reruns_give_equal_bytes) {
  build_annotated_part();
  const std::string first = jtk_dump();
  // Compared byte for byte, so any change to the build order, the recorded calls or the dump
  // layout needs the stored file to change with it.
  EXPECT_EQ(first, testsupport::read_file(CAD_TESTDATA_DIR "/jt/annotated_part.dump"));
  EXPECT_EQ(jtk_session_report(), "texts not deleted 0\nbad frees 0\nloose entities 0\n");
  // The second build starts from a fresh session. Equal bytes show that the ordinals restart and
  // that no address or other run-dependent value gets into the dump.
  jtk_reset();
  build_annotated_part();
  EXPECT_EQ(jtk_dump(), first);
}

TEST_F(jt_pmi_fixture, the_pmi_list_answers_by_type_and_position_in_creation_order) {
  annotated b = build_annotated_part();
  // Created after the other four, so it must come last in the full list and second among the
  // notes, with three other entities between the two.
  JtkPMIEntity* later_note = JtkEntityFactory::createPMI(JtkPMI_NOTE, b.part);
  ASSERT_NE(later_note, nullptr);
  EXPECT_EQ(b.part->numPMIEntities(JtkPMI_ENTITY), 5);
  EXPECT_EQ(b.part->numPMIEntities(JtkPMI_NOTE), 2);
  EXPECT_EQ(b.part->numPMIEntities(JtkPMI_DIMENSION), 1);
  EXPECT_EQ(b.part->numPMIEntities(JtkPMI_SECTION), 0);
  const std::vector<JtkPMIEntity*> all = {b.note, b.dimension, b.view, b.group, later_note};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(b.part->getPMIEntity(JtkPMI_ENTITY, k), all[k]) << k;
  // Five entities take positions 0 to 4, so 5 is the first position past the end; the same edge is
  // tested for notes with index 2.
  EXPECT_EQ(b.part->getPMIEntity(JtkPMI_ENTITY, 5), nullptr);
  EXPECT_EQ(b.part->getPMIEntity(JtkPMI_NOTE, 0), b.note);
  EXPECT_EQ(b.part->getPMIEntity(JtkPMI_NOTE, 1), later_note);
  EXPECT_EQ(b.part->getPMIEntity(JtkPMI_NOTE, 2), nullptr);
  EXPECT_EQ(b.part->getPMIEntity(JtkPMI_MODEL_VIEW, 0), b.view);
  EXPECT_EQ(b.part->getPMIEntity(JtkPMI_ENTITY, -1), nullptr);
  // The assembly holds PMI of its own, apart from its part's.
  EXPECT_EQ(b.root->numPMIEntities(JtkPMI_ENTITY), 0);
  // The new view set must raise the root's count from 0 to 1 and leave the part's at 5.
  EXPECT_NE(JtkEntityFactory::createPMI(JtkPMI_VIEW_SET, b.root), nullptr);
  EXPECT_EQ(b.root->numPMIEntities(JtkPMI_ENTITY), 1);
  EXPECT_EQ(b.part->numPMIEntities(JtkPMI_ENTITY), 5);

  EXPECT_EQ(b.note->getId(), 5);
  EXPECT_EQ(b.note->getCadType(), JtkPMI_NOTE);
  EXPECT_EQ(b.dimension->typeID(), JtkPMI_DIMENSION);
  EXPECT_EQ(b.dimension->isOfType(JtkPMI_ENTITY), 1);
  EXPECT_EQ(b.dimension->isOfType(JtkPMI_NOTE), 0);
  EXPECT_EQ(b.note->validate(), 1);
  EXPECT_EQ(b.dimension->validate(), 1);
  EXPECT_EQ(b.part->numPMIAssociations(), 2);
  // A note without its text and a dimension without its dimension text are not whole.
  auto* bare_note = static_cast<JtkPMINote*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, b.part));
  auto* bare_dimension = static_cast<JtkPMIDimension*>(JtkEntityFactory::createPMI(JtkPMI_DIMENSION, b.part));
  EXPECT_EQ(bare_note->validate(), 0);
  EXPECT_EQ(bare_dimension->validate(), 0);
  // The dimension text slot alone is enough to make the dimension valid; no text is put into it
  // here.
  EXPECT_EQ(bare_dimension->addDimensionText(), 1);
  EXPECT_EQ(bare_dimension->validate(), 1);
}

TEST_F(jt_pmi_fixture, each_type_id_makes_its_class) {
  JtkPart* part = JtkEntityFactory::createPart("kinds", 0);
  // A setter of the class itself is called through the entity, so a wrong class shows in the
  // call log's class name (and as an error under the sanitizers).
  struct row {
    int type;
    const char* cls;
    const char* method;
    // Has to return 1 for the row to pass. The two rows that call a count query add 1, since a new
    // group or view set holds nothing and answers 0.
    int (*call)(JtkPMIEntity*);
  } rows[] = {
      {119, "PMIDimension", "JtkPMIDimension::setValue",
       [](JtkPMIEntity* e) { return static_cast<JtkPMIDimension*>(e)->setValue(1, 0); }},
      {137, "PMIDimension", "JtkPMIDimension::setValue",
       [](JtkPMIEntity* e) { return static_cast<JtkPMIDimension*>(e)->setValue(1, 0); }},
      {121, "PMISurfaceFinish", "JtkPMISurfaceFinish::setLay",
       [](JtkPMIEntity* e) { return static_cast<JtkPMISurfaceFinish*>(e)->setLay(1, 0); }},
      {122, "PMIFeatureControlFrame", "JtkPMIFeatureControlFrame::setCharacteristic",
       [](JtkPMIEntity* e) {
         return static_cast<JtkPMIFeatureControlFrame*>(e)->setCharacteristic(3, 0);
       }},
      {123, "PMIDatumFeatureSymbol", "JtkPMIDatumFeatureSymbol::setLabel",
       [](JtkPMIEntity* e) { return static_cast<JtkPMIDatumFeatureSymbol*>(e)->setLabel("B", 0); }},
      {124, "PMIDatumTarget", "JtkPMIDatumTarget::setIndex",
       [](JtkPMIEntity* e) { return static_cast<JtkPMIDatumTarget*>(e)->setIndex(12, 0); }},
      {125, "PMISpotWeld", "JtkPMISpotWeld::setDiameter",
       [](JtkPMIEntity* e) { return static_cast<JtkPMISpotWeld*>(e)->setDiameter(6, 0); }},
      {126, "PMILineWeld", "JtkPMILineWeld::addProcessText",
       [](JtkPMIEntity* e) {
         JtkPMIText* t = nullptr;
         return static_cast<JtkPMILineWeld*>(e)->addProcessText(t);
       }},
      {131, "PMINote", "JtkPMINote::setRevision",
       [](JtkPMIEntity* e) { return static_cast<JtkPMINote*>(e)->setRevision("A", 0); }},
      {143, "PMIModelView", "JtkPMIModelView::setBActive",
       [](JtkPMIEntity* e) { return static_cast<JtkPMIModelView*>(e)->setBActive(0); }},
      {146, "PMIDesignGroup", "JtkPMIDesignGroup::numEntities",
       [](JtkPMIEntity* e) { return 1 + static_cast<JtkPMIDesignGroup*>(e)->numEntities(); }},
      {147, "PMIViewSet", "JtkPMIViewSet::numModelViews",
       [](JtkPMIEntity* e) { return 1 + static_cast<JtkPMIViewSet*>(e)->numModelViews(); }},
      {149, "PMIReferencePoint", "JtkPMIReferencePoint::setPoint",
       [](JtkPMIEntity* e) { return static_cast<JtkPMIReferencePoint*>(e)->setPoint(1, 2, 3); }},
      {151, "PMIReferencePlane", "JtkPMIReferencePlane::setPlane",
       [](JtkPMIEntity* e) {
         // Four corners of three values each, the full twelve that setPlane takes.
         const double corners[12] = {1, 1, 0, 1, -1, 0, -1, -1, 0, -1, 1, 0};
         return static_cast<JtkPMIReferencePlane*>(e)->setPlane(corners);
       }},
      {152, "PMIReferenceGeometry", "JtkPMIReferenceGeometry::setCoordinateFrame",
       [](JtkPMIEntity* e) {
         const double o[3] = {0.1, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
         return static_cast<JtkPMIReferenceGeometry*>(e)->setCoordinateFrame(o, x, y);
       }},
      {153, "PMIAnnotation", "JtkPMIAnnotation::setBlanked",
       [](JtkPMIEntity* e) { return static_cast<JtkPMIAnnotation*>(e)->setBlanked(0, 1); }},
      {154, "PMISection", "JtkPMISection::setNormal",
       [](JtkPMIEntity* e) { return static_cast<JtkPMISection*>(e)->setNormal(0, 0, 1, 1); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.type);
    JtkPMIEntity* e = JtkEntityFactory::createPMI(r.type, part);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->typeID(), r.type);
    EXPECT_EQ(e->getCadType(), r.type);
    EXPECT_EQ(e->isOfType(JtkPMI_ENTITY), 1);
    // The type queries above are logged too. Clearing here makes the call under test the first
    // record, which the next checks read with front().
    jtk_clear_calls();
    EXPECT_EQ(r.call(e), 1);
    ASSERT_FALSE(jtk_calls().empty());
    EXPECT_EQ(jtk_calls().front().method, r.method);
    // Builds the header expected in the dump. For the first row the entity is #2 after the part,
    // so the text is "PMIDimension #2 (119, #1)"; substr(1) drops the '#' that self already has.
    EXPECT_NE(jtk_dump().find(std::string(r.cls) + " #" + jtk_calls().front().self.substr(1) +
                              " (" + std::to_string(r.type) + ", #1)"),
              std::string::npos);
  }
  // One entity for each of the 17 rows, all on the same part.
  EXPECT_EQ(part->numPMIEntities(JtkPMI_ENTITY), 17);
  // Types 119 and 137 share the class PMIDimension but are counted apart, because the list
  // compares type ids and not classes.
  EXPECT_EQ(part->numPMIEntities(JtkPMI_DIMENSION), 1);
  EXPECT_EQ(part->numPMIEntities(JtkPMI_ORDINATE_DIMENSION), 1);
  // The helper classes are no PMI entities; a PMI reference is a reference.
  EXPECT_EQ(JtkEntityFactory::createPMIText()->isOfType(JtkPMI_ENTITY), 0);
  EXPECT_EQ(JtkEntityFactory::createPMIReference()->isOfType(JtkREFERENCE), 1);
}

TEST_F(jt_pmi_fixture, queries_answer_from_what_was_set) {
  annotated b = build_annotated_part();
  EXPECT_EQ(b.dimension->numLeaders(), 2);
  EXPECT_EQ(b.note->numLeaders(), 0);
  EXPECT_EQ(b.value_text->getTextHeight(), 3.5);
  EXPECT_EQ(b.group->numEntities(), 1);
  EXPECT_EQ(b.view->numMembers(), 2);
  // The target variables start at 1 where 0, 0 and 0.5 are expected, so a getter that writes
  // nothing cannot pass by luck.
  double ex = 0, ey = 0, ez = 0, angle = 0, tx = 1, ty = 1, tz = 1;
  EXPECT_EQ(b.view->getEyePosition(ex, ey, ez), 1);
  EXPECT_EQ(b.view->getTargetPoint(tx, ty, tz), 1);
  EXPECT_EQ(std::vector<double>({ex, ey, ez, tx, ty, tz}),
            std::vector<double>({0, 0, 100, 0, 0, 0.5}));
  // Reuses the eye variables, which hold 0, 0, 100 from the position; the direction has to
  // overwrite them to give -1 for z.
  EXPECT_EQ(b.view->getEyeDirection(ex, ey, ez, angle), 1);
  EXPECT_EQ(std::vector<double>({ex, ey, ez, angle}), std::vector<double>({0, 0, -1, 90}));

  // Properties in the order added; keys and values come back as handed-out texts.
  b.note->addAttrProperty("ORIENTATION", "VERTICAL", 1);
  ASSERT_EQ(b.note->numProperties(), 2);
  JtkString key, value;
  EXPECT_EQ(b.note->getAttrProperty(1, key, value), 1);
  // getString hands out a text that must go back through deleteMemory, or the session report
  // counts it as not deleted. bytes(), used for the value, needs no such return.
  char* k = key.getString();
  EXPECT_STREQ(k, "ORIENTATION");
  EXPECT_EQ(JtkEntityFactory::deleteMemory(k), 1);
  EXPECT_EQ(value.bytes(), "VERTICAL");
  EXPECT_EQ(b.note->getAttrProperty(2, key, value), 0);

  // A weld's process text and the string of its first item.
  auto* weld = static_cast<JtkPMISpotWeld*>(JtkEntityFactory::createPMI(JtkPMI_SPOT_WELD, b.part));
  // A weld starts without a process text, so the query gives null until addProcessText has made
  // one.
  EXPECT_EQ(weld->getProcessText(), nullptr);
  JtkPMIText* process = nullptr;
  ASSERT_EQ(weld->addProcessText(process), 1);
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(weld->getProcessText(), process);
  JtkPMITextItem* item = nullptr;
  ASSERT_EQ(process->addItem(item, "", 0), 1);
  item->setString("RSW-1", 0);
  // Set through one pointer and read through getProcessText, which shows that the query returns
  // the held text itself and not a copy.
  process->setTextHeight(7, 1);
  EXPECT_EQ(weld->getProcessText()->getTextHeight(), 7);
  ASSERT_EQ(process->numItems(), 1);
  JtkString s;
  EXPECT_EQ(process->getItem(0)->getString(s), 1);
  EXPECT_EQ(s.bytes(), "RSW-1");
  EXPECT_EQ(process->getItem(1), nullptr);
}

TEST_F(jt_pmi_fixture, texts_handed_in_are_kept_and_a_note_holds_its_text_once) {
  annotated b = build_annotated_part();
  // In and out: a text made by the caller is the one the slot holds; null makes one.
  JtkPMIText* dual = JtkEntityFactory::createPMIText();
  // addDualDimensionTextText takes the pointer by reference and may replace it, so the original is
  // kept aside for the comparison.
  JtkPMIText* const made = dual;
  ASSERT_EQ(b.dimension->addDualDimensionText(), 1);
  ASSERT_EQ(b.dimension->addDualDimensionTextText(0, dual), 1);
  EXPECT_EQ(dual, made);
  dual->unref();  // the dimension holds it
  JtkPMIText* fresh = nullptr;
  ASSERT_EQ(b.dimension->addDimensionText(), 1);
  // Slot 0 was filled by the build, so the slot just added is number 1.
  ASSERT_EQ(b.dimension->addDimensionTextText(1, fresh), 1);
  EXPECT_NE(fresh, nullptr);
  EXPECT_EQ(b.dimension->numDimensionTexts(), 2);
  EXPECT_EQ(b.dimension->numDualDimensionTexts(), 1);
  JtkPMIText* nothing = nullptr;
  EXPECT_EQ(b.dimension->addDimensionTextText(2, nothing), 0);  // no such slot
  // A refused call must not hand out a text, so the pointer stays null.
  EXPECT_EQ(nothing, nullptr);

  auto* fcf = static_cast<JtkPMIFeatureControlFrame*>(
      JtkEntityFactory::createPMI(JtkPMI_FEATURE_CONTROL_FRAME, b.part));
  JtkPMIText* extra = JtkEntityFactory::createPMIText();
  JtkPMIText* const extra_made = extra;
  ASSERT_EQ(fcf->addFCFText(), 1);
  ASSERT_EQ(fcf->addFCFTextText(0, extra), 1);
  EXPECT_EQ(extra, extra_made);
  EXPECT_EQ(fcf->setFCFTextPosition(0, 2, 0), 1);
  // Only slot 0 exists at this point, so position 1 is refused.
  EXPECT_EQ(fcf->setFCFTextPosition(1, 2, 0), 0);
  // A text that belongs to another entity is refused.
  JtkPMIText* taken = b.value_text;
  // Slot 1 is added first so that the refusal on the next line can only come from the text, which
  // the dimension already holds, and not from a missing slot.
  ASSERT_EQ(fcf->addFCFText(), 1);
  EXPECT_EQ(fcf->addFCFTextText(1, taken), 0);
  extra->unref();

  // The note's second addText of its own text: recorded, held once.
  EXPECT_EQ(b.note->numTexts(), 1);
  JtkPMIText* same = b.note_text;
  EXPECT_EQ(b.note->addText(same), 1);
  // The note hands back the text it was given and makes no new one in its place.
  EXPECT_EQ(same, b.note_text);
  EXPECT_EQ(b.note->numTexts(), 1);
  const std::string dump = jtk_dump();
  // Counts the recorded addText calls in the dump: two from the build and one from above make 3,
  // although the note holds one text. Moving at forward by one keeps find from returning the same
  // match again.
  size_t at = 0, recorded = 0;
  while ((at = dump.find("  .addText(", at)) != std::string::npos) ++recorded, ++at;
  EXPECT_EQ(recorded, 3u) << dump;
  EXPECT_EQ(jtk_session_report(), "texts not deleted 0\nbad frees 0\nloose entities 0\n");
}

TEST_F(jt_pmi_fixture, references_give_their_paths_and_the_default_view_reads_back) {
  annotated b = build_annotated_part();
  struct row {
    const char* name;
    // Flags for the ways a path can be given. links stands for two links, one to the instance and
    // one to the part; with text set, path is both the input and the expected result.
    int links, list, text;
    const char* path;
  } rows[] = {
      {"two_links", 1, 0, 0, "bracket_1/bracket"},
      {"list", 0, 1, 0, "bracket_1"},
      {"list_then_links", 1, 1, 0, "bracket_1/bracket_1/bracket"},
      {"text_wins", 1, 1, 1, "$$NGID<chain>=\"JT_PROP_NAME\"\\0"},
      {"none", 0, 0, 0, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    JtkReference* ref = JtkEntityFactory::createReference();
    if (r.links) {
      // Both pointers start null, so each addLink makes a link of its own. The order of the calls
      // decides the order of the names in the path.
      JtkReferenceLink* a = nullptr;
      JtkReferenceLink* c = nullptr;
      ASSERT_EQ(ref->addLink(a), 1);
      ASSERT_EQ(a->setNode(b.instance), 1);
      ASSERT_EQ(ref->addLink(c), 1);
      ASSERT_EQ(c->setNode(b.part), 1);
      EXPECT_EQ(ref->numLinks(), 2);
      EXPECT_EQ(a->getNode(), b.instance);
    }
    if (r.list) {
      JtkEntityList* list = JtkEntityFactory::createEntityList(1);
      list->append(b.instance);
      ASSERT_EQ(ref->setPath(list), 1);
      // The reference holds the list now, so its maker can let go before the path is read.
      list->unref();
    }
    if (r.text) {
      // The text has to be set after the list: setting a list switches the text off again, and the
      // text_wins row would then give the list and link names.
      ASSERT_EQ(ref->setPath(JtkString(r.path)), 1);
    }
    JtkString path;
    // Having no path is not an error: the "none" row expects 1 and an empty text.
    EXPECT_EQ(ref->getPath(path), 1);
    EXPECT_EQ(path.bytes(), r.path);
    ref->unref();
  }
  JtkReferenceLink* link = nullptr;
  JtkReference* ref = JtkEntityFactory::createReference();
  ref->addLink(link);
  EXPECT_EQ(link->setNode(nullptr), 0);
  // The list takes the note without complaint, so the refusal tested here comes from the node
  // check in setPath.
  JtkEntityList* not_nodes = JtkEntityFactory::createEntityList(1);
  not_nodes->append(b.note);
  EXPECT_EQ(ref->setPath(not_nodes), 0);

  // An empty reference to be filled in. The default view's path was given as a list, and it must
  // come back as the text "bracket_1".
  JtkPMIReference* back = JtkEntityFactory::createPMIReference();
  EXPECT_EQ(b.part->getDefaultModelView(back), 1);
  EXPECT_EQ(back->getEntityId(), 8);
  EXPECT_EQ(back->getEntityType(), 98);
  JtkString path;
  back->getPath(path);
  EXPECT_EQ(path.bytes(), "bracket_1");
  EXPECT_EQ(b.root->getDefaultModelView(back), 0);  // none set on the assembly
}

TEST_F(jt_pmi_fixture, calls_outside_the_codes_are_refused_and_change_nothing) {
  annotated b = build_annotated_part();
  // The state that the refused calls below must leave untouched; it is compared again once they
  // have run.
  const std::string before = jtk_dump();
  jtk_clear_calls();
  // PMI type ids that createPMI does not make: null, and the call log says so.
  for (int type : {118, 120, 155, 112, 0})
    EXPECT_EQ(JtkEntityFactory::createPMI(type, b.part), nullptr) << type;
  EXPECT_EQ(JtkEntityFactory::createPMI(JtkPMI_NOTE, nullptr), nullptr);
  const std::string log = jtk_call_log_text();
  for (const char* line : {"JtkEntityFactory::createPMI(118, #2) -> null\n",
                           "JtkEntityFactory::createPMI(120, #2) -> null\n",
                           "JtkEntityFactory::createPMI(155, #2) -> null\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  EXPECT_EQ(JtkEntityFactory::createGlyph(119, 3), nullptr);
  EXPECT_EQ(JtkEntityFactory::createGlyph(118, 4), nullptr);

  // A visibility flag other than 0 or 1, a leader that does not exist, a reason or an entity
  // type outside the codes.
  EXPECT_EQ(b.dimension->setValue(13, 2), 0);
  // Tests the other side of the allowed 0 and 1, so that a check for "greater than 1" alone would
  // fail.
  EXPECT_EQ(b.dimension->setValue(13, -1), 0);
  EXPECT_EQ(b.note->addAttrProperty("k", "v", 2), 0);
  EXPECT_EQ(b.note->numProperties(), 1);
  // The dimension has leaders 0 and 1, so 2 is the first that does not exist. The next line uses
  // an existing leader, which leaves the flag as the only thing to refuse.
  EXPECT_EQ(b.dimension->setLeaderStubLength(2, 5, 1), 0);
  EXPECT_EQ(b.dimension->setLeaderStubLength(0, 5, 2), 0);
  // The note has no leaders, so even position 0 is refused.
  EXPECT_EQ(b.note->setLeaderColour(0, "0x00FF0000", 1), 0);
  JtkPMIText* text = b.note_text;
  JtkPMITextItem* item = nullptr;
  EXPECT_EQ(text->addItem(item, "x", 2), 0);
  EXPECT_EQ(item, nullptr);
  // Both references are valid, so in the loop below only the reason can cause the refusal.
  JtkPMIReference* source = pmi_ref(5, JtkPMI_NOTE);
  JtkPMIReference* destination = pmi_ref(733, 49);
  for (int reason : {12, 0, 13, 101})
    EXPECT_EQ(b.part->addPMIAssociation(reason, source, destination), 0) << reason;
  // Never gets an accepted type. The two refused setters must leave it at 0, and the association
  // is then refused because of that type.
  JtkPMIReference* untyped = JtkEntityFactory::createPMIReference();
  EXPECT_EQ(untyped->setEntityType(47), 0);
  EXPECT_EQ(untyped->setEntityType(112), 0);
  EXPECT_EQ(untyped->getEntityType(), 0);
  EXPECT_EQ(b.part->addPMIAssociation(10, source, untyped), 0);
  EXPECT_EQ(b.part->addPMIAssociation(10, source, nullptr), 0);
  EXPECT_EQ(b.part->numPMIAssociations(), 2);
  // These must be gone before the dump is compared, because the dump also lists entities that no
  // parent holds.
  for (JtkPMIReference* r : {source, destination, untyped}) r->unref();
  EXPECT_EQ(jtk_dump(), before);

  // The codes the writers pass are taken.
  for (int reason : {10, 11, 14, 99, 100}) {
    // A fresh pair for each reason. The part takes its own hold on both, so they can be given up
    // at once.
    JtkPMIReference* s = pmi_ref(5, JtkPMI_NOTE);
    JtkPMIReference* d = pmi_ref(1, 55);
    EXPECT_EQ(b.part->addPMIAssociation(reason, s, d), 1) << reason;
    s->unref();
    d->unref();
  }
  // One reference goes through all the types in turn, as a later setEntityType simply replaces the
  // earlier type.
  JtkPMIReference* r = JtkEntityFactory::createPMIReference();
  for (int type : {28, 29, 31, 48, 49, 50, 52, 55, 98, 119, 121, 126, 131, 137, 143, 146, 147,
                   149, 151, 152, 153, 154})
    EXPECT_EQ(r->setEntityType(type), 1) << type;
  r->unref();
}

TEST_F(jt_pmi_fixture, armed_faults_answer_and_change_nothing) {
  struct row {
    const char* name;
    const char* method;
    int result;
  } rows[] = {
      {"association", "JtkUnitHierarchy::addPMIAssociation", 0},
      {"design_group_entity", "JtkPMIDesignGroup::addEntity", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    jtk_reset();
    // Built anew for each row, since the reset above freed the previous one.
    annotated b = build_annotated_part();
    const std::string before = jtk_dump();
    // Armed only after the build, which calls both of these methods itself: the count runs from
    // now, so an earlier fault would be used up there.
    ASSERT_EQ(jtk_fault(r.method, 1, r.result, 0), 1);
    // The references for both kinds of call are made in each row, and their ids and types are
    // valid. Without the fault the call would answer 1, so a 0 can only come from the fault.
    JtkPMIReference* s = pmi_ref(8, 98);
    JtkReference* d = JtkEntityFactory::createReference();
    d->setEntityId(734);
    d->setEntityType(49);
    JtkPMIReference* pd = pmi_ref(7, 55);
    // The row's method name picks the call: names containing addEntity go to the group, the other
    // to the part.
    const int answer = std::string(r.method).find("addEntity") != std::string::npos
                           ? b.group->addEntity(d, 14)
                           : b.part->addPMIAssociation(100, pd, s);
    EXPECT_EQ(answer, r.result);
    EXPECT_EQ(b.part->numPMIAssociations(), 2);
    EXPECT_EQ(b.group->numEntities(), 1);
    // Given up before the dump is compared; the faulted call took no hold, so nothing keeps them
    // and they leave no trace.
    s->unref();
    d->unref();
    pd->unref();
    EXPECT_EQ(jtk_dump(), before);
    EXPECT_NE(jtk_call_log_text().find(std::string(r.method) + " #"), std::string::npos);
    EXPECT_NE(jtk_call_log_text().find("-> 0 injected\n"), std::string::npos);
  }
}

TEST_F(jt_pmi_fixture, a_glyph_set_holds_its_glyphs) {
  annotated b = build_annotated_part();
  // Three vertices of three values, matching the count 3 passed to addPrimitive.
  const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  JtkPMIPolygonGlyph* kept = JtkEntityFactory::createGlyph(JtkPMI_GLYPH, 3);
  JtkPMIPolygonGlyph* gone = JtkEntityFactory::createGlyph(JtkPMI_GLYPH, 2);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(kept->addPrimitive(1, 3, triangle), 1);
  EXPECT_EQ(kept->addPrimitive(1, 3, triangle), 1);
  EXPECT_EQ(gone->addPrimitive(1, 3, triangle), 1);
  // A primitive without vertices is refused and must not count in the totals read back below.
  EXPECT_EQ(kept->addPrimitive(1, 0, triangle), 0);
  // Taken before either glyph is given up, so that freeing one shows as exactly one less.
  const int live = jtk_live_entities();
  // Given up before any set holds it: freed.
  EXPECT_EQ(gone->unref(), 1);
  EXPECT_EQ(jtk_live_entities(), live - 1);

  // A starting value that is neither 0 nor -1, so both the accepted and the refused call must be
  // seen to write it.
  int index = -5;
  JtkPMIPolygonGlyph* glyphs[1] = {kept};
  ASSERT_EQ(b.note->addGlyphSet("0f3c", 1, "a", glyphs, index, 0), 1);
  EXPECT_EQ(index, 0);
  // Held by its set: the maker's unref leaves it alive and readable.
  EXPECT_EQ(kept->unref(), 1);
  EXPECT_EQ(jtk_live_entities(), live - 1);
  int dimension = 0, prim_indices = 0, prim_types = 0, vertices = 0;
  EXPECT_EQ(kept->getInternals(dimension, prim_indices, prim_types, vertices), 1);
  // Two triangles in three dimensions give 2 types, 2 x 3 = 6 vertices and 2 + 1 = 3 primitive
  // indices, where the extra one closes the last primitive.
  EXPECT_EQ(std::vector<int>({dimension, prim_indices, prim_types, vertices}),
            std::vector<int>({3, 3, 2, 6}));
  EXPECT_EQ(kept->unref(), 0);  // only the set's reference is left

  // A glyph in a set already, a null glyph, or more than 26 glyphs: refused.
  EXPECT_EQ(b.note->addGlyphSet("again", 1, "a", glyphs, index, 0), 0);
  // A refused call writes -1, which keeps a caller from using the index of an earlier set by
  // mistake.
  EXPECT_EQ(index, -1);
  JtkPMIPolygonGlyph* none[1] = {nullptr};
  EXPECT_EQ(b.note->addGlyphSet("none", 1, "a", none, index, 0), 0);
  JtkPMIPolygonGlyph* second = JtkEntityFactory::createGlyph(JtkPMI_GLYPH, 3);
  JtkPMIPolygonGlyph* one[1] = {second};
  // The array has one element, so the count of 27 has to be refused before the glyphs are read.
  EXPECT_EQ(b.note->addGlyphSet("many", 27, "abcdefghijklmnopqrstuvwxyz", one, index, 0), 0);
  ASSERT_EQ(b.note->addGlyphSet("next", 1, "a", one, index, 0), 1);
  // The refused calls used up no number: the second set accepted gets index 1. The glyph could
  // still be added because the refusal above left it free.
  EXPECT_EQ(index, 1);
  EXPECT_EQ(b.note->numGlyphSets(), 2);
  second->unref();
  const double box[6] = {0, 0, 0, 0, 0, 1};
  // Uses the index just handed out, so the text data names a glyph set that exists.
  EXPECT_EQ(b.note->addVisualTextData(index, "a", box, 0, nullptr, 0, 0), 1);
  EXPECT_EQ(jtk_session_report(), "texts not deleted 0\nbad frees 0\nloose entities 0\n");
  const std::string dump = jtk_dump();
  EXPECT_NE(dump.find("      PMIPolygonGlyph #"), std::string::npos) << dump;
}

TEST_F(jt_pmi_fixture, visual_data_sizes_are_checked) {
  annotated b = build_annotated_part();
  const double points[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const int starts[3] = {0, 2, 4};
  struct row {
    const char* name;
    // num_indices counts the starts, while num_ranges counts the single values in ranges: two
    // pairs are 4, and an odd count such as 3 is refused.
    int dimension, num_indices, num_ranges;
    // The starts must begin at 0 and not decrease. The first value of each pair marks how far its
    // group reaches, and the last one must reach the count of starts: with three starts, {2, 0, 3,
    // 8} passes and {2, 0} falls short.
    std::vector<int> indices, ranges;
    int result;
  } rows[] = {
      {"two_groups", 3, 3, 4, {0, 2, 4}, {2, 0, 3, 8}, 1},
      {"group_ends_at_last", 3, 3, 4, {0, 2, 4}, {3, 4, 3, 8}, 1},
      {"dimension_4", 4, 3, 2, {0, 2, 4}, {3, 0}, 0},
      {"starts_not_from_0", 3, 3, 2, {1, 2, 4}, {3, 0}, 0},
      {"starts_decrease", 3, 3, 2, {0, 4, 2}, {3, 0}, 0},
      {"ranges_short_of_indices", 3, 3, 2, {0, 2, 4}, {2, 0}, 0},
      {"odd_range_values", 3, 3, 3, {0, 2, 4}, {3, 0, 3}, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // All rows use the same note and the same four points, so only the values in the row can
    // change the answer.
    EXPECT_EQ(b.note->setVisualPolylines(r.dimension, r.num_indices, r.num_ranges,
                                         r.indices.data(), r.ranges.data(), points, nullptr,
                                         nullptr, 3, nullptr, nullptr),
              r.result);
  }
  // The count says 2 but no ranges are given, which is refused although everything else matches a
  // valid call.
  EXPECT_EQ(b.note->setVisualPolylines(3, 3, 2, starts, nullptr, points, nullptr, nullptr, 3,
                                       nullptr, nullptr),
            0);
  // Polygons: starts closed by the index count, indices below the vertex count.
  const float vertices[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const int types[2] = {3, 0};
  // Two triangles: indices 0 to 2 and 3 to 5. The last start, 6, equals the number of indices and
  // closes the second.
  const int poly_starts[3] = {0, 3, 6};
  const int good[6] = {0, 1, 2, 0, 2, 3};
  // Differs from the good row only in its last index: with four vertices the valid indices are 0
  // to 3, so 4 is the smallest one out of range.
  const int bad[6] = {0, 1, 2, 0, 2, 4};
  EXPECT_EQ(b.note->setVisualPolygonData(3, 3, 2, 4, types, poly_starts, good, false, false,
                                         false, vertices, nullptr, nullptr, nullptr, nullptr),
            1);
  EXPECT_EQ(b.note->setVisualPolygonData(3, 3, 2, 4, types, poly_starts, bad, false, false,
                                         false, vertices, nullptr, nullptr, nullptr, nullptr),
            0);
}

}  // namespace
