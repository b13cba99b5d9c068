// Annotations and their kinds (dimensions, feature control frames, notes, datum symbols and
// targets, surface finish, welds), with their texts, text items, outlines and leaders.

#include "platform/jt/pmi/pmi_common.h"

namespace {

// Ends a call that hands out a sub-entity of `type` through `sub` (see jtk_sub_entity);
// `list`, when given, gets the sub-entity appended.
template <class T>
int hand_out(jtk_call& c, JtkEntity* self, T*& sub, int type, std::vector<JtkEntity*>* list) {
  if (c.fired()) {
    c.e(sub);
    return c.done(c.armed());
  }
  T* e = jtk_sub_entity<T>(self, sub, type);
  if (!e) {
    c.e(sub);
    return c.done(0);
  }
  if (list) list->push_back(e);
  sub = e;
  c.e(e);
  c.record(self);
  return c.done(1);
}

// A text slot: `index` below the slots' count gets `text` (the one handed in or a new one).
int fill_slot(jtk_call& c, JtkEntity* self, std::vector<JtkEntity*>& slots, int index,
              JtkPMIText*& text) {
  c.i(index);
  if (c.fired()) {
    c.e(text);
    return c.done(c.armed());
  }
  if (index < 0 || index >= static_cast<int>(slots.size())) {
    c.e(text);
    return c.done(0);
  }
  if (text && text == slots[index]) {
    c.e(text);
    c.record(self);
    return c.done(1);
  }
  JtkPMIText* e = jtk_sub_entity<JtkPMIText>(self, text, JtkPMITEXT);
  if (!e) {
    c.e(text);
    return c.done(0);
  }
  JtkEntity* old = slots[index];
  slots[index] = e;
  if (old) jtk_detach(self, old);
  text = e;
  c.e(e);
  c.record(self);
  return c.done(1);
}

int add_slot(jtk_call& c, JtkEntity* self, std::vector<JtkEntity*>& slots) {
  if (c.fired()) return c.done(c.armed());
  slots.push_back(nullptr);
  c.record(self);
  return c.done(1);
}

int count_of(jtk_call& c, int n) {
  if (c.fired()) return c.done(c.armed());
  return c.done(n);
}

}  // namespace

// ---- outlines ----

JTK_PMI_SET(JtkPMIAnnotationOutline, setType, int)
JTK_PMI_SET(JtkPMIAnnotationOutline, setStyle, int)
JTK_PMI_SET(JtkPMIAnnotationOutline, setThickness, double)
JTK_PMI_SET(JtkPMIAnnotationOutline, setColour, const JtkString&)
JTK_PMI_SET(JtkPMIAnnotationOutline, setVisible, int)

int JtkPMIAnnotationOutline::setWidth(int index, double width, int visibility) {
  jtk_call c("JtkPMIAnnotationOutline::setWidth", this);
  c.i(index).d(width);
  return jtk_visible_set(c, this, visibility);
}

// ---- texts and text items ----

int JtkPMITextItem::setString(const JtkString& text, int visibility) {
  jtk_call c("JtkPMITextItem::setString", this);
  c.s(text.bytes());
  const int r = jtk_visible_set(c, this, visibility);
  if (r == 1 && !c.fired()) d_->text = text.bytes();
  return r;
}

int JtkPMITextItem::getString(JtkString& text) const {
  jtk_call c("JtkPMITextItem::getString", this);
  if (c.fired()) return c.done(c.armed());
  text = JtkString(d_->text.data(), static_cast<int>(d_->text.size()));
  return c.done(1);
}

JTK_PMI_SET(JtkPMITextItem, setFormat, int)
JTK_PMI_SET(JtkPMITextItem, setTextHeight, double)
JTK_PMI_SET(JtkPMITextItem, setFont, const JtkString&)
JTK_PMI_SET(JtkPMITextItem, setBold, int)
JTK_PMI_SET(JtkPMITextItem, setSpaceFactor, double)
JTK_PMI_SET(JtkPMITextItem, setLineFactor, double)
JTK_PMI_SET(JtkPMITextItem, setItalic, int)
JTK_PMI_SET(JtkPMITextItem, setItalicAngle, double)
JTK_PMI_SET(JtkPMITextItem, setTextColour, const JtkString&)
JTK_PMI_SET(JtkPMITextItem, setTextAspect, double)
JTK_PMI_SET(JtkPMITextItem, setSymbol, int)
JTK_PMI_SET(JtkPMITextItem, setLanguage, const JtkString&)
JTK_PMI_SET(JtkPMITextItem, setTextThickness, int)
JTK_PMI_SET(JtkPMITextItem, setUnderline, int)
JTK_PMI_SET_XYZ(JtkPMITextItem, setTextOrigin)
JTK_PMI_SET_XYZ(JtkPMITextItem, setTextDirection)

int JtkPMITextItem::addOutline(JtkPMIAnnotationOutline*& outline) {
  jtk_call c("JtkPMITextItem::addOutline", this);
  return hand_out(c, this, outline, JtkPMIANNOTATIONOUTLINE, nullptr);
}

int JtkPMIText::addItem(JtkPMITextItem*& item, const JtkString& text, int visibility) {
  jtk_call c("JtkPMIText::addItem", this);
  if (c.fired() || (visibility != 0 && visibility != 1)) {
    c.e(item).s(text.bytes()).i(visibility);
    return c.done(c.fired() ? c.armed() : 0);
  }
  JtkPMITextItem* e = jtk_sub_entity<JtkPMITextItem>(this, item, JtkPMITEXTITEM);
  if (!e) {
    c.e(item).s(text.bytes()).i(visibility);
    return c.done(0);
  }
  d_->items.push_back(e);
  jtk_access::of(e)->text = text.bytes();
  item = e;
  c.e(e).s(text.bytes()).i(visibility);
  c.record(this);
  return c.done(1);
}

int JtkPMIText::numItems() const {
  jtk_call c("JtkPMIText::numItems", this);
  return count_of(c, static_cast<int>(d_->items.size()));
}

JtkPMITextItem* JtkPMIText::getItem(int index) const {
  jtk_call c("JtkPMIText::getItem", this);
  c.i(index);
  if (c.fired() || index < 0 || index >= static_cast<int>(d_->items.size()))
    return c.none<JtkPMITextItem>();
  return c.made(static_cast<JtkPMITextItem*>(d_->items[index]));
}

JTK_PMI_SET(JtkPMIText, setName, const JtkString&)

int JtkPMIText::setTextHeight(double height, int visibility) {
  jtk_call c("JtkPMIText::setTextHeight", this);
  c.d(height);
  const int r = jtk_visible_set(c, this, visibility);
  if (r == 1 && !c.fired()) d_->text_height = height;
  return r;
}

double JtkPMIText::getTextHeight() const {
  jtk_call c("JtkPMIText::getTextHeight", this);
  if (c.fired()) return c.done_value(c.armed());
  return c.done_value(d_->text_height);
}

// ---- annotations ----

JTK_PMI_SET(JtkPMIAnnotation, setAccountabilityId, int)
JTK_PMI_SET(JtkPMIAnnotation, setAttachmentType, int)
JTK_PMI_SET(JtkPMIAnnotation, setBlanked, int)
JTK_PMI_SET(JtkPMIAnnotation, setBold, int)
JTK_PMI_SET(JtkPMIAnnotation, setItalic, int)
JTK_PMI_SET(JtkPMIAnnotation, setFont, const JtkString&)
JTK_PMI_SET(JtkPMIAnnotation, setUnits, int)
JTK_PMI_SET(JtkPMIAnnotation, setCommaAsDecimal, int)
JTK_PMI_SET(JtkPMIAnnotation, setTextAspect, double)
JTK_PMI_SET(JtkPMIAnnotation, setTextHeight, double)
JTK_PMI_SET(JtkPMIAnnotation, setLineFactor, double)
JTK_PMI_SET(JtkPMIAnnotation, setSpaceFactor, double)
JTK_PMI_SET(JtkPMIAnnotation, setTextColour, const JtkString&)
JTK_PMI_SET(JtkPMIAnnotation, setTextThickness, int)
JTK_PMI_SET(JtkPMIAnnotation, setJustification, int)
JTK_PMI_SET_XYZ(JtkPMIAnnotation, setTextOrigin)
JTK_PMI_SET_XYZ(JtkPMIAnnotation, setTextDirection)

int JtkPMIAnnotation::addOutline(JtkPMIAnnotationOutline*& outline) {
  jtk_call c("JtkPMIAnnotation::addOutline", this);
  const int r = hand_out(c, this, outline, JtkPMIANNOTATIONOUTLINE, nullptr);
  if (r == 1 && !c.fired()) ++d_->outlines;
  return r;
}

int JtkPMIAnnotation::numOutlines() const {
  jtk_call c("JtkPMIAnnotation::numOutlines", this);
  return count_of(c, d_->outlines);
}

int JtkPMIAnnotation::addLeader() {
  jtk_call c("JtkPMIAnnotation::addLeader", this);
  if (c.fired()) return c.done(c.armed());
  ++d_->leaders;
  c.record(this);
  return c.done(1);
}

int JtkPMIAnnotation::numLeaders() const {
  jtk_call c("JtkPMIAnnotation::numLeaders", this);
  return count_of(c, d_->leaders);
}

int JtkPMIAnnotation::setLeaderReference(int leader, JtkPMIReference* reference,
                                         int visibility) {
  jtk_call c("JtkPMIAnnotation::setLeaderReference", this);
  c.i(leader).e(reference).i(visibility);
  if (c.fired()) return c.done(c.armed());
  if ((visibility != 0 && visibility != 1) || leader < 0 || leader >= d_->leaders ||
      !jtk_is_reference(reference))
    return c.done(0);
  jtk_hold_shared(this, reference);
  c.record(this);
  return c.done(1);
}

int JtkPMIAnnotation::setLeaderTerminator(int leader, double x, double y, double z,
                                          int visibility) {
  jtk_call c("JtkPMIAnnotation::setLeaderTerminator", this);
  c.i(leader).d(x).d(y).d(z);
  return jtk_leader_set(c, this, leader, visibility);
}

JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderColour, const JtkString&)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderArrowAngle, double)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderArrowColour, const JtkString&)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderArrowLength, double)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderArrowLineThickness, int)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderArrowLineType, int)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderArrowPlacement, int)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderArrowType, int)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderDotDiameter, double)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderExtensionLineColour, const JtkString&)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderExtensionLineExtension, double)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderExtensionLineGap, double)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderExtensionLineThickness, int)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderExtensionLineType, int)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderLineTextGap, double)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderLineThickness, int)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderLineType, int)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderRadiusToCentre, double)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderStubDirection, int)
JTK_PMI_LEADER(JtkPMIAnnotation, setLeaderStubLength, double)

// ---- dimensions ----

JTK_PMI_SET(JtkPMIDimension, setBasic, int)
JTK_PMI_SET(JtkPMIDimension, setProjected, int)
JTK_PMI_SET(JtkPMIDimension, setDocumentation, int)
JTK_PMI_SET(JtkPMIDimension, setIsReference, int)
JTK_PMI_SET(JtkPMIDimension, setType, int)
JTK_PMI_SET(JtkPMIDimension, setStandard, int)
JTK_PMI_SET(JtkPMIDimension, setAngleFormat, int)
JTK_PMI_SET(JtkPMIDimension, setDimensionTrailingZero, int)
JTK_PMI_SET(JtkPMIDimension, setPrecision, int)
JTK_PMI_SET(JtkPMIDimension, setTolerancePrecision, int)
JTK_PMI_SET(JtkPMIDimension, setLowerDelta, double)
JTK_PMI_SET(JtkPMIDimension, setUpperDelta, double)
JTK_PMI_SET(JtkPMIDimension, setValue, double)
JTK_PMI_SET(JtkPMIDimension, setDualPlacement, int)
JTK_PMI_SET(JtkPMIDimension, setDualType, int)
JTK_PMI_SET(JtkPMIDimension, setDualPrecision, int)
JTK_PMI_SET(JtkPMIDimension, setDualTolerancePrecision, int)
JTK_PMI_SET(JtkPMIDimension, setDualUnit, const JtkString&)
JTK_PMI_SET(JtkPMIDimension, setToleranceDisplay, int)
JTK_PMI_SET(JtkPMIDimension, setZeroToleranceDisplay, int)
JTK_PMI_SET(JtkPMIDimension, setToleranceLeadingZero, int)
JTK_PMI_SET(JtkPMIDimension, setDimensionLeadingZero, int)

int JtkPMIDimension::addDimensionText() {
  jtk_call c("JtkPMIDimension::addDimensionText", this);
  return add_slot(c, this, d_->slots);
}

int JtkPMIDimension::addDimensionTextText(int index, JtkPMIText*& text) {
  jtk_call c("JtkPMIDimension::addDimensionTextText", this);
  return fill_slot(c, this, d_->slots, index, text);
}

int JtkPMIDimension::numDimensionTexts() const {
  jtk_call c("JtkPMIDimension::numDimensionTexts", this);
  return count_of(c, static_cast<int>(d_->slots.size()));
}

int JtkPMIDimension::addDualDimensionText() {
  jtk_call c("JtkPMIDimension::addDualDimensionText", this);
  return add_slot(c, this, d_->dual_slots);
}

int JtkPMIDimension::addDualDimensionTextText(int index, JtkPMIText*& text) {
  jtk_call c("JtkPMIDimension::addDualDimensionTextText", this);
  return fill_slot(c, this, d_->dual_slots, index, text);
}

int JtkPMIDimension::numDualDimensionTexts() const {
  jtk_call c("JtkPMIDimension::numDualDimensionTexts", this);
  return count_of(c, static_cast<int>(d_->dual_slots.size()));
}

// ---- feature control frames ----

JTK_PMI_SET(JtkPMIFeatureControlFrameDatumReference, setModifier, int)
JTK_PMI_SET(JtkPMIFeatureControlFrameDatumReference, setLabel, const JtkString&)

int JtkPMIFeatureControlFrameDatumReference::addFreeState(int visibility) {
  jtk_call c("JtkPMIFeatureControlFrameDatumReference::addFreeState", this);
  return jtk_visible_set(c, this, visibility);
}

int JtkPMIFeatureControlFrameDatumGroup::addDatum(
    JtkPMIFeatureControlFrameDatumReference*& datum) {
  jtk_call c("JtkPMIFeatureControlFrameDatumGroup::addDatum", this);
  return hand_out(c, this, datum, JtkPMIDATUMREFERENCE, &d_->items);
}

int JtkPMIFeatureControlFrameToleranceCompartment::addPrimary(
    JtkPMIFeatureControlFrameDatumGroup*& group) {
  jtk_call c("JtkPMIFeatureControlFrameToleranceCompartment::addPrimary", this);
  return hand_out(c, this, group, JtkPMIDATUMGROUP, nullptr);
}

int JtkPMIFeatureControlFrameToleranceCompartment::addSecondary(
    JtkPMIFeatureControlFrameDatumGroup*& group) {
  jtk_call c("JtkPMIFeatureControlFrameToleranceCompartment::addSecondary", this);
  return hand_out(c, this, group, JtkPMIDATUMGROUP, nullptr);
}

int JtkPMIFeatureControlFrameToleranceCompartment::addTertiary(
    JtkPMIFeatureControlFrameDatumGroup*& group) {
  jtk_call c("JtkPMIFeatureControlFrameToleranceCompartment::addTertiary", this);
  return hand_out(c, this, group, JtkPMIDATUMGROUP, nullptr);
}

JTK_PMI_SET(JtkPMIFeatureControlFrameToleranceCompartment, setValue, const JtkString&)
JTK_PMI_SET(JtkPMIFeatureControlFrameToleranceCompartment, setPrecision, int)
JTK_PMI_SET(JtkPMIFeatureControlFrameToleranceCompartment, setProjected, int)
JTK_PMI_SET(JtkPMIFeatureControlFrameToleranceCompartment, setTangentPlane, int)
JTK_PMI_SET(JtkPMIFeatureControlFrameToleranceCompartment, setZoneShape, int)
JTK_PMI_SET(JtkPMIFeatureControlFrameToleranceCompartment, setModifier, int)
JTK_PMI_SET(JtkPMIFeatureControlFrameToleranceCompartment, setUnequal, int)
JTK_PMI_SET(JtkPMIFeatureControlFrameToleranceCompartment, setProjectedValue, const JtkString&)
JTK_PMI_SET(JtkPMIFeatureControlFrameToleranceCompartment, setUnequalValue, const JtkString&)

int JtkPMIFeatureControlFrameToleranceCompartment::addStatistical(int visibility) {
  jtk_call c("JtkPMIFeatureControlFrameToleranceCompartment::addStatistical", this);
  return jtk_visible_set(c, this, visibility);
}

int JtkPMIFeatureControlFrameToleranceCompartment::addFreeState(int visibility) {
  jtk_call c("JtkPMIFeatureControlFrameToleranceCompartment::addFreeState", this);
  return jtk_visible_set(c, this, visibility);
}

JTK_PMI_SET(JtkPMIFeatureControlFrame, setAllAround, int)
JTK_PMI_SET(JtkPMIFeatureControlFrame, setMaxBonus, int)
JTK_PMI_SET(JtkPMIFeatureControlFrame, setProfileType, int)
JTK_PMI_SET(JtkPMIFeatureControlFrame, setProfileValue, double)
JTK_PMI_SET(JtkPMIFeatureControlFrame, setCharacteristic, int)

int JtkPMIFeatureControlFrame::addToleranceCompartment(
    JtkPMIFeatureControlFrameToleranceCompartment*& compartment) {
  jtk_call c("JtkPMIFeatureControlFrame::addToleranceCompartment", this);
  return hand_out(c, this, compartment, JtkPMITOLERANCECOMPARTMENT, &d_->items);
}

int JtkPMIFeatureControlFrame::addFCFText() {
  jtk_call c("JtkPMIFeatureControlFrame::addFCFText", this);
  return add_slot(c, this, d_->slots);
}

int JtkPMIFeatureControlFrame::addFCFTextText(int index, JtkPMIText*& text) {
  jtk_call c("JtkPMIFeatureControlFrame::addFCFTextText", this);
  return fill_slot(c, this, d_->slots, index, text);
}

int JtkPMIFeatureControlFrame::setFCFTextPosition(int index, int position, int visibility) {
  jtk_call c("JtkPMIFeatureControlFrame::setFCFTextPosition", this);
  c.i(index).i(position).i(visibility);
  if (c.fired()) return c.done(c.armed());
  if ((visibility != 0 && visibility != 1) || index < 0 ||
      index >= static_cast<int>(d_->slots.size()))
    return c.done(0);
  c.record(this);
  return c.done(1);
}

// ---- notes, datum feature symbols, datum targets ----

JTK_PMI_SET(JtkPMINote, setIdentifier, const JtkString&)
JTK_PMI_SET(JtkPMINote, setRevision, const JtkString&)

int JtkPMINote::addText(JtkPMIText*& text) {
  jtk_call c("JtkPMINote::addText", this);
  for (JtkEntity* t : d_->items)
    if (t == text && !c.fired()) {
      // The note's own text again: kept once.
      c.e(text);
      c.record(this);
      return c.done(1);
    }
  return hand_out(c, this, text, JtkPMITEXT, &d_->items);
}

int JtkPMINote::numTexts() const {
  jtk_call c("JtkPMINote::numTexts", this);
  return count_of(c, static_cast<int>(d_->items.size()));
}

JTK_PMI_SET(JtkPMIDatumFeatureSymbol, setIndividuallyApplied, int)
JTK_PMI_SET(JtkPMIDatumFeatureSymbol, setLabel, const JtkString&)

JTK_PMI_SET(JtkPMIDatumTarget, setMovable, int)
JTK_PMI_SET(JtkPMIDatumTarget, setLabel, const JtkString&)
JTK_PMI_SET(JtkPMIDatumTarget, setIndex, long)
JTK_PMI_SET(JtkPMIDatumTarget, setInnerDiameter, double)
JTK_PMI_SET(JtkPMIDatumTarget, setType, int)
JTK_PMI_SET(JtkPMIDatumTarget, setDiameter, double)
JTK_PMI_SET(JtkPMIDatumTarget, setLength, double)
JTK_PMI_SET(JtkPMIDatumTarget, setWidth, double)

// ---- surface finish ----

JTK_PMI_SET(JtkPMISurfaceFinish, setStandard, int)
JTK_PMI_SET(JtkPMISurfaceFinish, setPrecision, int)
JTK_PMI_SET(JtkPMISurfaceFinish, setZeroToleranceDisplay, int)
JTK_PMI_SET(JtkPMISurfaceFinish, setToleranceLeadingZero, int)
JTK_PMI_SET(JtkPMISurfaceFinish, setToleranceTrailingZero, int)
JTK_PMI_SET(JtkPMISurfaceFinish, setLowerDelta, double)
JTK_PMI_SET(JtkPMISurfaceFinish, setUpperDelta, double)
JTK_PMI_SET(JtkPMISurfaceFinish, setBottomExtensionLine, int)
JTK_PMI_SET(JtkPMISurfaceFinish, setInvertText, int)
JTK_PMI_SET(JtkPMISurfaceFinish, setType, int)
JTK_PMI_SET(JtkPMISurfaceFinish, setModifier, int)
JTK_PMI_SET(JtkPMISurfaceFinish, setAllAround, int)
JTK_PMI_SET(JtkPMISurfaceFinish, setMaxRoughness, const JtkString&)
JTK_PMI_SET(JtkPMISurfaceFinish, setMinRoughness, const JtkString&)
JTK_PMI_SET(JtkPMISurfaceFinish, setMachiningAllowance, const JtkString&)
JTK_PMI_SET(JtkPMISurfaceFinish, setWavinessHeight, const JtkString&)
JTK_PMI_SET(JtkPMISurfaceFinish, setRoughnessCutoff, const JtkString&)
JTK_PMI_SET(JtkPMISurfaceFinish, setRoughnessSpacing, const JtkString&)
JTK_PMI_SET(JtkPMISurfaceFinish, setLay, int)

// ---- welds ----

int JtkPMIWeld::addProcessText(JtkPMIText*& text) {
  jtk_call c((jtk_class_name(d_->type).insert(0, "Jtk") + "::addProcessText").c_str(), this);
  if (c.fired()) {
    c.e(text);
    return c.done(c.armed());
  }
  if (text && text == d_->link) {
    c.e(text);
    c.record(this);
    return c.done(1);
  }
  JtkPMIText* e = jtk_sub_entity<JtkPMIText>(this, text, JtkPMITEXT);
  if (!e) {
    c.e(text);
    return c.done(0);
  }
  JtkEntity* old = d_->link;
  d_->link = e;
  if (old) jtk_detach(this, old);
  text = e;
  c.e(e);
  c.record(this);
  return c.done(1);
}

JtkPMIText* JtkPMIWeld::getProcessText() const {
  jtk_call c((jtk_class_name(d_->type).insert(0, "Jtk") + "::getProcessText").c_str(), this);
  if (c.fired() || !d_->link) return c.none<JtkPMIText>();
  return c.made(static_cast<JtkPMIText*>(d_->link));
}

JTK_PMI_SET(JtkPMISpotWeld, setType, int)
JTK_PMI_SET_XYZ(JtkPMISpotWeld, setPosition)
JTK_PMI_SET_XYZ(JtkPMISpotWeld, setNormalDirection)
JTK_PMI_SET_XYZ(JtkPMISpotWeld, setApproachDirection)
JTK_PMI_SET_XYZ(JtkPMISpotWeld, setClampingDirection)
JTK_PMI_SET(JtkPMISpotWeld, setDiameter, double)
