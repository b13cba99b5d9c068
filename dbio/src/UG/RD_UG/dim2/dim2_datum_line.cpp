// The extension line of a datum feature symbol, through NX Open.
#include "dbio/src/UG/RD_UG/dim2/dim2_datum_line.h"

#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/nxopen.h"

namespace {

// Plane x and y of a model point: the point times columns 0 and 1 of orient.
void plane_xy(const double (&o)[3][3], const NXOpen::Point3d& p, double* q) {
  for (int c = 0; c < 2; ++c) q[c] = p.X * o[0][c] + p.Y * o[1][c] + p.Z * o[2][c];
}

}  // namespace

int add_datum_feature_line(tag_t tag, int gco_id, gco_slot* slots) {
  // The header type is checked before the record pointer is cast, since a slot can hold other
  // kinds of record.
  if (!slots || gco_id < 0 || !slots[gco_id].header || slots[gco_id].header->type != GCO_DIMENSION2) return 0;
  auto* d = static_cast<gco::dimension2*>(slots[gco_id].record);
  if (!d || d->ntext < 1 || !d->text || !d->text[0] || d->text[0]->nstxt < 1 || !d->text[0]->stxt ||
      !d->text[0]->stxt[0])
    return 0;
  // Declared outside the try block so that it can still be destroyed after an exception.
  NXOpen::Annotations::PmiDatumFeatureSymbolBuilder* builder = nullptr;
  std::vector<NXOpen::Point3d> starts, ends;
  try {
    auto* datum = dynamic_cast<NXOpen::Annotations::Datum*>(NXOpen::NXObjectManager::Get(tag));
    NXOpen::Part* display = NXOpen::Session::GetSession()->Parts()->Display();
    if (datum && display) {
      builder = display->Annotations()->Datums()->CreatePmiDatumFeatureSymbolBuilder(datum);
      for (NXOpen::Annotations::LineComponent* l :
           display->Annotations()->CreateComponentData(datum)->GetLineComponents()) {
        starts.push_back(l->StartPoint());
        ends.push_back(l->EndPoint());
      }
    }
  } catch (const NXOpen::NXException& e) {
    progress_error("NXException thrown in add_datum_feature_line for tag %d:\n%s\n", static_cast<int>(tag),
                   e.Message());
    // An exception can leave a start without its end; emptying starts makes the size test below
    // end the call.
    starts.clear();
  }
  if (builder) builder->Destroy();
  // Also guarantees that starts[0] and ends[0] exist.
  if (starts.size() < 3) return 0;
  const gco::Gco_char_block2* t = d->text[0];
  double s[2], e[2];
  plane_xy(t->orient, starts[0], s);
  plane_xy(t->orient, ends[0], e);
  // A line at right angles to the text plane collapses: with an identity orient, (1, 2, 0) to (1,
  // 2, 5) gives (1, 2) twice, and nothing is added.
  if (s[0] == e[0] && s[1] == e[1]) return 0;
  // The colour comes from the first sub-text. The returned index is not needed, and without memory
  // the record simply stays as it was.
  dr_ug_dim2_add_line(d, 1, s[0], s[1], e[0], e[1], t->stxt[0]->params.colour, 1, 1, -1.0);
  return 0;
}
