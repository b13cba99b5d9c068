/*
 * Rebuilds the text of a coordinate note as numbered sub-texts of the record's first text. The
 * reader opens an NX builder on the note, settles the point and the number of decimals, and
 * formats the coordinates. It then gathers one string per shown component with
 * append_note_line_text, and add_text_lines_to_dim2 turns these strings into sub-texts. The
 * lettering is applied to the record before its first sub-text is copied as the template for the
 * new ones, and the leaders are read last.
 */
#include "dbio/src/UG/RD_UG/pmi/pmi_coordinate_note.h"

#include <cstdio>

#include "dbio/src/UG/RD_UG/dim2/dim2_pmi_builder_data.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_pmi_leader_data.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_note_readers.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_nx_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "platform/nxopen/nxopen.h"

namespace A = NXOpen::Annotations;

namespace {

// The record pointer is untyped, so it is cast only after the header has shown the slot to be a
// dimension2. An empty slot or another type gives null, on which the reader stops without touching
// anything.
gco::dimension2* record_of(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || s->header->type != GCO_DIMENSION2) return nullptr;
  return static_cast<gco::dimension2*>(s->record);
}

// A value with n decimals, whole whatever its size.
std::string fixed(double v, int n) {
  // The first call just measures. The string is made one character longer for the terminating zero
  // that snprintf writes, then cut back: 12.5 with 2 decimals needs 5 characters and gives
  // "12.50".
  const int need = std::snprintf(nullptr, 0, "%.*f", n, v);
  if (need <= 0) return "";
  std::string out(static_cast<size_t>(need) + 1, '\0');
  std::snprintf(out.data(), out.size(), "%.*f", n, v);
  out.resize(static_cast<size_t>(need));
  return out;
}

// Destroys the builder on every way out, exceptions included. b stays null until a builder exists,
// so a failed creation leaves nothing to destroy.
struct builder_guard {
  NXOpen::Builder* b = nullptr;
  ~builder_guard() {
    if (b) b->Destroy();
  }
};

}  // namespace

int append_note_line_text(std::vector<std::string>& lines, int c, const std::string& text) {
  if (text.empty() || c < 0) return 1;
  if (lines.size() <= static_cast<size_t>(c)) lines.resize(static_cast<size_t>(c) + 1);
  lines[static_cast<size_t>(c)] += text;
  return 0;
}

int add_text_lines_to_dim2(gco::dimension2* d, const gco::stxt* templ, const std::vector<std::string>& lines,
                           int count) {
  if (!d || d->ntext < 1 || !d->text || !d->text[0]) {
    progress_error("ERROR: NO main text block\n");
    return 1;
  }
  gco::Gco_char_block2* t = d->text[0];
  for (int i = 0; i < count && static_cast<size_t>(i) < lines.size(); ++i) {
    const std::string& line = lines[static_cast<size_t>(i)];
    if (line.empty()) continue;
    gco::stxt* s = templ ? copy_dim2_text(templ) : create_dim2_text(0);
    if (!s) continue;
    std::vector<int32_t> codes;
    // Going through signed char makes the codes the same whether plain char is signed or not: byte
    // 0xE9 becomes -23.
    for (char ch : line) codes.push_back(static_cast<int32_t>(static_cast<signed char>(ch)));
    if (set_stxt_codes(s, static_cast<int>(codes.size()), codes.data()) != 0 || append_dim2_stxt(t, s) != 0) {
      free_dim2_stxt(&s);
      continue;
    }
    t->nlines += 1;
    s->nline = t->nlines;
  }
  return 0;
}

int get_pmi_coordinate_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  try {
    gco::dimension2* d = record_of(block, gco_id);
    NXOpen::Part* p = NXOpen::Session::GetSession()->Parts()->Display();
    auto* note = dynamic_cast<A::CoordinateNote*>(NXOpen::NXObjectManager::Get(tag));
    if (!d || !p || !note) return 0;
    builder_guard g;
    A::CoordinateNoteBuilder* b = p->PmiManager()->PmiAttributes()->CreateCoordinateNoteBuilder(note);
    g.b = b;

    A::LeaderDataList* leaders = b->Leader()->Leaders();
    const int n = leaders->Length();
    if (n == 0) progress_error("WARN : Coordinate note has no leader - using the tracking point\n");
    if (n > 1) progress_error("WARN : Coordinate note has %d leaders - using the tracking point\n", n);
    double pt[3] = {0.0, 0.0, 0.0};
    // The first leader's point is read even when there are several; the tracking point replaces it
    // further down in that case.
    if (n >= 1) {
      NXOpen::DisplayableObject* object = nullptr;
      NXOpen::View* view = nullptr;
      NXOpen::Point3d at;
      leaders->FindItem(0)->Leader()->GetValue(&object, &view, &at);
      pt[0] = at.X, pt[1] = at.Y, pt[2] = at.Z;
      progress_debug("INFO : Arrow location %f %f %f\n", pt[0], pt[1], pt[2]);
    }
    int decimals = b->DecimalPlace();
    progress_debug("INFO : No of decimal places displayed = %d\n", decimals);
    // A note with 0 decimals is read with 4, so 12.3456789 comes out as 12.3457. The value is read
    // back because the builder has the last word on it. The builder is never committed here, so
    // the setting serves this read.
    if (decimals == 0) {
      b->SetDecimalPlace(4);
      decimals = b->DecimalPlace();
      progress_debug("INFO : No of decimal places displayed = %d\n", decimals);
    }
    // printf treats a negative precision as if none were given and would print six decimals.
    if (decimals < 0) decimals = 0;
    std::string value[3];
    // Works on pt and decimals by reference, so it is simply called again once the tracking point
    // has replaced pt.
    auto print = [&] {
      for (int c = 0; c < 3; ++c) value[c] = fixed(pt[c], decimals);
    };
    print();
    const std::string zero = fixed(0.0, decimals);

    A::LetteringStyleBuilder* l = b->Style()->LetteringStyle();
    const NXOpen::NXColor::Rgb rgb = l->GeneralTextColor()->GetRgb();
    const int colour = pmi_gco_colour(rgb.R, rgb.G, rgb.B);
    progress_debug("INFO : RGB text colour (%f %f %f), gco_colour = %d)\n", rgb.R, rgb.G, rgb.B, colour);
    const double size = l->GeneralTextSize();
    pmi_note_lettering(d, colour, size, size);

    const NXOpen::Point3d track = b->TrackingPoint() ? b->TrackingPoint()->Coordinates() : NXOpen::Point3d();
    if (n == 0 || n > 1) {
      pt[0] = track.X, pt[1] = track.Y, pt[2] = track.Z;
      print();
    }

    struct component {
      bool on;
      NXOpen::NXString prefix, suffix;
      const std::string* value;
      const char* message;
    };
    // The entries point at the value strings, which have their final content by now. A null value
    // marks a component made of prefix and suffix alone.
    const component parts[8] = {
        {b->ToggleX(), b->StringPrefixX(), b->StringSuffixX(), &value[0], "INFO : x-coord text[%d] = '%s'\n"},
        {b->ToggleY(), b->StringPrefixY(), b->StringSuffixY(), &value[1], "INFO : y-coord text[%d] = '%s'\n"},
        {b->ToggleZ(), b->StringPrefixZ(), b->StringSuffixZ(), &value[2], "INFO : z-coord text[%d] = '%s'\n"},
        {b->ToggleI(), b->StringPrefixI(), b->StringSuffixI(), &zero, "INFO : i-coord text[%d] = '%s'\n"},
        {b->ToggleJ(), b->StringPrefixJ(), b->StringSuffixJ(), &zero, "INFO : j-coord text[%d] = '%s'\n"},
        {b->ToggleK(), b->StringPrefixK(), b->StringSuffixK(), &zero, "INFO : k-coord text[%d] = '%s'\n"},
        {b->ToggleLabel(), b->StringPrefixLabel(), b->StringSuffixLabel(), nullptr,
         "INFO : label-coord text[%d] = '%s'\n"},
        {b->ToggleLevel(), b->StringPrefixLevel(), b->StringSuffixLevel(), nullptr,
         "INFO : level-coord text[%d] = '%s'\n"}};
    // There is one entry more than finished lines, so lines[c] exists even if nothing was
    // appended. A component that is switched on but yields no text leaves c where it is, and the
    // next component uses the same line.
    std::vector<std::string> lines(1);
    int c = 0;
    for (const component& part : parts) {
      if (!part.on) continue;
      append_note_line_text(lines, c, part.prefix.GetLocaleText());
      if (part.value) append_note_line_text(lines, c, *part.value);
      append_note_line_text(lines, c, part.suffix.GetLocaleText());
      if (!lines[static_cast<size_t>(c)].empty()) {
        progress_debug(part.message, c, lines[static_cast<size_t>(c)].c_str());
        ++c;
        lines.resize(static_cast<size_t>(c) + 1);
      }
    }

    // If no component gave any text, the sub-texts already in the record stay as they are.
    if (c > 0) {
      gco::stxt* templ = nullptr;
      if (d->ntext > 0 && d->text && d->text[0] && d->text[0]->nstxt > 0 && d->text[0]->stxt &&
          d->text[0]->stxt[0]) {
        gco::Gco_char_block2* t = d->text[0];
        // Copied before the old sub-texts are freed, since it is one of them that gives the
        // template. Resetting nlines makes the new lines count from 1, and the copy's own codes
        // are emptied.
        templ = copy_dim2_text(t->stxt[0]);
        for (int i = 0; i < t->nstxt; ++i) free_dim2_stxt(&t->stxt[i]);
        delete[] t->stxt;
        t->stxt = nullptr, t->nstxt = 0, t->nlines = 0;
        if (templ) set_stxt_codes(templ, 0, nullptr);
      } else if (d->ntext > 0 && d->text && d->text[0]) {
        // A text without sub-texts has no template: the lines start from a default sub-text.
        templ = create_dim2_text(0);
      }
      add_text_lines_to_dim2(d, templ, lines, c);
      // Each new line received its own copy, so the template is still owned here.
      free_dim2_stxt(&templ);
    }

    for (int i = 0; i < n; ++i) get_pmi_leader_data(leaders->FindItem(i), block, gco_id, slot_index);
  } catch (const NXOpen::NXException& e) {
    pmi_report_nx_exception("ERROR : Exception thown in 'get_pmi_coordinate_note_data' for tag ",
                            static_cast<long long>(tag), e);
  } catch (...) {
    pmi_report_unknown_exception("ERROR : Unknown Exception thown for Coordinate Note PMI Tag ",
                                 static_cast<long long>(tag));
  }
  return 0;
}
