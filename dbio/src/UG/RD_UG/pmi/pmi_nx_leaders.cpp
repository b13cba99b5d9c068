/*
 * Reads leaders, lettering and attachment points of PMI annotations through NX Open and hands
 * plain values to helpers that judge them or build the record. get_weld_data opens a builder for
 * the weld and sends its leaders one at a time to get_pmi_leader_data2, where fields_of flattens
 * each into a pmi_leader_fields. The two checks gather terminator types or pick points into a
 * vector first and let a helper decide afterwards, so a read that throws midway can still be
 * answered from what was gathered. Exceptions from the reads are reported in the function that
 * made them instead of being passed on.
 */
#include "dbio/src/UG/RD_UG/pmi/pmi_nx_leaders.h"

#include <array>
#include <cstdlib>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/pmi_leaders.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_nx_report.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_welds.h"
#include "framework/run_log.h"
#include "platform/nxopen/nxopen_annotations.h"

namespace {

using namespace NXOpen;
using namespace NXOpen::Annotations;

// A builder, destroyed when the scope ends (also after an exception).
template <class B>
struct builder_guard {
  // Stays null when creating the builder throws, so the destructor then has nothing to destroy.
  B* b = nullptr;
  builder_guard() = default;
  ~builder_guard() {
    if (b) b->Destroy();
  }
  // A copy would call Destroy on the same builder a second time.
  builder_guard(const builder_guard&) = delete;
  builder_guard& operator=(const builder_guard&) = delete;
};

// Only level 2 turns the trace on, not higher levels. atoi stops at the first character that is no
// digit, so "2x" counts as 2 here.
bool debug_two() {
  const char* e = std::getenv("QVL_DEBUG");
  return e && std::atoi(e) == 2;
}

// Throws instead of returning null, so callers can chain calls on the result and a missing part
// ends in their NXException handler.
Part* display_part() {
  Part* p = Session::GetSession()->Parts()->Display();
  if (!p) throw NXException(NXK_ERR_NO_PART);
  return p;
}

// The fields of one leader as NX Open gives them.
pmi_leader_fields fields_of(LeaderData* leader) {
  pmi_leader_fields f;
  DisplayableObject* object = nullptr;
  View* view = nullptr;
  Point3d a;
  leader->Leader()->GetValue(&object, &view, &a);
  f.arrow[0] = a.X, f.arrow[1] = a.Y, f.arrow[2] = a.Z;
  // 0 marks a leader end that is attached to no object.
  f.attached = object ? object->Tag() : 0;
  f.stub_size = leader->StubSize();
  f.arrowhead = static_cast<int>(leader->Arrowhead());
  f.stub_side = static_cast<int>(leader->StubSide());
  f.terminator_type = static_cast<int>(leader->TerminatorType());
  SelectObjectList* jogs = leader->Jogs();
  // jog_size keeps the count NX gives, while jog_points takes three numbers per element present: 2
  // jogs give 6 numbers, or 3 when one element is missing.
  f.jog_size = jogs->Size();
  if (f.jog_size != 0) {
    // A missing element leaves the array short: the count check then drops the jogs.
    for (SelectObject* s : jogs->GetSelectObjectArray()) {
      if (!s) continue;
      TaggedObject* o = nullptr;
      View* v = nullptr;
      Point3d p;
      s->GetValue(&o, &v, &p);
      f.jog_points.insert(f.jog_points.end(), {p.X, p.Y, p.Z});
    }
  }
  return f;
}

}  // namespace

// Failures are caught per leader, so a caller looping over leaders goes on with the next one. The
// slot `index` comes by value and stays fixed, while `count` may move during the call.
int get_pmi_leader_data2(LeaderData* leader, gco::dimension2* d, tag_t tag, const double origin[3],
                         gco_block* block, int index, int* count) {
  try {
    if (!leader) {
      pmi_report_unknown_exception("ERROR : Unknown Exception thown for PMI Leader2 ", tag);
      return 0;
    }
    const pmi_leader_fields f = fields_of(leader);
    add_pmi_leader_fields_to_dim2(f, d, tag, origin, block, index, count);
  } catch (const NXException& e) {
    pmi_report_nx_exception("ERROR : Exception thown in 'get_pmi_leader_data2' for tag ", tag, e);
  } catch (...) {
    pmi_report_unknown_exception("ERROR : Unknown Exception thown for PMI Leader2 ", tag);
  }
  return 0;
}

int get_weld_data(tag_t tag, gco::dimension2* d, gco_block* block, int* slot_index) {
  try {
    Part* display = display_part();
    auto* weld = dynamic_cast<PmiLineWeld*>(NXObjectManager::Get(tag));
    // Declared inside the try block, so the builder is already destroyed when a handler starts its
    // report.
    builder_guard<PmiLineWeldBuilder> g;
    g.b = display->Annotations()->Welds()->CreatePmiLineWeldBuilder(weld);
    DisplayableObject* object = nullptr;
    View* view = nullptr;
    Point3d o;
    g.b->Origin()->Origin()->GetValue(&object, &view, &o);
    const double origin[3] = {o.X, o.Y, o.Z};
    LetteringStyleBuilder* lettering = g.b->Style()->LetteringStyle();
    const NXColor::Rgb c = lettering->GeneralTextColor()->GetRgb();
    const double rgb[3] = {c.R, c.G, c.B};
    // The lettering is applied before the leader list is touched, so it stays in the record even
    // if reading the leaders throws.
    apply_weld_lettering(d, lettering->GeneralTextSize(), rgb);
    LeaderDataList* leaders = g.b->Leader()->Leaders();
    // Taken once before the loop because the leader calls may advance *slot_index: entered with 7,
    // every leader still gets 7 as the record's slot. Without a counter the index is -1.
    const int index = slot_index ? *slot_index : -1;
    const int n = leaders->Length();
    for (int i = 0; i < n; ++i) get_pmi_leader_data2(leaders->FindItem(i), d, tag, origin, block, index, slot_index);
  } catch (const NXException& e) {
    pmi_report_nx_exception("ERROR : Exception thrown in 'get_weld_data' for tag ", tag, e);
  } catch (...) {
    pmi_report_unknown_exception("ERROR : Unknown Exception thrown for Weld PMI Tag ", tag);
  }
  return 0;
}

int is_all_around_leader(tag_t tag) {
  const bool debug = debug_two();
  if (debug) progress_debug("DEBG : Begin is_all_around_leader\n");
  // Lives outside the try block so that the handlers can still judge the entries read before the
  // exception.
  std::vector<int> terminators;  // -1 for an entry that is no leader data
  int result = 0;
  try {
    auto* frame = dynamic_cast<Fcf*>(NXObjectManager::Get(tag));
    if (!frame) {
      result = -1;
    } else {
      builder_guard<PmiFeatureControlFrameBuilder> g;
      g.b = display_part()->Annotations()->CreatePmiFeatureControlFrameBuilder(frame);
      LeaderDataList* leaders = g.b->Leader()->Leaders();
      const int n = leaders->Length();
      for (int i = 0; i < n; ++i) {
        LeaderData* l = leaders->FindItem(i);
        terminators.push_back(l ? static_cast<int>(l->TerminatorType()) : -1);
        // One all-around leader settles the question, so later entries are not read: types 0, 1, 3
        // leave only 0 and 1 in the vector.
        if (terminators.back() == 1) break;
      }
      result = all_around_of_leaders(terminators);
    }
  } catch (const NXException& e) {
    pmi_report_nx_exception("ERROR : Exception thrown in 'is_all_around_leader' for draft aid tag ", tag, e);
    // Judges the leaders read so far; the vector is empty if the exception came before the first
    // one.
    result = all_around_of_leaders(terminators);
  } catch (...) {
    pmi_report_unknown_exception("ERROR : Unknown Exception thrown for draft aid Tag in 'is_all_around_leader'", tag);
    result = all_around_of_leaders(terminators);
  }
  if (debug) progress_debug("DEBG : End is_all_around_leader [%d]\n", result);
  return result;
}

int check_pmi_planar_assoc_objects(tag_t tag) {
  const bool debug = debug_two();
  if (debug) progress_debug("DEBG : Begin check_pmi_planar_assoc_objects\n");
  int result = 1;
  bool planed = false;
  double origin[3] = {0, 0, 0}, plane[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<std::array<double, 3>> points;
  try {
    auto* ann = dynamic_cast<Annotation*>(NXObjectManager::Get(tag));
    Xform* x = ann ? ann->AnnotationPlane() : nullptr;
    if (!x) {
      if (debug) progress_debug("DEBG : End check_pmi_planar_assoc_objects [-1]\n");
      return -1;
    }
    const Point3d o = ann->AnnotationOrigin();
    origin[0] = o.X, origin[1] = o.Y, origin[2] = o.Z;
    const Matrix3x3 m = x->Orientation();
    const double rows[9] = {m.Xx, m.Xy, m.Xz, m.Yx, m.Yy, m.Yz, m.Zx, m.Zy, m.Zz};
    for (int i = 0; i < 9; ++i) plane[i] = rows[i];
    // From here origin and plane hold the annotation's own values. The handlers test this flag so
    // that points are never judged against the default identity plane; an exception before this
    // point leaves the result at 1.
    planed = true;
    const int n = ann->NumberOfAssociativities();
    // Associativities are numbered from 1, so n itself is included.
    for (int i = 1; i <= n; ++i) {
      Associativity* a = ann->GetAssociativity(i);
      if (!a) continue;
      const Point3d p = a->PickPoint();
      points.push_back({p.X, p.Y, p.Z});
    }
    result = pmi_points_in_plane(origin, plane, points);
  } catch (const NXException& e) {
    pmi_report_nx_exception("ERROR : Exception thown in 'check_pmi_planar_assoc_objects' for tag ", tag, e);
    // Only the points gathered before the exception count: if the fourth of five reads throws, at
    // most three points decide.
    if (planed) result = pmi_points_in_plane(origin, plane, points);
  } catch (...) {
    pmi_report_unknown_exception("ERROR : Unknown Exception thown for PMI Tag in 'check_pmi_planar_assoc_objects'", tag);
    if (planed) result = pmi_points_in_plane(origin, plane, points);
  }
  if (debug) progress_debug("DEBG : End check_pmi_planar_assoc_objects [%d]\n", result);
  return result;
}
