/*
 * Completes the dimension2 of a PMI annotation from the NX Open builder made for it. The members
 * follow one path inside guarded: find the record, count the leader lines it has, cast the tagged
 * object to the class expected, create the builder, then take over lettering and leaders. The
 * count decides whether leaders are read, so that a record with leaders does not normally get them
 * twice; datums and datum targets have exceptions to this. Lettering goes before leaders because
 * the leader reader looks at the text height. Custom symbols take leaders only.
 */
#include "dbio/src/UG/RD_UG/dim2/dim2_pmi_builder_data.h"

#include <cmath>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_pmi_leader_data.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_nx_report.h"
#include "dbio/src/UG/drafting/dimensions/dim_counts.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "platform/nxopen/nxopen.h"

namespace A = NXOpen::Annotations;

// Each product is cut to an integer before the shift, so (1.0, 0.5, 0.0) gives 255, 127 and 0,
// which is 16711680 + 32512 = 16744192.
int pmi_gco_colour(double r, double g, double b) {
  return (static_cast<int>(r * 255) << 16) + (static_cast<int>(g * 255) << 8) + static_cast<int>(b * 255);
}

void apply_pmi_lettering(gco::dimension2* d, int colour, double size) {
  // Only the first text decides whether anything happens at all; later texts or sub-texts that are
  // null are passed over one by one in the loops.
  if (!d || d->ntext < 1 || !d->text || !d->text[0] || d->text[0]->nstxt < 1 || !d->text[0]->stxt) return;
  for (int i = 0; i < d->ntext; ++i) {
    gco::Gco_char_block2* t = d->text[i];
    if (!t || !t->stxt) continue;
    for (int j = 0; j < t->nstxt; ++j) {
      gco::stxt* s = t->stxt[j];
      if (!s) continue;
      // Width follows height only when the height is replaced: with size 3.5, a height of 3.50005
      // leaves both as they are, even if the width differs.
      if (std::fabs(s->params.height - size) > 1e-4) {
        if (i == 0 && j == 0) progress_debug("INFO : adjusting text height from %f to %f\n", s->params.height, size);
        s->params.height = size;
        s->params.width = size;
      }
      // Outside the height test on purpose of the rule that colour applies to a sub-text whose
      // size already fits.
      s->params.colour = colour;
    }
  }
}

namespace {

// Destroys the builder whatever way the member ends.
struct builder_guard {
  // Null until the member hands its builder over, so an exception from the create call itself
  // leaves nothing to destroy.
  NXOpen::Builder* b = nullptr;
  ~builder_guard() {
    if (b) b->Destroy();
  }
};

// Null stands for a slot that is out of reach, has no header, is of another type or has an empty
// record; the members then return without touching anything.
gco::dimension2* record_of(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || s->header->type != GCO_DIMENSION2) return nullptr;
  return static_cast<gco::dimension2*>(s->record);
}

// Only the leader count is used; the other three counters exist because count_dim_graphics fills
// them too.
int leader_lines(const gco::dimension2* d) {
  int leaders = 0, frames = 0, lines = 0, others = 0;
  count_dim_graphics(d, &leaders, &frames, &lines, &others);
  return leaders;
}

void lettering(gco::dimension2* d, A::StyleBuilder* style) {
  A::LetteringStyleBuilder* l = style->LetteringStyle();
  const NXOpen::NXColor::Rgb rgb = l->GeneralTextColor()->GetRgb();
  const int colour = pmi_gco_colour(rgb.R, rgb.G, rgb.B);
  progress_debug("INFO : RGB text colour (%f %f %f), gco_colour = %d)\n", rgb.R, rgb.G, rgb.B, colour);
  apply_pmi_lettering(d, colour, l->GeneralTextSize());
}

// The builder's leaders through the leader reader, or through the datum target's.
void read_leaders(A::LeaderBuilder* lb, gco_block* block, int gco_id, int* slot_index, bool target = false,
                  bool draw_x = false, double id_size = 0.0) {
  // slot_index is handed on to each leader in turn. draw_x and id_size matter only when target is
  // set.
  A::LeaderDataList* list = lb->Leaders();
  const int n = list->Length();
  for (int i = 0; i < n; ++i) {
    A::LeaderData* l = list->FindItem(i);
    if (target) get_pmi_datum_target_leader_data(l, block, gco_id, slot_index, draw_x, id_size);
    else get_pmi_leader_data(l, block, gco_id, slot_index);
  }
}

// Message beginnings for guarded: nx for an NX Open exception, other for anything else thrown.
struct texts {
  const char* nx;
  const char* other;
};

template <class F>
int guarded(tag_t tag, const texts& t, F&& body) {
  // A return inside body leaves only the lambda, so early exits also end in the 0 below. Locals of
  // body are unwound before a handler runs, which means the builder is destroyed before the
  // exception is reported. Changes already made to the record stay.
  try {
    body();
  } catch (const NXOpen::NXException& e) {
    pmi_report_nx_exception(t.nx, static_cast<long long>(tag), e);
  } catch (...) {
    pmi_report_unknown_exception(t.other, static_cast<long long>(tag));
  }
  return 0;
}

// The result may be null, which the members test before they ask it for a builder.
NXOpen::Part* display_part() { return NXOpen::Session::GetSession()->Parts()->Display(); }

}  // namespace

int get_pmi_label_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return guarded(tag, {"ERROR : Exception thown in 'get_pmi_label_data' for tag ",
                       "ERROR : Unknown Exception thown for Label PMI Tag "}, [&] {
    gco::dimension2* d = record_of(block, gco_id);
    if (!d) return;
    const int had = leader_lines(d);
    NXOpen::Part* p = display_part();
    // The cast gives null when the tag belongs to an object of another class, and the member then
    // ends with the record unchanged.
    auto* a = dynamic_cast<A::SimpleDraftingAid*>(NXOpen::NXObjectManager::Get(tag));
    if (!p || !a) return;
    builder_guard g;
    A::PmiNoteBuilder* b = p->Annotations()->CreatePmiNoteBuilder(a);
    // Handed to the guard before any other builder call, since an exception from one of those
    // would otherwise leave the builder alive.
    g.b = b;
    lettering(d, b->Style());
    if (had <= 0) read_leaders(b->Leader(), block, gco_id, slot_index);
    else progress_debug("INFO : leader info already created\n");
  });
}

int get_pmi_fcf_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return guarded(tag, {"ERROR : Exception thrown in 'get_pmi_fcf_data' for tag ",
                       "ERROR : Unknown Exception thrown for FCF PMI Tag "}, [&] {
    gco::dimension2* d = record_of(block, gco_id);
    if (!d) return;
    const int had = leader_lines(d);
    NXOpen::Part* p = display_part();
    auto* a = dynamic_cast<A::Fcf*>(NXOpen::NXObjectManager::Get(tag));
    if (!p || !a) return;
    builder_guard g;
    A::PmiFeatureControlFrameBuilder* b = p->Annotations()->CreatePmiFeatureControlFrameBuilder(a);
    g.b = b;
    // Text colour and size are refreshed even when the leaders are already there and are not read
    // again.
    lettering(d, b->Style());
    if (had <= 0) read_leaders(b->Leader(), block, gco_id, slot_index);
    else progress_debug("INFO : leader info already created\n");
  });
}

int get_pmi_datum_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return guarded(tag, {"ERROR : Exception thown in 'get_pmi_datum_data' for tag ",
                       "ERROR : Unknown Exception thown for PMI Tag "}, [&] {
    gco::dimension2* d = record_of(block, gco_id);
    if (!d) return;
    const int had = leader_lines(d);
    NXOpen::Part* p = display_part();
    auto* a = dynamic_cast<A::Datum*>(NXOpen::NXObjectManager::Get(tag));
    if (!p || !a) return;
    builder_guard g;
    A::PmiDatumFeatureSymbolBuilder* b = p->Annotations()->Datums()->CreatePmiDatumFeatureSymbolBuilder(a);
    g.b = b;
    const std::vector<A::LineComponent*> lines = p->Annotations()->CreateComponentData(a)->GetLineComponents();
    bool point = true;  // no component counts as a point
    // Only the first line component is judged, and by exact equality: (0, 0, 0) to (0, 0, 5) is a
    // real line, while equal ends make a point.
    if (!lines.empty()) {
      const NXOpen::Point3d s = lines[0]->StartPoint(), e = lines[0]->EndPoint();
      point = s.X == e.X && s.Y == e.Y && s.Z == e.Z;
    }
    // Existing leaders block the read only together with a point; with a real line the leaders are
    // read although had is above 0. Unlike in the other members, this exit comes before the
    // lettering, so the sub-texts keep their colour and size.
    if (had > 0 && point) {
      progress_debug("INFO : leader info already created\n");
      return;
    }
    lettering(d, b->Style());
    read_leaders(b->Leader(), block, gco_id, slot_index);
  });
}

int get_pmi_symbol_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return guarded(tag, {"ERROR : Exception thown in 'get_pmi_symbol_data' for tag ",
                       "ERROR : Unknown Exception thown for Symbol Data PMI Tag "}, [&] {
    gco::dimension2* d = record_of(block, gco_id);
    if (!d) return;
    const int had = leader_lines(d);
    NXOpen::Part* p = display_part();
    auto* a = dynamic_cast<A::DatumTarget*>(NXOpen::NXObjectManager::Get(tag));
    if (!p || !a) return;
    builder_guard g;
    A::PmiDatumTargetBuilder* b = p->Annotations()->CreatePmiDatumTargetBuilder(a);
    g.b = b;
    // Must precede the leaders: the datum target reader accepts a symbol circle only if its radius
    // exceeds the first sub-text's height, which this call may change.
    lettering(d, b->Style());
    // With pmi_pcurves set, leaders are read even if the record has some, and the new graphics
    // join those present.
    if (had <= 0 || nx_read_options.pmi_pcurves)
      read_leaders(b->Leader(), block, gco_id, slot_index, true, b->DrawX(), b->Style()->SymbolStyle()->IdSymbolSize());
    else progress_debug("INFO : leader info already created\n");
  });
}

int get_pmi_user_defined_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return guarded(tag, {"ERROR : Exception thown in 'get_pmi_user_defined_data' for tag ",
                       "ERROR : Unknown Exception thown for User Defined Data PMI Tag "}, [&] {
    gco::dimension2* d = record_of(block, gco_id);
    if (!d) return;
    const int had = leader_lines(d);
    NXOpen::Part* p = display_part();
    auto* a = dynamic_cast<A::PmiCustomSymbol*>(NXOpen::NXObjectManager::Get(tag));
    if (!p || !a) return;
    builder_guard g;
    A::PmiCustomSymbolBuilder* b = p->Annotations()->CustomSymbols()->CreatePmiCustomSymbolBuilder(a);
    g.b = b;
    // No lettering step here: a custom symbol's sub-texts keep the colour and size they came with.
    if (had <= 0) read_leaders(b->Leader(), block, gco_id, slot_index);
    else progress_debug("INFO : leader info already created\n");
  });
}
