/*
 * Reads custom symbols, 3D centerlines and cutting plane symbols from NX. A custom symbol is
 * smashed into simple objects under an undo mark, and each object goes by its type to a converter
 * that adds either 2D graphics to the record or pcurve entities to the block, as
 * nx_read_options.pmi_pcurves decides. A centerline's end points are taken from the text of an NX
 * information listing, written to a temporary file and parsed by get_listing_point. A cutting
 * plane symbol is just logged. On the pcurve paths *running_index is the shared slot counter,
 * moved on as entities are added. The tag readers print an exception to standard output and still
 * return 0.
 */
#include "dbio/src/UG/RD_UG/pmi/pmi_custom_symbols.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_pmi_leader_data.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_segments.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_dim2_curves.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_undo_guard.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_view_orient.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_listing.h"
#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dimension2_ops.h"
#include "gco/vector_algebra.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/nxopen_pmi_kinds.h"
#include "platform/nxopen/nxopen_section_symbols.h"
#include "platform/nxopen/uf.h"

namespace {

bool trace_on() { return ug_read_state.trace != 0; }

// Packs components from 0 to 1 into one number with red in the highest byte. The casts cut off the
// fraction: (1.0, 0.5, 0.0) gives 255, 127, 0 and so 255 * 65536 + 127 * 256 = 16744192.
int packed(const NXOpen::NXColor::Rgb& c) {
  return static_cast<int>(c.R * 255.0) * 65536 + static_cast<int>(c.G * 255.0) * 256 +
         static_cast<int>(c.B * 255.0);
}

gco::Gco_char_block2* first_text(gco::dimension2* d) {
  return d && d->ntext > 0 && d->text ? d->text[0] : nullptr;
}

// Reaches the sub-texts of every text in the record, but does nothing at all unless the first text
// has a sub-text. Null texts and sub-texts are passed over.
void colour_sub_texts(gco::dimension2* d, int colour) {
  gco::Gco_char_block2* t = first_text(d);
  if (!t || t->nstxt <= 0 || !t->stxt || !t->stxt[0]) return;
  for (int i = 0; i < d->ntext; ++i) {
    gco::Gco_char_block2* b = d->text[i];
    for (int k = 0; b && b->stxt && k < b->nstxt; ++k)
      if (b->stxt[k]) b->stxt[k]->params.colour = colour;
  }
}

// A drafting aid of the smash read into the record, shifted into the text's plane when its
// matrix differs from the text's (compared as `transposed`) and orient_pmi_in_view is on.
void read_drafting_aid(tag_t aid, gco::dimension2* d, bool pcurves, double box_length, double box_height) {
  // Marks where the aid's own graphics will begin. The shift at the end starts from this index, so
  // graphics from earlier objects are not moved again.
  const int before = d->ngraphics;
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  char radius[32] = "", diameter[32] = "";
  report_uf_error("UF_DRF_ask_object_preferences",
                  UF_DRF_ask_object_preferences(aid, mpi, mpr, radius, diameter));
  // The rows of a are the columns of the text's orient, for example a[1] = orient[1][0]. Without a
  // text it stays the identity.
  double a[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (gco::Gco_char_block2* t = first_text(d))
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[3 * i + j] = t->orient[j][i];
  double o[3] = {0, 0, 0};
  report_uf_error("UF_DRF_ask_origin", UF_DRF_ask_origin(aid, o));
  progress_debug("INFO : Custom tag origin - (orig) (%f %f %f)\n", o[0], o[1], o[2]);
  // Stays the identity when NX gives no matrix for the aid, so the comparison below still has
  // something to work on.
  double v[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  tag_t matrix = NULL_TAG;
  int st = UF_CSYS_ask_matrix_of_object(aid, &matrix);
  report_uf_error("UF_CSYS_ask_matrix_of_object", st);
  if (st == 0) report_uf_error("UF_CSYS_ask_matrix_values", UF_CSYS_ask_matrix_values(matrix, v));
  progress_debug("INFO : ann (tag %d) matrix :\n", static_cast<int>(aid));
  for (int r = 0; r < 3; ++r) progress_debug("%f %f %f\n", v[3 * r], v[3 * r + 1], v[3 * r + 2]);
  double vt[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) vt[3 * i + j] = v[3 * j + i];
  // The form of the aid's matrix that is compared depends on the reader: v itself for pcurves, its
  // transpose vt otherwise. The shift further down uses vt in both cases.
  const bool same = matrices_match(a, pcurves ? v : vt, 0.2) == 1;
  const int mask[4] = {1, 1, 1, 1};
  // Nothing has to be turned, or turning is switched off: the graphics go into the record where NX
  // has them.
  if (same || !nx_read_options.orient_pmi_in_view) {
    dr_ug_dim2_ann_data(aid, 2, d, mask, mpi, mpr, nullptr);
    return;
  }
  // The angles and flips, and with them box_length and box_height, are for the log. The shift
  // applied below does not depend on them.
  if (pcurves) {
    double angle[3];
    for (int r = 0; r < 3; ++r) angle[r] = vec_angle(a + 3 * r, v + 3 * r);
    progress_debug("INFO : Ann-View Vector angle diff (X Y Z) = %f %f %f\n", angle[0], angle[1], angle[2]);
    const int xflip = angle[0] > 0.001, yflip = std::fabs(angle[1] - 4.0 * std::atan(1.0)) < 0.001;
    progress_debug("INFO : xflip = %d, yflip = %d\n", xflip, yflip);
    progress_debug("INFO : Org shift %f %f %f\n", xflip ? box_length : 0.0, yflip ? -box_height : 0.0, 0.0);
  }
  // Takes the aid's origin through vt and then through a; the shift is how far that moves it. With
  // v the identity, a text turned by 180 degrees about z and o = (3, 2, 0), the result is (-3, -2,
  // 0) and the shift (-6, -4, 0).
  double w[3], s[3];
  mat3_mult_vec(vt, o, w);
  mat3_mult_vec(a, w, s);
  for (int k = 0; k < 3; ++k) s[k] -= o[k];
  if (pcurves) progress_debug("INFO : Org shift %f %f %f\n", s[0], s[1], s[2]);
  dr_ug_dim2_ann_data(aid, 2, d, mask, mpi, mpr, nullptr);
  // Just the x and y parts of the shift are used, as the graphics are flat. A line moves with both
  // ends and an arc with its origin; graphics of other sub-types stay as they were read.
  for (int i = before; i < d->ngraphics; ++i) {
    gco::graphics* g = d->graphics[i];
    if (!g) continue;
    if (g->sub_type == 0) {
      g->dim_graphics.dim_line.start.x += s[0], g->dim_graphics.dim_line.start.y += s[1];
      g->dim_graphics.dim_line.end.x += s[0], g->dim_graphics.dim_line.end.y += s[1];
    } else if (g->sub_type == 1) {
      g->dim_graphics.dim_arc.origin.x += s[0], g->dim_graphics.dim_arc.origin.y += s[1];
    }
  }
  if (pcurves)
    progress_debug("INFO : No of graphics added from exploded draft aid = %d (%d - %d)\n",
                   d->ngraphics - before, before, d->ngraphics);
}

int read_custom(tag_t tag, gco::dimension2* d, gco_block* block, int* running_index, bool pcurves) {
  const char* reader = pcurves ? "get_custom_data_pcurves" : "get_custom_data";
  if (trace_on()) progress_debug("DEBG : Begin %s\n", reader);
  // The counter moves on while pcurves are added, so the annotation's own slot number is kept here
  // for the extents and the leaders. It is -1 when there is no counter.
  const int annotation = running_index ? *running_index : -1;
  try {
    NXOpen::Session* s = NXOpen::Session::GetSession();
    NXOpen::Part* part = pcurves ? s->Parts()->Work() : s->Parts()->Display();
    auto* symbol = dynamic_cast<NXOpen::Annotations::CustomSymbol*>(NXOpen::NXObjectManager::Get(tag));
    if (symbol && part) {
      // Declared first, so undone last: after both builders are destroyed.
      pmi_undo_guard mark(s, pcurves ? "Smash Custom Symbol" : "Custom", reader, pmi_undo_guard::kLastVisible);
      NXOpen::Annotations::CustomSymbolCollection* symbols = part->Annotations()->CustomSymbols();
      NXOpen::Annotations::PmiCustomSymbolBuilder* cb = symbols->CreatePmiCustomSymbolBuilder(symbol);
      pmi_builder_guard custom_builder(cb);
      const NXOpen::NXColor::Rgb rgb = cb->Style()->LetteringStyle()->GeneralTextColor()->GetRgb();
      const int colour = packed(rgb);
      progress_debug("INFO : RGB text colour (%f %f %f), gco_colour = %d)\n", rgb.R, rgb.G, rgb.B, colour);
      colour_sub_texts(d, colour);
      double box_length = 0.0, box_height = 0.0;
      if (pcurves) {
        double ext[8];
        const gco_slot* slot = gco_slot_at(block, annotation);
        // Uses the corner order bottom-left, bottom-right, top-left: 0,0, 10,0, 0,4 gives a length
        // of 10 and a height of 4. Without the attribute both stay 0.
        if (slot && get_dim_extents_attr(slot->attrs, ext) == 0) {
          box_length = ext[2] - ext[0];
          box_height = ext[5] - ext[1];
          progress_debug("INFO : dim_extents => box length = %f, box_height = %f\n", box_length, box_height);
        }
      }
      NXOpen::Annotations::SmashCustomSymbolBuilder* sb = symbols->CreateSmashCustomSymbolBuilder(nullptr);
      pmi_builder_guard smash_builder(sb);
      // The smash builder was created for no symbol in particular, so its selection is set to this
      // one before it is validated.
      sb->Symbol()->Clear();
      sb->Symbol()->Add(symbol);
      if (!sb->Validate()) {
        progress_error("INFO : Custom symbol (Tag %d) cannot be smashed (invalid)\n", static_cast<int>(tag));
      } else {
        // The symbol is really broken up in the part here. The new objects last until the undo
        // mark goes out of scope, so everything wanted from them has to be read inside this block.
        sb->Commit();
        const std::vector<NXOpen::NXObject*> objects = sb->GetCommittedObjects();
        progress_debug("INFO : No of smashed objects = %d\n", static_cast<int>(objects.size()));
        for (size_t i = 0; i < objects.size(); ++i) {
          const tag_t t = objects[i] ? objects[i]->Tag() : NULL_TAG;
          // The first empty object ends the loop; objects after it are not read.
          if (t == NULL_TAG) break;
          int type = 0, subtype = 0;
          if (UF_OBJ_ask_type_and_subtype(t, &type, &subtype) == 0) {
            if (pcurves) {
              progress_debug("INFO : Object %d, tag %d is type, subtype %d, %d\n", static_cast<int>(i),
                             static_cast<int>(t), type, subtype);
            } else {
              progress_debug("INFO : Object %d, Tag %d is type, subtype %d %d ", static_cast<int>(i),
                             static_cast<int>(t), type, subtype);
              nx_obj_disp_props props;
              const int sp = UF_OBJ_ask_display_properties(t, &props);
              if (sp != 0 && ug_read_state.debug) report_uf_error("UF_OBJ_ask_display_properties", sp);
              if (sp == 0) progress_debug("colour %d (RGB colour %d)", props.color, get_ug_colour_rgb(props.color));
              progress_debug("\n");
            }
          }
          // The two modes accept different curves: conics are taken as pcurves, while in 2D mode
          // they fall through to the message at the end. Drafting aids and sketches are read in
          // both.
          if (pcurves && (type == UF_line_type || type == UF_circle_type || type == UF_conic_type)) {
            add_curve_pcurves_data_to_dim2(t, d, block, running_index);
          } else if (!pcurves && type == UF_line_type) {
            add_line_to_dim2(t, d);
          } else if (!pcurves && type == UF_circle_type) {
            add_arc_to_dim2(t, d);
          } else if (type == UF_drafting_entity_type) {
            read_drafting_aid(t, d, pcurves, box_length, box_height);
          } else if (type == UF_sketch_type) {
            if (pcurves)
              add_sketch_pcurves_to_dim2(t, d, block, running_index);
            else
              add_sketch_to_dim2(t, d);
          } else {
            progress_info("INFO : Smash entities type %d not currently supported\n", type);
          }
        }
      }
      if (pcurves && block && running_index) {
        const gco_slot* at = gco_slot_at(block, *running_index);
        // If the counter has moved and stands on a used slot, it steps on so that the leaders do
        // not start there: from annotation slot 5 with the counter at a used slot 7, it goes to 8.
        // A counter that has not moved is left alone.
        if (*running_index > annotation && at && at->id >= 0) ++*running_index;
        // The leaders name the annotation's slot, which holds the record from now on.
        gco_slot* own = annotation >= 0 && annotation < block->capacity ? &block->slots[annotation] : nullptr;
        // The slot is taken over only if it is empty or already holds this record. If another
        // record is there, it is not overwritten and the leaders are not read either.
        if (own && (!own->record || own->record == d)) {
          own->record = d;
          NXOpen::Annotations::LeaderDataList* leaders = cb->Leader()->Leaders();
          for (int k = 0; k < leaders->Length(); ++k)
            get_pmi_leader_data(leaders->FindItem(k), block, annotation, running_index);
        }
      }
    }
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'get_custom_data' for tag " << tag << " Message : " << e.Message()
              << " Code : " << e.ErrorCode() << "\n";
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for Custom PMI Tag " << tag;
  }
  if (trace_on()) progress_debug("DEBG : End %s [0]\n", reader);
  return 0;
}

// A file of its own in the temporary folder, removed with the object.
class listing_file {
 public:
  // mkstemp creates the file and replaces the X characters in place, so it needs a writable copy
  // with a terminating zero. The descriptor is closed at once because the file is used by name
  // from here on. If creation fails, the path stays empty, which get_centerline_data tests for.
  listing_file() {
    std::string name = get_temp_dir_path() + "tstmpXXXXXX";
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    const int fd = mkstemp(buf.data());
    if (fd < 0) return;
    close(fd);
    path_ = buf.data();
  }
  ~listing_file() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  // A copy would hold the same path, and the first of the two to go would remove the file under
  // the other.
  listing_file(const listing_file&) = delete;
  listing_file& operator=(const listing_file&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Back to the window device on every exit.
struct listing_to_window {
  NXOpen::ListingWindow* window;
  ~listing_to_window() {
    // The destructor may run while an NX exception is already on its way out; a second one leaving
    // it would end the program.
    try {
      window->SelectDevice(NXOpen::ListingWindow::DeviceTypeWindow, "");
    } catch (...) {
    }
  }
};

// Reads the number behind the last '=' of the line: "XC = 12.5 mm" gives 12.5. Text without '=' or
// with no number after it gives false and leaves *out alone.
bool listing_value(const char* line, double* out) {
  const char* eq = std::strrchr(line, '=');
  if (!eq) return false;
  char* end = nullptr;
  const double v = std::strtod(eq + 1, &end);
  if (end == eq + 1) return false;
  *out = v;
  return true;
}

}  // namespace

int get_pmi_custom_data(tag_t tag, gco::dimension2* d, gco_block* block, int* running_index) {
  if (trace_on()) progress_debug("DEBG : Begin get_pmi_custom_data\n");
  // The option picks the reader for the whole symbol. The 2D reader gets neither block nor
  // counter, as it adds nothing outside the record.
  const int result = nx_read_options.pmi_pcurves ? get_custom_data_pcurves(tag, d, block, running_index)
                                                 : get_custom_data(tag, d);
  if (trace_on()) progress_debug("DEBG : End get_pmi_custom_data [%d]\n", result);
  return result;
}

int get_custom_data(tag_t tag, gco::dimension2* d) { return read_custom(tag, d, nullptr, nullptr, false); }

int get_custom_data_pcurves(tag_t tag, gco::dimension2* d, gco_block* block, int* running_index) {
  return read_custom(tag, d, block, running_index, true);
}

int get_listing_point(const char* path, const char* keyword, double point[3]) {
  if (!path || !keyword || !point) return 0;
  FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  // fgets hands over a line of more than 396 characters in pieces, and each piece is then looked
  // at as a line of its own.
  char line[397];
  bool in_block = false;
  int got = 0;
  double p[3] = {0, 0, 0};
  while (got < 3 && std::fgets(line, sizeof line, f)) {
    if (!in_block) {
      // The match is case-sensitive and may sit anywhere in the line. The line with the keyword is
      // not skipped: it goes on to the XC test and may hold the first value itself.
      if (!std::strstr(line, keyword)) continue;
      in_block = true;
    }
    // Just the first value is found by its label; the next two are taken from the lines that
    // follow directly. "Start Point", "XC = 1", "YC = 2", "ZC = 3" gives (1, 2, 3).
    if (got == 0 && !std::strstr(line, "XC")) continue;
    // A line without a number ends the search for good, so values from a later block cannot be
    // mixed in.
    if (!listing_value(line, &p[got])) break;
    ++got;
  }
  std::fclose(f);
  // The caller's point is written once all three values are there; a partial read leaves it
  // unchanged.
  if (got < 3) return 0;
  for (int k = 0; k < 3; ++k) point[k] = p[k];
  return 1;
}

int get_centerline_data(tag_t tag, gco::dimension2* d, gco_block* block, int* running_index) {
  if (trace_on()) progress_debug("DEBG : Begin get_centerline_data\n");
  // Stands outside the try block, so it outlives the builder and the listing, and the file is
  // removed on every way out of the function.
  const listing_file file;
  try {
    NXOpen::Session* s = NXOpen::Session::GetSession();
    NXOpen::Part* part = s->Parts()->Display();
    auto* line = dynamic_cast<NXOpen::Annotations::Centerline3d*>(NXOpen::NXObjectManager::Get(tag));
    if (line && part) {
      pmi_builder_guard guard;
      NXOpen::Annotations::PmiCenterline3dBuilder* b =
          part->Annotations()->Centerlines()->CreatePmiCenterline3dBuilder(line);
      guard.reset(b);
      double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
      bool found = false;
      if (file.path().empty()) {
        progress_error("ERROR: no listing file for centerline %d\n", static_cast<int>(tag));
      } else {
        {
          // The inner braces matter: at their end the listing goes back to the window and standard
          // output is restored, before the file is opened for reading below. Output is silenced
          // only when not running inside an NX session.
          listing_to_window back{s->ListingWindow()};
          s->ListingWindow()->SelectDevice(NXOpen::ListingWindow::DeviceTypeFile, file.path());
          std::optional<stdout_silence> quiet;
          if (!ug_read_state.in_session) quiet.emplace();
          s->Information()->DisplayObjectsDetails({line});
        }
        // The same file is read twice from the top, once for each keyword. If either point is
        // missing, found stays false; the colour is still set but no curve is made.
        if (!get_listing_point(file.path().c_str(), "Start", start)) {
          progress_error("ERROR: getting centerline START/end points\n");
        } else if (!get_listing_point(file.path().c_str(), "End", end)) {
          progress_error("ERROR: getting centerline start/END points\n");
        } else {
          found = true;
        }
      }
      const NXOpen::NXColor::Rgb rgb = b->Settings()->Color()->GetRgb();
      const int colour = packed(rgb);
      progress_debug("INFO : RGB text colour (%f %f %f), gco_colour = %d)\n", rgb.R, rgb.G, rgb.B, colour);
      gco::Gco_char_block2* t = first_text(d);
      // The text is put at the origin with an identity orientation, so the record brings no offset
      // or rotation of its own to the end points.
      if (t && t->nstxt > 0 && t->stxt && t->stxt[0]) {
        t->stxt[0]->params.colour = colour;
        for (int i = 0; i < 3; ++i) {
          t->origin[i] = 0.0;
          for (int j = 0; j < 3; ++j) t->orient[i][j] = i == j ? 1.0 : 0.0;
        }
      }
      if (found && block && running_index) {
        const double points[6] = {start[0], start[1], start[2], end[0], end[1], end[2]};
        // Raised first, so that the curve goes into the slot after the one the counter stood on.
        // The 2 passed below is the number of points, not of coordinates.
        ++*running_index;
        add_points_as_pcurves_to_dim2(block, running_index, d, points, 2);
      }
    }
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'get_centerline_data' for tag " << tag << " Message : " << e.Message()
              << " Code : " << e.ErrorCode() << "\n";
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for CenterLine PMI Tag " << tag;
  }
  if (trace_on()) progress_debug("DEBG : End get_centerline_data [0]\n");
  return 0;
}

void log_cutting_plane_symbol(NXOpen::Annotations::CuttingPlaneSymbol* symbol) {
  if (!symbol) return;
  const tag_t tag = symbol->Tag();
  int status = 0;
  char name[NXK_TEXT_BUFSIZE] = "";
  tag_t view = NULL_TAG;
  int type = 0, subtype = 0;
  // Each call needs the result of the one before: the tag gives the view's name, the name gives
  // the view's tag, and that gives type and subtype. The && chain stops at the first one that
  // fails.
  if (uc6409(tag, &status, name) == 0 && status == 1 && UF_VIEW_ask_tag_of_view_name(name, &view) == 0 &&
      UF_VIEW_ask_type(view, &type, &subtype) == 0)
    progress_debug("INFO : View Type, Subtype = %d %d\n", type, subtype);
  // A lightweight section's view: the section's symbol text and its size.
  if (subtype == UF_VIEW_LW_SECTION_SUBTYPE) {
    NXOpen::Part* part = NXOpen::Session::GetSession()->Parts()->Display();
    NXOpen::LightweightSection* section = nullptr;
    // Caught here rather than by the caller, so that an unknown name skips the section's text and
    // the planes and views below are still logged.
    try {
      if (part) section = part->PmiManager()->PmiLightweightSections()->FindObject(name);
    } catch (const NXOpen::NXException&) {
      section = nullptr;  // no section of that name
    }
    if (section) {
      NXOpen::LightweightSectionBuilder* b = part->PmiManager()->PmiLightweightSections()->CreateLightweightSectionBuilder(section);
      struct destroy_on_exit {
        NXOpen::Builder* b;
        ~destroy_on_exit() {
          try {
            b->Destroy();
          } catch (...) {
            // Leaving already; nothing more to do with the builder.
          }
        }
      } guard{b};
      // Read after the guard is in place, so an exception from any of these calls still destroys
      // the builder.
      NXOpen::Annotations::CuttingPlaneSymbolBuilder* cps = b->CuttingPlaneSymbol();
      const double size = cps->Style()->LetteringStyle()->GeneralTextSize();
      const std::string text = cps->CuttingPlaneSymbolText().GetLocaleText();
      progress_debug("INFO :  cuttingPlane Text '%s'\n", text.c_str());
      progress_debug("     :  cuttingPlane Text Size = %f\n", size);
    }
  }
  // Asked as NX offers it: through the symbol's class and through the annotation's.
  NXOpen::Annotations::Annotation* annotation = symbol;
  // The two calls may return the same plane, which is then logged twice; a null one is skipped.
  NXOpen::Annotations::Xform* const planes[2] = {symbol->AnnotationPlane(), annotation->AnnotationPlane()};
  for (NXOpen::Annotations::Xform* plane : planes) {
    if (!plane) continue;
    int plane_type = 0, plane_subtype = 0;
    UF_OBJ_ask_type_and_subtype(plane->Tag(), &plane_type, &plane_subtype);
    progress_debug("INFO : Plane Tag %d, Type %d %d\n", static_cast<int>(plane->Tag()), plane_type, plane_subtype);
  }
  const std::vector<NXOpen::View*> views = symbol->GetViews();
  progress_debug("INFO : No of views for CuttingPlane Symbol = %d\n", static_cast<int>(views.size()));
  for (size_t i = 0; i < views.size(); ++i)
    progress_debug("INFO : View %d, Tag %d, Name '%s'\n", static_cast<int>(i),
                   static_cast<int>(views[i] ? views[i]->Tag() : NULL_TAG),
                   views[i] ? views[i]->Name().GetText() : "");
}

// The record, block and counter are left unnamed because nothing is stored for this symbol. A tag
// of another class becomes null in the cast, and the logging function returns on that at once.
int get_cutting_plane_symbol(tag_t tag, gco::dimension2*, gco_block*, int*) {
  try {
    log_cutting_plane_symbol(
        dynamic_cast<NXOpen::Annotations::CuttingPlaneSymbol*>(NXOpen::NXObjectManager::Get(tag)));
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'get_cutting_plane_symbol' for tag " << tag << " Message : "
              << e.Message() << " Code : " << e.ErrorCode() << "\n";
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for Cutting Plane Symbol PMI Tag " << tag;
  }
  return 0;
}
