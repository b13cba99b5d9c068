/*
 * Finds the ditto behind an occurrence, colours, blanks or hides it, switches the work view, looks
 * up the reference sets of a body and copies instance attributes, working on NX tags. The exported
 * functions keep no state of their own between calls and, except that body_in_ref_set uses the
 * membership lookup, do not call each other. The three that go through NXOpen objects catch
 * exceptions, print them and still return 0, so their result does not tell a caller of a fault.
 * Those built on UF calls report failing statuses to the log or hand them back, and free the
 * arrays and strings that NX allocated for them.
 */
#include "dbio/src/UG/assembly/ug_occurrences.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbio/src/UG/session/ug_attributes.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/nxopen_assemblies.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_attributes.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"
#include "platform/nxopen/uf_views.h"

namespace {

// Text goes through "%s", so a percent sign in it is printed and not taken as a format.
void trace(const char* text) {
  if (run_options.dev_debug) progress_info("%s", text);
}

// Any type other than integer, real or time counts as a string, which matches the default branch
// of the setter switch in copy_value.
const char* kind_word(int type) {
  switch (type) {
    case UF_ATTR_integer: return "INTEGER";
    case UF_ATTR_real: return "REAL";
    case UF_ATTR_time: return "TIME";
    default: return "STRING";
  }
}

// Sets one value of `info` on `occ` at `index` under `title` unless that title is locked there.
void copy_value(tag_t occ, const char* title, const nx_attr_info& info, int index) {
  // Starts at 0, so a lock query that fails without setting it is reported and the value is still
  // written.
  int locked = 0;
  const char* what = kind_word(info.type);
  char label[160];
  std::snprintf(label, sizeof label, "UF_ATTR_get_user_attribute_lock_with_title_and_type for %s",
                info.type == UF_ATTR_integer ? "integer" : info.type == UF_ATTR_real ? "real"
                : info.type == UF_ATTR_time ? "time" : "string");
  report_attr_error_ug(label, UF_ATTR_get_user_attribute_lock_with_title_and_type(
                                  occ, title, info.type, &locked), title, 0);
  // A locked title keeps the value the occurrence already has. The skip comes before any setter
  // runs, so it leaves no message.
  if (locked) return;
  int s = 0;
  // Names the setter that ran, so the one report after the switch can say which call failed.
  const char* routine = "";
  switch (info.type) {
    case UF_ATTR_integer:
      routine = "UF_ATTR_set_integer_user_attribute for integer";
      s = UF_ATTR_set_integer_user_attribute(occ, title, index, info.integer, 1);
      break;
    case UF_ATTR_real:
      routine = "UF_ATTR_set_real_user_attribute for real";
      s = UF_ATTR_set_real_user_attribute(occ, title, index, info.real, nullptr, 1);
      break;
    case UF_ATTR_time:
      routine = "UF_ATTR_set_string_time_user_attribute for time";
      // A null string pointer is replaced by an empty literal before it reaches the setter; the
      // default branch does the same.
      s = UF_ATTR_set_string_time_user_attribute(occ, title, index,
                                                 info.string ? info.string : "", 1);
      break;
    default:
      routine = "UF_ATTR_set_string_user_attribute for string";
      s = UF_ATTR_set_string_user_attribute(occ, title, index, info.string ? info.string : "", 1);
      break;
  }
  report_attr_error_ug(routine, s, title, 0);
  if (s == 0) progress_debug("INFO :   added attr (%s) '%s' (%s) to part occ tag %d\n", what, title,
                             what, static_cast<int>(occ));
}

}  // namespace

// Asks first whether the title can be queried, then walks the full attribute list for it. The two
// failures differ for the caller: a failed query gives 0, the same as no ditto, while a failed
// list gives -1.
int ask_occ_ditto_id(tag_t occ) {
  // The answer of the "has" routine is not used; a failure of it is.
  int has = 0;
  if (const int s = UF_ATTR_has_user_attribute_with_title_and_type(occ, "DITTO_ID", UF_ATTR_integer,
                                                                   UF_ATTR_NOT_ARRAY, &has)) {
    report_uf_error("UF_ATTR_has_user_attribute_with_title_and_type", s);
    return 0;
  }
  int count = 0;
  nx_part_attr* attrs = nullptr;
  if (const int s = UF_ATTR_ask_part_attrs(occ, &count, &attrs)) {
    report_uf_error("UF_ATTR_ask_part_attrs", s);
    return -1;
  }
  int id = 0;
  for (int i = 0; i < count; ++i) {
    // Title and type must both match, so a string attribute called "DITTO_ID" is passed over. The
    // first match ends the search.
    if (attrs[i].title && std::strcmp(attrs[i].title, "DITTO_ID") == 0 &&
        attrs[i].value.type == UF_ATTR_integer) {
      // The sign is dropped: a stored -57 and a stored 57 both stand for ditto 57.
      id = std::abs(attrs[i].value.integer);
      break;
    }
  }
  UF_free(attrs);
  return id;
}

// Each missing precondition (no slot, not a live ditto, no usable colour, no occurrence) ends with
// 0, so a non-zero result means that NX refused the colour.
int colour_ditto_occurrence(gco_block* block, int ditto_id, tag_t occ) {
  if (!gco_slot_at(block, ditto_id)) return 0;
  const gco_slot& d = block->slots[ditto_id];
  if (d.id < 0 || !d.header || d.header->type != GCO_DITTO) return 0;
  // n goes in as 2, the room in colour, and is tested after the call: both integers are needed,
  // since the mapping below takes the pair.
  int index = -1, n = 2;
  int32_t colour[2] = {0, 0};
  if (find_attr_by_code(block, ditto_id, 1002, &index) != 0 ||
      get_attr_ints(block, ditto_id, index, &n, colour) != 0 || n < 2 || colour[1] < 0)
    return 0;
  int nx_colour = 0;
  map_colour_ug(colour[0], colour[1], &nx_colour);
  std::string name;
  get_tag_attr(block, ditto_id, name);
  int type = 0, subtype = 0;
  // Tested only after the mapping and the name lookup, so the message can give the NX colour that
  // found no occurrence. Type and subtype are still 0 in that message.
  if (occ == 0) {
    progress_debug("INFO : Ditto %d (%d) '%s' Type (%d, %d)  has instance colour (%d) set, but "
                   "tg_id invalid\n", ditto_id, static_cast<int>(occ), name.c_str(), type, subtype,
                   nx_colour);
    return 0;
  }
  UF_OBJ_ask_type_and_subtype(occ, &type, &subtype);
  const int s = UF_OBJ_set_color(occ, nx_colour);
  if (s != 0)
    report_uf_error("UF_OBJ_set_color on ditto ", s);
  else
    progress_debug("INFO : Ditto %d (tag %d) '%s' Type (%d, %d) has instance colour (%d) set OK\n",
                   ditto_id, static_cast<int>(occ), name.c_str(), type, subtype, nx_colour);
  return s;
}

// Blanks the occurrence through the session's display manager, then refits the displayed
// part's work view on what is left.
int hide_assembly_occ(tag_t occ) {
  trace("DEBG : Begin hide_assembly_occ\n");
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    NXOpen::Part* display = session->Parts()->Display();
    auto* component = dynamic_cast<NXOpen::Assemblies::Component*>(NXOpen::NXObjectManager::Get(occ));
    int type = 0, subtype = 0;
    // Type and subtype serve the log line only; the blanking does not depend on them.
    UF_OBJ_ask_type_and_subtype(occ, &type, &subtype);
    progress_debug("INFO : Occ => Tag %d Type (%d %d)\n", static_cast<int>(occ), type, subtype);
    session->DisplayManager()->BlankObjects({component});
    // Without a displayed part there is no work view to refit.
    if (display) display->ModelingViews()->WorkView()->FitAfterShowOrHide(1);
  } catch (const NXOpen::NXException& e) {
    std::printf("ERROR : Exception thrown in 'hide_assembly_occ' for inst tag %d Message : %s "
                "Code : %d\n", static_cast<int>(occ), e.Message(), e.ErrorCode());
    std::fflush(stdout);
  } catch (...) {
    std::printf("ERROR : Unknown Exception thrown for Inst Tag %d\n", static_cast<int>(occ));
    std::fflush(stdout);
  }
  trace("DEBG : End hide_assembly_occ [0]\n");
  return 0;
}

// The view argument is ignored: the builder comes from the assembly manager of the displayed part.
// With no displayed part nothing is done.
int hide_instance_in_view(tag_t, tag_t occ) {
  // Declared outside the try block so that the clean-up at the end can reach it after an exception
  // too.
  NXOpen::Assemblies::HideComponentBuilder* builder = nullptr;
  try {
    NXOpen::Part* display = NXOpen::Session::GetSession()->Parts()->Display();
    if (!display) return 0;
    builder = display->AssemblyManager()->CreateHideComponentBuilder();
    builder->Components()->Add(NXOpen::NXObjectManager::Get(occ));
    // The builder only collects components until this call; the hiding takes effect on commit.
    builder->Commit();
  } catch (const NXOpen::NXException& e) {
    std::printf("ERROR : Exception thown in 'hide_instance_in_view' Message : %s Code : %d\n",
                e.Message(), e.ErrorCode());
    std::fflush(stdout);
  } catch (...) {
    std::printf("ERROR : Unknown Exception thrown in 'hide_instance_in_view'\n");
    std::fflush(stdout);
  }
  // Runs on success and after a caught exception alike. The pointer is still null when creating
  // the builder was what threw.
  if (builder) builder->Destroy();
  return 0;
}

// The tag decides whether a change is needed, while the name finds the view to change to. Both
// must therefore describe the same view.
int change_work_view(tag_t view, const char* name) {
  try {
    NXOpen::Part* display = NXOpen::Session::GetSession()->Parts()->Display();
    // Without a displayed part there is no work view to change.
    if (!display) return 0;
    NXOpen::ModelingViewCollection* views = display->ModelingViews();
    NXOpen::ModelingView* work = views->WorkView();
    // Name and tag are copied out now because the log lines below use them, up to the moment the
    // view is replaced.
    const std::string work_name = work->Name().Text();
    const int work_tag = static_cast<int>(work->Tag());
    tag_t uf_work = 0;
    report_uf_error("UF_VIEW_ask_work_view", UF_VIEW_ask_work_view(&uf_work));
    progress_debug("INFO : Current work view (Tag %d) is '%s'\n", work_tag, work_name.c_str());
    if (view != work->Tag()) {
      NXOpen::Layout* layout = display->Layouts()->Current();
      progress_debug("INFO : Current View Layout '%s'\n", layout->Name().GetText());
      progress_debug("INFO : Current work view (Tag %d) is '%s'\n", work_tag, work_name.c_str());
      NXOpen::ModelingView* wanted = views->FindObject(name ? name : "");
      // Puts the wanted view in the layout place held by the old work view. The work view is then
      // asked for again, so the log shows what NX really made current.
      layout->ReplaceView(work, wanted, false);
      NXOpen::ModelingView* now = views->WorkView();
      progress_debug("INFO : New work view (Tag %d) is '%s'\n", static_cast<int>(now->Tag()),
                     now->Name().GetText());
    }
  } catch (const NXOpen::NXException& e) {
    std::printf("ERROR : Exception thrown in 'change_work_view' Message : %s Code : %d\n",
                e.Message(), e.ErrorCode());
    std::fflush(stdout);
  } catch (...) {
    std::printf("ERROR : Unknown Exception thrown in 'change_work_view'\n");
    std::fflush(stdout);
  }
  return 0;
}

// Walks the reference sets of the owning part and tests the member list of each, because the
// lookup goes from set to members. An error in the middle returns its status with the names found
// so far left in the vector.
int ask_ref_set_membership_ug(tag_t body, std::vector<std::string>* names) {
  names->clear();
  tag_t part = 0;
  int s = UF_OBJ_ask_owning_part(body, &part);
  if (s != 0) return s;
  // The cycle call takes the previous tag and gives the next one; a null tag starts the walk and
  // also marks its end.
  tag_t set = 0;
  while (UF_OBJ_cycle_objs_in_part(part, UF_reference_set_type, &set) == 0 && set != 0) {
    char name[NXK_TEXT_BUFSIZE] = "";
    double origin[3], matrix[9];
    int n = 0;
    tag_t* members = nullptr;
    s = UF_ASSEM_ask_ref_set_data(set, name, origin, matrix, &n, &members);
    if (s != 0) return s;
    bool held = false;
    for (int i = 0; i < n; ++i) held = held || members[i] == body;
    // NX allocates a new member array for each set, so it is released on each pass, once the scan
    // is done with it.
    UF_free(members);
    if (held) names->push_back(name);
  }
  // After a 0 result the vector thus holds at least one name.
  if (names->empty()) names->push_back("None");
  return 0;
}

// Compares exactly, case included. A failed lookup is reported, and the names gathered before the
// failure are still searched.
bool body_in_ref_set(tag_t body, const char* name) {
  std::vector<std::string> names;
  report_uf_error("ask_ref_set_membership_ug", ask_ref_set_membership_ug(body, &names));
  if (ug_write_state.diagnostics)
    progress_info("body tag %d is a ref_set member of %d sets\n", static_cast<int>(body),
                  static_cast<int>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    if (ug_write_state.diagnostics)
      progress_info("refset name %d = %s\n", static_cast<int>(i + 1), names[i].c_str());
    if (names[i] == name) return true;
  }
  return false;
}

// Walks the attributes with one iterator and one item in hand, cur. The end of an array shows only
// when the next item has a different title, so that item is already fetched and must be kept for
// the next step; waiting marks this. Example: a three-element array A followed by a single value B
// counts as 2 steps. Step 0 copies A three times and fetches B, then step 1 copies B without
// fetching.
int copy_instance_attrs_to_occ(tag_t instance, tag_t occ) {
  if (instance == 0) return 0;
  nx_attr_iterator it;
  report_uf_error("UF_ATTR_init_user_attribute_iterator",
                  UF_ATTR_init_user_attribute_iterator(instance, UF_ATTR_any, &it));
  int count = 0;
  const int cs = UF_ATTR_count_user_attribute_titles(instance, UF_ATTR_any, &count);
  if (cs != 0) {
    report_uf_error("UF_ATTR_count_user_attribute_titles", cs);
    // The iterator holds strings of its own, so every exit after its set-up frees them.
    UF_ATTR_free_user_attribute_iterator_strings(&it);
    return -1;
  }
  progress_debug("INFO : NX ent %d UF_ATTR_count_user_attribute_titles on instance return %d "
                 "attrs\n", static_cast<int>(instance), count);
  if (count == 0) {
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(instance, &type, &subtype);
    progress_debug("INFO : Obj %d is type (%d, %d)\n", static_cast<int>(instance), type, subtype);
    UF_ATTR_free_user_attribute_iterator_strings(&it);
    return 0;
  }
  // The stand-in's iterator yields the first attribute as well; its first fetch keeps its title.
  nx_attr_info cur;
  int has = 0;
  report_attr_error_ug("UF_ATTR_get_user_attribute for first",
                       UF_ATTR_get_next_user_attribute(&it, &cur, &has), "", 0);
  bool waiting = has != 0;
  // One step per title: the inner loop uses up all elements of an array within a single step.
  for (int step = 0; step < count; ++step) {
    if (!waiting) {
      report_attr_error_ug("UF_ATTR_get_next_user_attribute for next",
                           UF_ATTR_get_next_user_attribute(&it, &cur, &has), "", 0);
      if (!has) break;
      if (cur.title && std::strcmp(cur.title, "MATERIAL") == 0) {
        int alloc_status = 0;
        // The new title must come from the NX allocator, because it replaces cur.title and is
        // later freed along with the other strings of cur.
        char* renamed = static_cast<char*>(UF_allocate_memory(sizeof "MATERIAL_", &alloc_status));
        if (renamed) {
          // sizeof counts the terminator, so 10 bytes are allocated and copied.
          std::memcpy(renamed, "MATERIAL_", sizeof "MATERIAL_");
          UF_free(cur.title);
          cur.title = renamed;
        }
      }
    }
    waiting = false;
    if (!cur.title || !*cur.title) {
      UF_ATTR_free_user_attribute_info_strings(&cur);
      continue;
    }
    if (cur.type == UF_ATTR_null) {
      progress_debug("INFO :    NULL value\n");
      UF_ATTR_free_user_attribute_info_strings(&cur);
      continue;
    }
    if (!cur.is_array) {
      copy_value(occ, cur.title, cur, UF_ATTR_NOT_ARRAY);
      UF_ATTR_free_user_attribute_info_strings(&cur);
      continue;
    }
    // A copy is needed because the strings of cur are freed before the next element is fetched,
    // and the title is still compared after that.
    const std::string title = cur.title;
    // The title fetched, as the instance holds it, to tell where this array ends.
    for (;;) {
      copy_value(occ, title.c_str(), cur, cur.index);
      UF_ATTR_free_user_attribute_info_strings(&cur);
      report_attr_error_ug("UF_ATTR_get_next_user_attribute for next",
                           UF_ATTR_get_next_user_attribute(&it, &cur, &has), title.c_str(), 0);
      if (!has) break;
      // Later elements arrive under the instance's own title. An array renamed to "MATERIAL_"
      // therefore has to accept "MATERIAL" as its own, or it would end after one element.
      const bool same = cur.title && (title == cur.title ||
                                      (title == "MATERIAL_" && std::strcmp(cur.title, "MATERIAL") == 0));
      if (!same) {
        waiting = true;
        break;
      }
    }
  }
  // The steps can run out while an item is still in hand; its strings are freed here.
  if (waiting) UF_ATTR_free_user_attribute_info_strings(&cur);
  UF_ATTR_free_user_attribute_iterator_strings(&it);
  return 0;
}
