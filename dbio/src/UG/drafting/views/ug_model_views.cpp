// NX modelling views made from GCO 3D views: the work view shaped from the neutral view
// "Dummy" and saved under the GCO name; PMI of other views erased from the standard views.

#include <cctype>
#include <cmath>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "dbio/src/UG/drafting/views/ug_views.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/records/view_3d.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr int32_t kLayMask = 20141222;  // QV_GCO_VIEW_3D_LAYMASK
constexpr size_t kNameCut = 384;
const char* const kDummy = "Dummy";

bool same_nocase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  return true;
}

// The seven standard names taken without regard to case; Trimetric only as written, unless
// `any_case`.
bool standard_name(const std::string& name, bool any_case) {
  // NX's own model views, TFR-ISO and TFR-TRI among them: a GCO view of such a name would
  // meet the part's view of that name and not be made.
  static const char* const k_names[] = {"Back", "Bottom", "Front", "Left", "Right", "Top", "Isometric", "TFR-ISO",
                                        "TFR-TRI"};
  for (const char* n : k_names)
    if (same_nocase(name, n)) return true;
  return any_case ? same_nocase(name, "Trimetric") : name == "Trimetric";
}

void set_record_name(gco::view_3d* rec, const std::string& name) {
  char* text = new char[name.size() + 1];
  std::memcpy(text, name.c_str(), name.size() + 1);
  delete[] rec->name;
  rec->name = text;
}

void copy_name(char* buffer, const std::string& name) {
  std::snprintf(buffer, NXK_TEXT_BUFSIZE, "%s", name.c_str());
}

// Saves the work view as "Dummy"; the flag tells it exists.
void save_dummy() {
  const int st = uc6450("", kDummy, 1, 1);
  if (st != 0)
    progress_error("Error %d creating dummy view\n", st);
  else
    ug_write_state.dummy_view_created = 1;
}

// Makes "Dummy" (made when missing) the work view; its name into work_view_name.
void use_dummy_view(char* work_view_name) {
  auto& ws = ug_write_state;
  if (!ws.dummy_view_created) {
    tag_t dummy = 0;
    const int st = UF_VIEW_ask_tag_of_view_name(kDummy, &dummy);
    if (st != 0 && ug_diagnostics_on()) report_uf_error("UF_VIEW_ask_tag_of_view_name", st);
    if (dummy == 0)
      save_dummy();
    else
      ws.dummy_view_created = 1;
  }
  if (!ws.dummy_view_created) return;
  if (uc6449(kDummy) == 1) {
    // Deleted in the session: made again from the work view.
    ws.dummy_view_created = 0;
    save_dummy();
    if (ws.dummy_view_created) uc6449(kDummy);
  }
  if (ws.dummy_view_created) copy_name(work_view_name, kDummy);
}

// The layers view `name` shows: all, or the flags of the view's layer-mask attribute.
void set_layer_mask(gco_block* block, int view_id, const char* name) {
  int index = -1;
  const attribute* mask = nullptr;
  if (find_attr_by_code(block, view_id, kLayMask, &index) == 0) mask = &block->slots[view_id].attrs->items[index];
  std::vector<int> flags(NXK_MAX_LAYER, 1);
  if (!mask || mask->count < 1 || !mask->values) {
    const int st = uc6447(name, 1, flags.data());
    if (st != 0)
      progress_error("Error %d setting global view '%s' layer mask (uc6447)\n", st, name);
    else
      progress_info("GLOBAL view layer mask (uc6447) set OK on view '%s'\n", name);
    return;
  }
  // Value k is the flag of layer k + 1.
  for (int k = 0; k < NXK_MAX_LAYER; ++k) {
    int v = 0;
    if (k < mask->count) switch (mask->kind) {
        case 'c': v = mask->values[k].c; break;
        case 's': v = mask->values[k].s; break;
        case 'i': v = mask->values[k].i; break;
        default: v = 0;
      }
    flags[k] = v != 0;
  }
  const int st = uc6447(name, 2, flags.data());
  if (st != 0) progress_error("Error %d setting view layer mask (uc6447)\n", st);
}

}  // namespace

int clean_view_name(char* name) {
  if (!name) return 0;
  size_t start = 0;
  while (name[start] == ' ') ++start;
  if (start) std::memmove(name, name + start, std::strlen(name + start) + 1);
  size_t n = std::strlen(name);
  while (n > 0 && name[n - 1] == ' ') name[--n] = '\0';
  static const char* const k_kept = "-_.,#/'~[]{}() ";
  for (size_t k = 0; k < n; ++k) {
    const unsigned char c = static_cast<unsigned char>(name[k]);
    if (!std::isalnum(c) && !std::strchr(k_kept, c)) name[k] = '_';
  }
  return static_cast<int>(n);
}

int finish_model_view_ug(tag_t* view_tag, gco_block* block, int view_id) {
  return set_pmi_model_view_data(view_tag, block, view_id);
}

tag_t create_model_view_ug(gco_block* block, int view_id, int* created, char* work_view_name) {
  const tag_t failed = static_cast<tag_t>(-1);
  if (created) *created = 0;
  if (!block || !block->slots || view_id < 0 || view_id >= block->count) return failed;
  gco_slot& slot = block->slots[view_id];
  if (slot.id < 0 || !slot.header || slot.header->type != GCO_VIEW_3D || !slot.record) return failed;
  auto* rec = static_cast<gco::view_3d*>(slot.record);
  int made = 0;
  char work_buf[NXK_TEXT_BUFSIZE] = {0};
  char* work = work_view_name ? work_view_name : work_buf;
  const std::string gco_name = rec->name ? rec->name : "";
  if (slot.second_id > 0) {
    progress_info("INFO : view (gco id %d) '%s' already exists\n", view_id, gco_name.c_str());
    if (created) *created = 0;
    return static_cast<tag_t>(slot.second_id);
  }
  use_dummy_view(work);
  // From here on the view is set out to be written: a view not made is a loss.
  auto lost = [&] {
    run_status.dropped = 1;
    return failed;
  };
  progress_info("INFO : Processing view (gco id %d) '%s'\n", view_id, gco_name.c_str());
  std::string name = gco_name;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  set_record_name(rec, name);
  if (name.empty()) {
    // "" names the work view itself: Dummy would be shaped and taken for this view.
    progress_error("Error - 3D view (gco id %d) has no name - not created\n", view_id);
    return lost();
  }
  if (standard_name(name, false)) {
    name = "imp-" + name;
    set_record_name(rec, name);
    tag_t existing = 0;
    if (name.size() <= kNameCut && UF_VIEW_ask_tag_of_view_name(name.c_str(), &existing) == 0 && existing != 0) {
      if (slot.second_id <= 0) {
        slot.second_id = static_cast<int>(existing);
        made = 1;
      }
      finish_model_view_ug(&existing, block, view_id);
      // A section view replaced it: the slot names the new view.
      if (made) slot.second_id = static_cast<int>(existing);
      if (created) *created = made;
      return existing;
    }
  }
  int index = -1;
  find_attr_by_code(block, view_id, kLayMask, &index);
  int st = uc6431("", rec->origin, 1.0);
  if (st != 0) {
    progress_error("Error %d modifying view centre definition\n", st);
    return lost();
  }
  const double matrix[6] = {rec->xvec[0], rec->xvec[1], rec->xvec[2], rec->yvec[0], rec->yvec[1], rec->yvec[2]};
  if ((st = uc6434("", 4, 0, matrix)) != 0) {
    progress_error("Error %d modifying view matrix definition\n", st);
    return lost();
  }
  if (rec->autofit == 1) {
    if ((st = uc6432("", 1)) != 0) {
      progress_error("Error %d modifying view to autofit\n", st);
      return lost();
    }
    progress_info("INFO : View autofit set OK\n");
  } else {
    if ((st = uc6431("", rec->origin, rec->scale)) != 0) {
      progress_error("Error %d modifying view origin + scale\n", st);
      return lost();
    }
    progress_info("INFO : View scale (%f) set OK\n", rec->scale);
  }
  if (rec->zclip == 1) {
    // No depth between the planes is how the reader gives NX's automatic clipping.
    const int plane = rec->zmax == rec->zmin ? 3 : 2;
    const int status[2] = {plane, plane};
    const double distance[2] = {rec->zmax, rec->zmin};
    if ((st = uc6437("", status, distance)) != 0) {
      progress_error("Error %d modifying view z clipping planes\n", st);
      report_uf_error("uc6437", st);
      return lost();
    }
    progress_info("INFO : Z- clip set OK (%f %f)\n", rec->zmax, rec->zmin);
  }
  tag_t view = 0;
  if ((st = UF_VIEW_ask_work_view(&view)) != 0) {
    progress_error("Error retrieving work view tag %d\n", st);
    report_uf_error("UF_VIEW_ask_work_view", st);
    return lost();
  }
  if ((st = UF_OBJ_ask_name(view, work)) != 0) {
    progress_error("Error retrieving work view name %d\n", st);
    return lost();
  }
  progress_debug("Current work view tag %d '%s'\n", static_cast<int>(view), work);
  if (standard_name(name, true)) name = "imp-" + name;
  if (name.size() > kNameCut) name.resize(kNameCut);
  std::vector<char> clean(name.begin(), name.end());
  clean.push_back('\0');
  clean_view_name(clean.data());
  name = clean.data();
  set_record_name(rec, name);
  progress_info("Saving modified work view as '%s'\n", name.c_str());
  st = uc6450(work, name.c_str(), 1, 1);
  if (st == NXK_VIEW_NAME_EXISTS) {
    // Another view of the part has the name: this one is not made, and the output lacks it.
    progress_error("Error - 3D view (gco id %d) '%s' not created: the part has a view of that name\n", view_id,
                   name.c_str());
    return lost();
  }
  if (st != 0) {
    progress_error("Error %d saving new view '%s' (work view '%s')\n", st, name.c_str(), work);
    return lost();
  }
  if ((st = uc6449(name.c_str())) != 0) {
    progress_error("Error %d resetting work view to new view %s\n", st, name.c_str());
    return lost();
  }
  if ((st = UF_VIEW_ask_work_view(&view)) != 0) {
    progress_error("Error retrieving modified work view tag %d\n", st);
    return lost();
  }
  set_layer_mask(block, view_id, name.c_str());
  const bool window = std::fabs(rec->xmin - 1000.0) > 0.1 || std::fabs(rec->ymin - 1000.0) > 0.1;
  if (window && rec->xmax > rec->xmin && rec->ymax > rec->ymin && rec->autofit != 1) {
    uc6432("", 1);
    uc6431("", rec->origin, 1.0);
  }
  if ((st = uc6450("", "", 1, 1)) != 0) {
    progress_error("Error %d saving new view %s\n", st, name.c_str());
    return lost();
  }
  progress_info("Id of view %s [%d] eid %d\n", name.c_str(), static_cast<int>(view), view_id);
  slot.second_id = static_cast<int>(view);
  if (created) *created = 1;
  tag_t finished = view;
  if (finish_model_view_ug(&finished, block, view_id) == 0 && finished != view && finished > 0) {
    progress_info("INFO : view tag recreated as lightweight section view\n");
    // The finisher hands back the section view; the work view is "Dummy" again by now.
    view = finished;
    slot.second_id = static_cast<int>(view);
  }
  return view;
}

int blank_pmi_from_std_views(const tag_t* tags, int count) {
  static const char* const k_views[] = {"Isometric", "Trimetric", "Bottom", "Front", "Left", "Right", "Top", "Back"};
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    NXOpen::Part* part = session->Parts()->Work();
    if (!part) throw NXOpen::NXException(NXK_ERR_NO_PART);
    NXOpen::Layout* layout = part->Layouts()->Current();
    progress_info("INFO : Current View Layout '%s'\n", layout->Name().GetText());
    std::vector<NXOpen::NXObject*> objects;
    for (int k = 0; tags && k < count; ++k)
      if (auto* o = dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(tags[k]))) objects.push_back(o);
    for (const char* name : k_views) {
      NXOpen::ModelingView* view = part->ModelingViews()->FindObject(name);
      layout->ReplaceView(part->ModelingViews()->WorkView(), view, true);
      session->ApplicationSwitchImmediate("UG_APP_DRAFTING");
      part->Drafting()->EnterDraftingApplication();
      view->DependentDisplayManager()->Erase(objects);
    }
    session->ApplicationSwitchImmediate("UG_APP_MODELING");
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'blank_pmi_from_std_views' Message : " << e.Message()
              << " Code : " << e.ErrorCode() << "\n";
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown in 'blank_pmi_from_std_views'\n ";
  }
  return 0;
}
