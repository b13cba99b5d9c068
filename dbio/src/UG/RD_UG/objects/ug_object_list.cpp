/*
 * Steps through the objects of the work part type by type, in the order of a fixed table, and
 * supplies the display data, type mapping and estimates needed to judge and weigh them. The
 * listing is a cursor made of the caller's previous tag and ug_read_state.listing_position, so two
 * listings cannot be interleaved and the tag must be handed back as received. For each object
 * found, next_entity takes the display data first, and the occurrence rules may then change the
 * acceptance drawn from it. Refused objects are stepped over inside the loop.
 */
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

namespace {

// One type and subtype pair, which next_entity cycles through until NX gives no further object.
struct list_entry {
  int type;
  int subtype;
};

// Geometry first, then drafting aids, dimensions and the other annotations, bodies last.
// Datum axes come twice: their reader knows the second visit.
constexpr list_entry kListing[] = {
    {2, 0},    {3, 0},    {3, 1},    {3, 101},  {5, 0},    {5, 1},    {6, 0},    {6, 2},
    {6, 3},    {6, 4},    {8, 0},    {9, 0},    {9, 1},    {9, 101},  {16, 0},   {17, 0},
    {18, 0},   {19, 0},   {20, 0},   {21, 0},   {22, 0},   {23, 0},   {24, 0},   {43, 0},
    {46, 0},   {46, 1},   {63, 1},   {25, 1},   {25, 2},   {25, 3},   {25, 4},   {25, 10},
    {25, 6},   {25, 7},   {25, 13},  {25, 19},  {25, 5},   {25, 14},  {25, 15},  {25, 20},
    {25, 21},  {25, 45},  {25, 16},  {247, 0},  {251, 1},  {251, 0},  {251, 4},  {26, 1},
    {26, 2},   {26, 3},   {26, 4},   {26, 5},   {26, 6},   {26, 7},   {26, 8},   {26, 9},
    {26, 10},  {26, 11},  {26, 12},  {26, 13},  {26, 14},  {26, 15},  {26, 16},  {26, 20},
    {45, 0},   {155, 0},  {155, 1},  {155, 2},  {155, 3},  {155, 4},  {155, 5},  {155, 6},
    {155, 7},  {158, 0},  {158, 1},  {158, 2},  {139, 0},  {139, 3},  {151, 0},  {197, 1},
    {197, 0},  {164, 0},  {164, 1},  {165, 0},  {165, 1},  {196, 0},  {196, 0},  {70, 0},
};
// listing_position counts from 1 to this number, so the table is indexed with the position less 1.
constexpr int kEntries = static_cast<int>(sizeof kListing / sizeof kListing[0]);

bool env_set(const char* name) { return std::getenv(name) != nullptr; }

std::string object_name(tag_t tag) {
  char name[NXK_TEXT_BUFSIZE] = "";
  int length = 0;
  if (tag != 0) get_ug_object_name(tag, name, &length);
  return name;
}

// Every type and subtype cycled, for a look at what the fixed table leaves out.
void list_all_types() {
  // Tries 255 * 255 = 65025 pairs, each with at least one NX call, so it runs only on request at
  // the end of a listing. It uses its own tag and leaves the listing position alone.
  for (int type = 0; type <= 254; ++type)
    for (int subtype = 0; subtype <= 254; ++subtype) {
      int count = 0;
      tag_t t = 0;
      while (UF_MODL_ask_object(type, subtype, &t) == 0 && t != 0) {
        progress_info("Ptype %d  Stype %d Id %d\n", type, subtype, t);
        ++count;
      }
      if (count > 0) progress_info("---Ptype %d  Stype %d Count %d\n", type, subtype, count);
    }
}

// Types that next_entity also accepts while it cycles type 70; any other difference between the
// type asked for and the type found refuses the object.
bool is_body_kept_type(int type) { return (type >= 16 && type <= 22) || type == 43 || type == 46; }

}  // namespace

// The first rule that fits decides: a component keeps its verdict, selection mode 1 refuses other
// occurrences, a body is judged by its prototype, and the remaining occurrences give 0. PMI is
// recorded before these refusals, so its pair is kept although the object itself is not listed.
int ug_occurrence_verdict(tag_t tag, int type, int accepted) {
  if (!UF_ASSEM_is_occurrence(tag)) return accepted;
  const tag_t proto = UF_ASSEM_ask_prototype_of_occ(tag);
  progress_debug("INFO : obj tag %d is an occurrence with  prototype  tag = %d\n", tag, proto);
  if (nx_read_options.read_assy_pmi && ug_type_to_gco_type(type) == 37) {
    ug_read_state.pmi_occurrences.push_back({tag, proto});
    progress_debug("INFO : PMI tag %d is an occurrence with  prototype  tag = %d\n", tag, proto);
  }
  if (type == 63) return accepted;
  if (read_options.selection_mode == 1) return 0;
  if (type == 70) {
    const bool debug = env_set("QVL_DEBUG");
    if (env_set("QVL_CODE_DEBUG")) {
      progress_debug("<FEAT> - body_proto = %d, jadf = %d\n", proto, tag);
      print_part_struc();
    }
    // With -1 there is no prototype to ask about promotion, so part_struc decides instead: a body
    // already entered there is refused, which keeps it from being read twice.
    if (proto == -1) {
      for (const ug_part_struc& p : ug_read_state.part_struc)
        if (p.body_tag == tag || p.body_tag == proto) {
          if (debug)
            progress_debug("<FEAT> - solid occ - ent '%d' (proto %d) is already processed\n",
                           tag, proto);
          return 0;
        }
      return accepted;
    }
    // The occurrence of a promoted body stays in this listing with its verdict so far; other solid
    // occurrences are left to the step that handles them elsewhere.
    int promotion = 0;
    UF_OBJ_is_object_a_promotion(proto, &promotion);
    if (promotion) return accepted;
    if (debug)
      progress_debug("<FEAT> - solid - ent '%d' (proto %d) is an occurrence - processed elsewhere\n",
                     tag, proto);
    return 0;
  }
  if (env_set("QVL_CODE_DEBUG"))
    progress_debug("<INFO> - occurence  - ignoring ent '%d', type %d\n", tag, type);
  return 0;
}

void ask_ug_object_display_info(tag_t tag, int* type, int* subtype, int* layer, int* shown,
                                int* colour, int* font, int* width) {
  *type = *subtype = 0;
  UF_OBJ_ask_type_and_subtype(tag, type, subtype);
  int displayable = 0;
  const int st = report_uf_error("UF_OBJ_is_displayable", UF_OBJ_is_displayable(tag, &displayable));
  // Layer 0 in this result is what next_entity takes as a refusal, with type 251 as the exception.
  if (st != 0 || !displayable) {
    if (*type == 63) progress_info("INFO : Component %d is blanked\n", tag);
    *layer = *shown = *colour = *font = *width = 0;
    return;
  }
  nx_obj_disp_props props;
  report_uf_error("UF_OBJ_ask_display_properties", UF_OBJ_ask_display_properties(tag, &props));
  *layer = props.layer;
  int blank = props.blank_status;
  if (*type == 158 && blank == 1) blank = 0;
  *shown = 1 - blank;
  // The layer and status tests can only take the shown flag away, so a blanked object skips them
  // and its layer is handed back as NX gave it.
  if (*shown) {
    if (*layer < 1 || *layer > 256) {
      *shown = 0;
      progress_debug("INFO : ignoring entity %d (type %d) on invalid layer %d\n", tag, *type,
                     *layer);
    } else if (const int status = UF_OBJ_ask_status(tag); status != 3) {
      *shown = 0;
      progress_debug("INFO : entity %d is not alive (status = %d)\n", tag, status);
    }
  }
  *colour = props.color;
  if (*type == 63 && (*colour == ug_read_state.default_object_colour ||
                      *colour == ug_read_state.default_creation_colour))
    *colour = 0;
  *font = props.font;
  *width = props.line_width;
}

void next_entity(tag_t previous, tag_t* tag, int* type, int* subtype, int* layer, int* show,
                 int* end, int* status) {
  *tag = previous;
  *end = 0;
  *status = 0;
  // A new listing starts at the first entry even when the last one was abandoned.
  if (previous == 0 || ug_read_state.listing_position < 1 ||
      ug_read_state.listing_position > kEntries)
    ug_read_state.listing_position = 1;
  const bool diags = nx_read_options.ugdiags != 0;
  if (diags)
    progress_debug("next_entity call jadp %d type index %d type %d, name '%s'\n", previous,
                   ug_read_state.listing_position,
                   kListing[ug_read_state.listing_position - 1].type,
                   object_name(previous).c_str());
  int accepted = 0;
  // Goes on while there is no tag, the tag is still the one handed in, or the object was refused.
  // Each pass either moves on within the current pair or moves to the next pair, until the table
  // ends.
  while ((*tag == 0 || *tag == previous || !accepted) && *end == 0) {
    const list_entry entry = kListing[ug_read_state.listing_position - 1];
    tag_t t = *tag;
    // NX continues its cycle from the tag passed in and starts the pair afresh for 0. A failing
    // call is treated like the end of the pair.
    if (UF_MODL_ask_object(entry.type, entry.subtype, &t) != 0) t = 0;
    *tag = t;
    if (diags) progress_debug("   loop type %d jadf %d \n", entry.type, t);
    if (t == 0) {
      accepted = 0;
      if (ug_read_state.listing_position == kEntries) {
        *end = 1;
        ug_read_state.listing_position = 1;
        if (diags) progress_debug("   loop jadf = 0, type index %d end\n", kEntries);
        if (env_set("QVL_LIST_ALL_TYPES")) list_all_types();
      } else {
        if (diags) progress_blank("   loop jadf = 0, type index %d ", ug_read_state.listing_position);
        // *tag is 0 at this point, so the next pass starts the new pair at its first object.
        ++ug_read_state.listing_position;
        if (diags) progress_blank(" next type %d\n", kListing[ug_read_state.listing_position - 1].type);
      }
      continue;
    }
    int colour = 0, font = 0, width = 0;
    ask_ug_object_display_info(t, type, subtype, layer, show, &colour, &font, &width);
    accepted = *layer != 0;
    // Type 251 is taken even without display data and marked as shown. Its layer stays 0, which
    // is_ug_object_required leaves out of the layer mask test.
    if (entry.type == 251 && *layer == 0) {
      accepted = 1;
      *show = 1;
    }
    if (diags)
      progress_debug("  read entity jadf %d ptype %d stype %d layer %d show %d\n", t, *type,
                     *subtype, *layer, *show);
    if (*type != entry.type && !(entry.type == 70 && is_body_kept_type(*type))) accepted = 0;
    // The occurrence rules come last because they start from the verdict reached so far. They are
    // skipped only when ref_set is on and ditto is off; occurrences are then accepted like other
    // objects.
    if (ug_read_state.ditto || !nx_read_options.ref_set) accepted = ug_occurrence_verdict(t, *type, accepted);
  }
  if (diags)
    progress_debug("  end next entity jadf %d ptype %d stype %d layer %d show %d\n", *tag, *type,
                   *subtype, *layer, *show);
}

int ug_type_to_gco_type(int nx_type) {
  switch (nx_type) {
    case 2: return 1;
    case 3: case 196: return 3;
    case 5: case 6: return 2;
    case 9: return 6;
    // The PMI tests compare with 37, so a type added to this line is also recorded as a PMI
    // occurrence when assembly PMI is read.
    case 25: case 26: case 151: case 158: return 37;
    case 45: return 16;
    case 46: case 197: return 22;
    case 63: return 36;
    case 70: return 26;
    case 139: return nx_read_options.fsol2 ? 47 : 28;
    default: return -1;
  }
}

int estimate_solid_gco_slots(tag_t body) {
  const int views = ug_read_state.lw_section_views;
  int factor = 1;
  if (views > 0)
    if (const char* v = std::getenv("QV_XSEC_GCO_FAC")) factor = std::atoi(v);
  int flag = 0, n = 0;
  uf6546(&body, &flag, &n);
  if (flag != 0) return 0;
  nx_list_p faces = nullptr;
  // The face list serves the log alone, to report a failing call or a body without faces; the
  // estimate rests on n from uf6546. The list is released below even when the count fails.
  if (const int st = UF_MODL_ask_body_faces(body, &faces); st != 0) {
    progress_error("ask body faces error %d for solid %d\n", st, body);
  } else {
    int count = 0;
    const int st2 = UF_MODL_ask_list_count(faces, &count);
    if (st2 != 0 || count == 0) progress_read("body %d face count %d error %d\n", body, count, st2);
  }
  if (faces) UF_MODL_delete_list(&faces);
  // For n = 20 this gives 1001. With section views a factor of 3 makes it 3003; without a factor
  // above 1, more than 10 views give 150 * 20 + 1 = 3001, and fewer leave it at 1001.
  int estimate = 50 * n + 1;
  if (views > 0) {
    if (factor > 1) estimate *= factor;
    else if (views > 10) estimate = 150 * n + 1;
  }
  return estimate;
}

int estimate_surface_gco_slots(tag_t surface) {
  int count = 0, result = 0;
  uf5411(&surface, &result);
  if (result != 0) {
    count = 4;
  } else {
    int m = 0, flag = 0;
    uf5363(&surface, &m, &flag);
    if (m == 0) {
      count = 4;
    } else {
      // uf5364 takes its item number by address, counted from 1. Two items of 4 and 3 with flag 0
      // make 7 + 4 = 11, hence 12 * 11 + 9 = 141 slots; the fallback count of 4 gives 57.
      for (int item = 1; item <= m; ++item) {
        int value = 0;
        uf5364(&surface, &item, &value);
        count += value;
      }
      if (flag == 0) count += 4;
    }
  }
  return 12 * count + 9;
}

int append_tag_to_list(tag_t tag, std::vector<tag_t>* list) {
  try {
    // Growing while one place is still free means that push_back does not reallocate, so a failure
    // comes from reserve, which leaves the list as it was. An empty list first asks for 100
    // places, and a list of capacity 100 grows when it holds 99 tags.
    if (list->size() + 1 >= list->capacity()) list->reserve(list->capacity() + 100);
    list->push_back(tag);
  } catch (const std::bad_alloc&) {
    return -1;
  } catch (const std::length_error&) {
    return -1;
  }
  return 0;
}

int get_body_type_features(nx_list_p features, std::vector<tag_t>& tags, const char* type_name) {
  tags.clear();
  int count = 0;
  UF_MODL_ask_list_count(features, &count);
  for (int i = 0; i < count; ++i) {
    tag_t feature = 0;
    // List items are counted from 0. On a failure here or below, tags keeps the matches found so
    // far although the result is -1.
    if (UF_MODL_ask_list_item(features, i, &feature) != 0) return -1;
    char* type = nullptr;
    if (UF_MODL_ask_feat_type(feature, &type) != 0) return -1;
    if (ug_read_state.trace)
      progress_debug("<FEAT> - %d - tag '%d' type '%s'\n", i, static_cast<int>(feature), type);
    // A null type_name matches nothing: the features are still asked and traced, and the count is
    // 0.
    if (type_name && std::string(type) == type_name) tags.push_back(feature);
    // NX allocates the type string for each feature, so it is released on each pass, after the
    // trace and the comparison have used it.
    UF_free(type);
  }
  return static_cast<int>(tags.size());
}
