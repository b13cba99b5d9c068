/*
 * Completes the dimension2 record of a PMI note from its NX Open builder: text colour and height,
 * leaders and, depending on the note, tolerance values, a frame or symbol graphics.
 * get_pmi_note_data chooses a reader by the attribute's type, and each reader hands its
 * builder-making method, message texts and kind to the template read_note, which does the work.
 * The record must already stand in the block under gco_id, with its texts. Exceptions are reported
 * inside read_note, which returns 0 in any case, so a 0 does not prove that something was read.
 */
#include "dbio/src/UG/RD_UG/pmi/pmi_note_readers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "dbio/src/UG/RD_UG/dim2/dim2_pmi_builder_data.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_pmi_leader_data.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_coordinate_note.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_nx_report.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_symbol_graphics.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "platform/nxopen/nxopen.h"

namespace A = NXOpen::Annotations;

namespace {

// The record pointer carries no type of its own, so the header's type has to be checked before the
// cast. An absent slot, a slot without header or a record of another type gives null.
gco::dimension2* record_of(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || s->header->type != GCO_DIMENSION2) return nullptr;
  return static_cast<gco::dimension2*>(s->record);
}

// Destroys the builder if an NX call throws while it is in use. On the normal path read_note
// clears the pointer and destroys the builder itself.
struct builder_guard {
  NXOpen::Builder* b = nullptr;
  ~builder_guard() {
    if (b) b->Destroy();
  }
};

// A reader's texts: its name (for the NX Open exception line, unless nx_text is given) and
// the text for any other exception; trace: its Begin and End lines in the verbose trace.
struct reader_texts {
  const char* name;
  const char* other;
  const char* nx_text = nullptr;
  bool trace = false;
};

// True only when the option is set and reads "none" in any case: "None" matches, "none " does not.
// The length test comes first so that the loop stays inside the four-letter literal.
bool map_font_none() {
  if (!write_options.stroked_font_map_file_set) return false;
  const std::string& v = write_options.stroked_font_map_file;
  if (v.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(v[i])) != "none"[i]) return false;
  return true;
}

}  // namespace

// Compares with one height and writes another: sub-texts that differ from `compare` get `size` as
// height and width, while those already at `compare` keep theirs. The colour is set on all
// sub-texts, resized or not.
void pmi_note_lettering(gco::dimension2* d, int colour, double compare, double size) {
  // The first text decides: when it has no sub-texts nothing is changed, even if later texts have
  // some.
  if (!d || d->ntext < 1 || !d->text || !d->text[0] || d->text[0]->nstxt < 1 || !d->text[0]->stxt) return;
  for (int i = 0; i < d->ntext; ++i) {
    gco::Gco_char_block2* t = d->text[i];
    if (!t || !t->stxt) continue;
    for (int j = 0; j < t->nstxt; ++j) {
      gco::stxt* s = t->stxt[j];
      if (!s) continue;
      // The tiny addition keeps a difference of 1e-4 from counting as larger through rounding.
      if (std::fabs(s->params.height - compare) > 1e-4 + 1e-12) {
        // Logged for the very first sub-text only; the others are adjusted without a line.
        if (i == 0 && j == 0) progress_debug("INFO : adjusting text height from %f to %f\n", s->params.height, size);
        s->params.height = size, s->params.width = size;
      }
      s->params.colour = colour;
    }
  }
}

namespace {

// Selects the extra steps in read_note. plain and number have none: the number's value is logged
// by testing the builder's type, not the kind.
enum class kind { plain, balloon, surface_finish, locator, number };

// Fills the tolerance values of a surface finish. read_note is instantiated for each builder
// class, and the constexpr test keeps these calls from being compiled for builders that do not
// have them; for those the body is empty.
template <class B>
void finish_values(gco::dimension2* d, B* b) {
  if constexpr (std::is_same_v<B, A::SurfaceFinishBuilder>) {
    const int nx_type = b->ToleranceType();
    const double upper = b->Tolerance(), lower = b->LowerTolerance();
    const int finish = b->Finish();
    const std::string e = b->E().GetLocaleText();
    // Leaves the record as it was unless the finish is 3, 4 or 5, the E text is filled and a
    // tolerance type is set.
    if (finish < 3 || finish > 5 || e.empty() || nx_type == 0) return;
    // The new arrays are made before the old ones are released, so a failed allocation keeps the
    // record's present values. An appearance made on the way stays attached.
    auto* v = new (std::nothrow) double[1];
    auto* lo = new (std::nothrow) double[1];
    auto* up = new (std::nothrow) double[1];
    if (!d->appearance) d->appearance = new (std::nothrow) gco::dim2_appearance();
    if (d->appearance && !d->appearance->first_value) d->appearance->first_value = new (std::nothrow) gco::dim2_value_block();
    if (!v || !lo || !up || !d->appearance || !d->appearance->first_value) {
      delete[] v;
      delete[] lo;
      delete[] up;
      return;
    }
    // The record owns these arrays, and they must come from new[] because they are released with
    // delete[].
    delete[] d->value;
    delete[] d->lower_tol_value;
    delete[] d->upper_tol_value;
    // Only a leading number is read: "3.2 max" gives 3.2, and a text without one gives 0.
    v[0] = std::strtod(e.c_str(), nullptr), up[0] = upper, lo[0] = lower;
    d->value = v, d->lower_tol_value = lo, d->upper_tol_value = up, d->nvals = 1;
    gco::dim2_value_block* f = d->appearance->first_value;
    f->value_show = 1, f->tolerance_show = 'y', f->tolerance_site = 2;
    f->toler_precision = b->Style()->DimensionStyle()->ToleranceValuePrecision();
    // Indexed by the NX type: 1 becomes 5, 5 becomes 3 and 8 becomes 1. Entry 0 is padding, since
    // type 0 has already returned above.
    static const int types[9] = {0, 5, 6, 7, 8, 3, 4, 2, 1};
    if (nx_type >= 1 && nx_type <= 8) {
      f->tolerance_type = types[nx_type];
    } else {
      // The numbers stay stored, but neither value nor tolerance is shown, and tolerance_type
      // keeps what it had.
      f->value_show = 0, f->tolerance_show = 'n';
      progress_info("INFO : This Tolerance type for Material Modifier surface finish types currently not supported\n");
    }
  } else {
    (void)d, (void)b;
  }
}

// The common steps of every reader, with the kind's own between and after them.
template <class O, class B>
int read_note(tag_t tag, int gco_id, gco_block* block, int* slot_index, const reader_texts& t,
              B* (A::PmiAttributeCollection::*create)(O*), kind k) {
  // Needs both the reader's own flag and the session's debug state, so most readers leave no Begin
  // and End lines.
  const bool trace = t.trace && ug_read_state.debug;
  if (trace) progress_debug("DEBG : Begin %s\n", t.name);
  try {
    gco::dimension2* d = record_of(block, gco_id);
    NXOpen::Part* p = NXOpen::Session::GetSession()->Parts()->Display();
    // Null when the tag belongs to another class than the reader expects. Without record,
    // displayed part or object, nothing is done and the result is still 0.
    auto* o = dynamic_cast<O*>(NXOpen::NXObjectManager::Get(tag));
    if (d && p && o) {
      builder_guard g;
      // Calls the creation method passed in by the reader through a member pointer; O and B follow
      // from that method's signature.
      B* b = (p->PmiManager()->PmiAttributes()->*create)(o);
      // Handed to the guard at once, because any of the following NX calls may throw.
      g.b = b;
      if (k == kind::surface_finish) finish_values(d, b);
      if constexpr (std::is_same_v<B, A::PmiNumberBuilder>) progress_debug("INFO : Number value = %f\n", b->NumberValue());
      A::LetteringStyleBuilder* l = b->Style()->LetteringStyle();
      const NXOpen::NXColor::Rgb rgb = l->GeneralTextColor()->GetRgb();
      const int colour = pmi_gco_colour(rgb.R, rgb.G, rgb.B);
      progress_debug("INFO : RGB text colour (%f %f %f), gco_colour = %d)\n", rgb.R, rgb.G, rgb.B, colour);
      const double size = l->GeneralTextSize();
      // A balloon's new height is 1.2 times the NX size unless the font map option is "none", but
      // the comparison still uses the NX size. At size 3.5, a sub-text of height 3.0 becomes 4.2,
      // and one already at 3.5 stays at 3.5.
      pmi_note_lettering(d, colour, size, k == kind::balloon && !map_font_none() ? 1.2 * size : size);
      A::LeaderDataList* leaders = b->Leader()->Leaders();
      const int n = leaders->Length();
      for (int i = 0; i < n; ++i) get_pmi_leader_data(leaders->FindItem(i), block, gco_id, slot_index);
      // Cleared before the call, so that the guard cannot destroy the builder a second time, not
      // even if Destroy throws.
      g.b = nullptr;
      b->Destroy();
      // The leader reads may have grown the block: the record is looked up again.
      d = record_of(block, gco_id);
      // Set only for a record with exactly one text that has a sub-text, so a balloon with several
      // texts gets no frame.
      const gco::stxt* s = d && d->ntext == 1 && d->text && d->text[0] && d->text[0]->nstxt > 0 && d->text[0]->stxt
                               ? d->text[0]->stxt[0]
                               : nullptr;
      // Without a first sub-text there is no colour (nor size) for a frame: none is made.
      if (s && k == kind::balloon && !d->text[0]->frame) {
        double box[8];
        gco_slot* slot = gco_slot_at(block, gco_id);
        double width = 0.0;
        // The stored extents are preferred: box[0] 10 and box[2] 30 give width 20 and a frame of
        // 23. Without them the width is estimated from the characters: height 3.5, 4 characters
        // and spacing 1 give 14 and a frame of 16.1.
        if (slot && get_dim_extents_attr(slot->attrs, box) == 1) width = std::fabs(box[0] - box[2]);
        else width = s->params.height * (s->string ? s->string->nchars : 0) * s->params.inter_char_spacing;
        // If the frame cannot be made, the note simply stays without one.
        auto* f = new (std::nothrow) gco::dim2_frame();
        if (f) {
          // Length and height both come from the text's width, so the frame is as high as it is
          // long whatever the text's height.
          f->type = 7, f->length = 1.15 * width, f->height = 1.15 * width, f->end_size = -1.0;
          // The colour was put on the sub-text by pmi_note_lettering, which therefore has to run
          // before the frame is made.
          f->colour = f->int_colour = s->params.colour;
          f->line_font = 1, f->line_density = 1, f->line_width = 0.0, f->ngraphics = 0, f->graphics = nullptr;
          d->text[0]->frame = f;
        }
      }
      // These calls take the block and the id, not the record pointer, and come last; anything
      // added after them should look the record up again before using it.
      if (k == kind::surface_finish && !write_options.stroke_pmi) get_surface_finish_graphics(block, gco_id);
      if (k == kind::locator) get_locator_designator_graphics(block, gco_id);
    }
  } catch (const NXOpen::NXException& e) {
    // The line is built from the reader's name unless the reader brings a complete text of its
    // own, as the URL note does.
    const std::string text = t.nx_text ? t.nx_text : std::string("ERROR : Exception thown in '") + t.name + "' for tag ";
    pmi_report_nx_exception(text.c_str(), static_cast<long long>(tag), e);
  } catch (...) {
    pmi_report_unknown_exception(t.other, static_cast<long long>(tag));
  }
  if (trace) progress_debug("DEBG : End %s [0]\n", t.name);
  return 0;
}

using PC = A::PmiAttributeCollection;

}  // namespace

// This reader and the ones below only choose the builder-making method, the message texts and the
// kind. A further note type needs such a reader and a case in get_pmi_note_data.
int get_pmi_specific_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return read_note(tag, gco_id, block, slot_index,
                   {"get_pmi_specific_note_data", "ERROR : Unknown Exception thown for Specific Note PMI Tag "},
                   &PC::CreateSpecificNoteBuilder, kind::plain);
}
int get_pmi_generic_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return read_note(tag, gco_id, block, slot_index,
                   {"get_pmi_generic_note_data", "ERROR : Unknown Exception thown for Generic Note PMI Tag "},
                   &PC::CreateGeneralNoteBuilder, kind::plain);
}
int get_pmi_enterprise_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return read_note(tag, gco_id, block, slot_index,
                   {"get_pmi_enterprise_note_data", "ERROR : Unknown Exception thown for Enterprise Note PMI Tag "},
                   &PC::CreateEnterpriseIdentificationBuilder, kind::plain);
}
int get_pmi_part_identification_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return read_note(tag, gco_id, block, slot_index,
                   {"get_pmi_part_identification_note_data", "ERROR : Unknown Exception thown for Part Id Note PMI Tag "},
                   &PC::CreatePartIdentificationBuilder, kind::plain);
}
int get_pmi_material_specification_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return read_note(tag, gco_id, block, slot_index,
                   {"get_pmi_material_specification_note_data",
                    "ERROR : Unknown Exception thown for Material Specification PMI Tag "},
                   &PC::CreateMaterialSpecificationBuilder, kind::plain);
}
int get_pmi_process_specification_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return read_note(tag, gco_id, block, slot_index,
                   {"get_pmi_process_specification_note_data",
                    "ERROR : Unknown Exception thown for Proess Specification PMI Tag "},
                   &PC::CreateProcessSpecificationBuilder, kind::plain);
}
int get_pmi_integer_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return read_note(tag, gco_id, block, slot_index,
                   {"get_pmi_integer_note_data", "ERROR : Unknown Exception thown for Integer Note PMI Tag "},
                   &PC::CreatePmiIntegerBuilder, kind::plain);
}
int get_pmi_string_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return read_note(tag, gco_id, block, slot_index,
                   {"get_pmi_string_note_data", "ERROR : Unknown Exception thown for String Note PMI Tag "},
                   &PC::CreatePmiStringBuilder, kind::plain);
}
int get_pmi_number_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return read_note(tag, gco_id, block, slot_index,
                   {"get_pmi_number_note_data", "ERROR : Unknown Exception thown for Number Note PMI Tag "},
                   &PC::CreatePmiNumberBuilder, kind::number);
}
// Gives the third text as well, so the line for an NX exception is taken from there and not built
// from the name.
int get_pmi_url_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return read_note(tag, gco_id, block, slot_index,
                   {"get_pmi_url_note_data", "ERROR : Unknown Exception thown for PMI URL Note Tag ",
                    "ERROR : Exception thown in ''get_pmi_url_note_data' for tag "},
                   &PC::CreatePmiUrlNoteBuilder, kind::plain);
}
int get_pmi_export_control_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return read_note(tag, gco_id, block, slot_index,
                   {"get_pmi_export_control_note_data", "ERROR : Unknown Exception thown for Export Control PMI Tag "},
                   &PC::CreateExportControlBuilder, kind::plain);
}
int get_pmi_government_security_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return read_note(tag, gco_id, block, slot_index,
                   {"get_pmi_government_security_note_data",
                    "ERROR : Unknown Exception thown for Govmt Security PMI Tag "},
                   &PC::CreateGovernmentSecurityInformationBuilder, kind::plain);
}
int get_pmi_company_proprietary_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return read_note(tag, gco_id, block, slot_index,
                   {"get_pmi_company_proprietary_note_data", "ERROR : Unknown Exception thown for PMI Tag "},
                   &PC::CreateCompanyProprietaryInformationBuilder, kind::plain);
}
// The texts are initialised by position, so the null before `true` has to stay: it keeps the built
// exception line and lets the trace flag be reached.
int get_pmi_balloon_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return read_note(tag, gco_id, block, slot_index,
                   {"get_pmi_balloon_note_data", "ERROR : Unknown Exception thown for PMI Tag ", nullptr, true},
                   &PC::CreateBalloonNoteBuilder, kind::balloon);
}
// The surface finish kind adds the tolerance values before the lettering and, when PMI is not
// stroked, the symbol's graphics at the end.
int get_pmi_surface_finish_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return read_note(tag, gco_id, block, slot_index,
                   {"get_pmi_surface_finish_data", "ERROR : Unknown Exception thown for Surface Finish PMI Tag ",
                    nullptr, true},
                   &PC::CreateSurfaceFinishBuilder, kind::surface_finish);
}
// The locator kind adds its symbol graphics whatever the stroke option says, unlike the surface
// finish.
int get_pmi_locator_designator_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index) {
  return read_note(tag, gco_id, block, slot_index,
                   {"get_pmi_locator_designator_note_data",
                    "ERROR : Unknown Exception thown for Locator Designator PMI Tag ", nullptr, true},
                   &PC::CreateLocatorDesignatorBuilder, kind::locator);
}

// Types with a reader of their own return its result at once. Only types 0, 1 and 14 leave the
// switch and reach the test of the type name at the end.
int get_pmi_note_data(tag_t tag, const nx_pd_attribute* attr, int gco_id, gco_block* block, int* slot_index) {
  if (!attr) return -1;
  int result = 0;
  switch (attr->type) {
    case 0:
    case 14: break;
    case 1:
      // A type 1 attribute is read by the type of its first value; further values are not looked
      // at. Without values no reader runs and the result stays 0.
      if (attr->num_values > 0 && attr->values) {
        switch (attr->values[0].type) {
          case 0: result = get_pmi_integer_note_data(tag, gco_id, block, slot_index); break;
          case 1: result = get_pmi_number_note_data(tag, gco_id, block, slot_index); break;
          case 2: result = get_pmi_string_note_data(tag, gco_id, block, slot_index); break;
          case 4: result = get_pmi_url_note_data(tag, gco_id, block, slot_index); break;
          // Value type 3 ends here too. The -1 is not final, since the type name is still tested
          // below.
          default: result = -1;
        }
      }
      break;
    case 2: return get_pmi_string_note_data(tag, gco_id, block, slot_index);
    case 3: return get_pmi_integer_note_data(tag, gco_id, block, slot_index);
    case 4: return get_pmi_number_note_data(tag, gco_id, block, slot_index);
    case 5: return get_pmi_enterprise_note_data(tag, gco_id, block, slot_index);
    case 6: return get_pmi_part_identification_note_data(tag, gco_id, block, slot_index);
    case 7: return get_pmi_material_specification_note_data(tag, gco_id, block, slot_index);
    case 8: return get_pmi_process_specification_note_data(tag, gco_id, block, slot_index);
    case 9: return get_pmi_surface_finish_data(tag, gco_id, block, slot_index);
    case 10: return get_pmi_generic_note_data(tag, gco_id, block, slot_index);
    case 11: return get_pmi_specific_note_data(tag, gco_id, block, slot_index);
    case 12: return get_pmi_balloon_note_data(tag, gco_id, block, slot_index);
    case 13: return get_pmi_locator_designator_note_data(tag, gco_id, block, slot_index);
    case 15: return get_pmi_export_control_note_data(tag, gco_id, block, slot_index);
    case 16: return get_pmi_government_security_note_data(tag, gco_id, block, slot_index);
    case 17: return get_pmi_company_proprietary_note_data(tag, gco_id, block, slot_index);
    // Returns before the type name is looked at, so an unknown type gives -1 even when it is named
    // "Coordinate Note".
    default: return -1;
  }
  // Replaces any earlier result: a type 1 attribute of this name whose first value has type 3
  // returns what the coordinate reader gives, not -1. If a value reader has already run, the
  // coordinate reader runs after it on the same record.
  if (attr->type_name && std::strcmp(attr->type_name, "Coordinate Note") == 0)
    result = get_pmi_coordinate_note_data(tag, gco_id, block, slot_index);
  return result;
}
