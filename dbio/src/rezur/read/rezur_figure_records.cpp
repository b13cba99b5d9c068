/*
 * Decodes the figure, relation and routed-system sub-records of the entity record that the record
 * layer has open, and turns them into GCO details and dittos, report lines or plain numbers. The
 * position in that record is shared through rezur_cursor: the figure and relation readers go back
 * to the first sub-record before a new kind of search, while the decoders with a find argument
 * work from where the cursor stands. Definitions and instances gather their name, list markers and
 * map result through read_figure_facts before deciding whether an entity is made. The header
 * classifier works from the part's index instead, and opens a record itself for view-dependent
 * entities.
 */
#include "dbio/src/rezur/read/rezur_figure_records.h"

#include <algorithm>
#include <functional>

#include "dbio/src/rezur/figures/figure_processing.h"
#include "dbio/src/rezur/figures/nfig_reports.h"
#include "dbio/src/rezur/read/rezur_entity_loop.h"
#include "dbio/src/rezur/read/rezur_names.h"
#include "dbio/src/rezur/read/rezur_part_header.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "framework/options.h"
#include "framework/run_log.h"

namespace {

// Codes from 0x8000 up are negative as signed 16-bit words, so lists are compared after masking to
// 16 bits: a stored -12288 becomes 53248, which is 0xD000.
constexpr int LIST_MEMBERS = 0xD000;
constexpr int LIST_NESTED = 0x9FFE;
constexpr int LIST_NO_ENTITY = 0x9FFF;
constexpr int LIST_RELATION = 1;
constexpr int STOCKNO_CODE = 47108;
// Figure markers are looked for in the first 50 lists; one that comes later does not influence
// whether an entity is made.
constexpr int MAX_FIGURE_LISTS = 50;

// Typed searches run forward from the cursor, so without this step a search would miss sub-records
// that lie before the last one read.
void rewind_record() {
  int found = 0, length = 0, status = 0;
  rd_find_record_4x(-1, &found, &length, &status);
}

// Data words of the sub-record (find 1: the next of its type; 0: the current one, which
// must be of the type). 0, or -1 when absent or empty.
int subrecord_words(int find, int type, std::vector<unsigned char>& bytes, int* words) {
  // With find 0 the cursor must already stand in a sub-record of the requested type; otherwise its
  // words would be decoded under the wrong layout.
  if (find) {
    int found = 0, length = 0, status = 0;
    if (rd_find_record_4x(type, &found, &length, &status) != 0) return -1;
  } else if (rezur_cursor.state != 2 || rezur_cursor.sub_type != type) {
    return -1;
  }
  // Cursor positions count 16-bit words, hence two bytes of buffer per word. The same count is
  // passed to the read as its limit.
  const long long left = rezur_cursor.data_end - rezur_cursor.read_pos;
  if (left <= 0) return -1;
  bytes.assign(static_cast<size_t>(left) * 2, 0);
  int count = 0;
  if (read_subrecord(0, type, &count, bytes.data(), static_cast<int>(left)) != 0 || count <= 0)
    return -1;
  *words = count;
  return 0;
}

int precision_now() {
  const rezur_part* part = current_rezur_part();
  return part && part->precision == 2 ? 2 : 1;
}

// Calls visit(code, list) for every readable 2304 of the record, in order, up to `limit`
// lists (0: all); a sub-record too short to be a list is passed over.
void for_each_entity_list(int limit, const std::function<void(int, const std::vector<int>&)>& visit) {
  rewind_record();
  int seen = 0, found = 0, length = 0, status = 0;
  while ((limit <= 0 || seen < limit) && rd_find_record_4x(2304, &found, &length, &status) == 0) {
    // Counted before decoding, so a list that cannot be read still uses up one of the limit.
    ++seen;
    int code = 0, second = 0;
    std::vector<int> list;
    if (read_entity_list_subrecord(0, &code, &second, list) != 0) continue;
    visit(code & 0xFFFF, list);
  }
}

// One property (sub-record 1728): code (negative codes + 65536), kind and values.
struct property_value {
  int code = 0;
  char kind = 'n';
  std::vector<int> ints;
  std::vector<double> reals;
  std::vector<std::string> texts;
};

// The same p is refilled for every property, so a visitor has to copy whatever it wants to keep.
void for_each_property(const std::function<void(const property_value&)>& visit) {
  rewind_record();
  property_value p;
  int count = 0;
  while (read_property_4x(1, &p.code, &p.kind, &count, p.ints, p.reals, p.texts) == 0) {
    // Brings the code into the unsigned range used by STOCKNO_CODE: -18428 becomes 47108.
    if (p.code < 0) p.code += 65536;
    visit(p);
  }
}

// The name, the look-up name and the two flags that decide whether a figure record makes
// a GCO entity.
struct figure_facts {
  std::string name;
  bool extended = false;
  bool no_entity = false;
  bool mapped = false;
};

bool map_knows(const figure_map& map, const std::string& name) {
  std::string mapped, path;
  if (lookup_figure_map(map, name, mapped) == 0) return true;
  rezur_name_to_path(name.c_str(), path);
  return lookup_figure_map(map, path, mapped) == 0;
}

// Fails only when the name cannot be read. A map file that cannot be read merely leaves mapped
// false, and missing lists leave both flags false.
int read_figure_facts(figure_facts* f) {
  rewind_record();
  if (read_text_subrecord(1, f->name) != 0) return -1;
  std::string lookup = f->name;
  // STOCKNO is recognised here by its defined name, so without definitions the walk could find
  // nothing and the figure's own name stays the look-up name. Of several such properties the last
  // one wins.
  if (!rezur_property_defs.codes.empty()) {
    for_each_property([&](const property_value& p) {
      std::string pname;
      if (p.kind == 't' && !p.texts.empty() && find_property_definition(p.code, pname) == 0 &&
          pname == "STOCKNO")
        lookup = p.texts[0];
    });
  }
  // Mode 2 looks the figure up by its stock number, other positive modes by its name. The map is
  // loaded for this one figure and freed again, also after a failed read.
  if (read_options.figure_mapping > 0) {
    figure_map map;
    if (read_figure_map_file(&map) == 0)
      f->mapped = map_knows(map, read_options.figure_mapping == 2 ? lookup : f->name);
    free_figure_map(&map);
  }
  for_each_entity_list(MAX_FIGURE_LISTS, [&](int code, const std::vector<int>&) {
    if (code == LIST_MEMBERS) f->extended = true;
    if (code == LIST_NO_ENTITY) f->no_entity = true;
  });
  return 0;
}

// Property text in a report: its double quotes become blanks.
std::string report_text(std::string text) {
  // A quote inside the text would end the quoted value early in the report line.
  std::replace(text.begin(), text.end(), '"', ' ');
  return text;
}

// The table holds one UID per entity number from uid_first on, so with uid_first 2 entity 5 is at
// index 3. Both the stated range and the real table length are checked, since the two need not
// agree.
int part_uid(int miptr) {
  const rezur_part* part = current_rezur_part();
  if (!part || part->uid_values.empty()) return -1;
  const long long at = static_cast<long long>(miptr) - part->uid_first;
  if (miptr < part->uid_first || miptr > part->uid_last || at >= (long long)part->uid_values.size())
    return -1;
  return part->uid_values[static_cast<size_t>(at)];
}

}  // namespace

// ---- entity header values ------------------------------------------------------------------

int classify_rezur_entity(int miptr, int* type, int* layer, char* cls, int* realm, char* flag,
                          char* visible, char* grouping, std::string& tag) {
  rezur_part* part = current_rezur_part();
  if (!part) return -1;
  const int kind = classify_entity_number(miptr);
  if (kind != 0 && kind != 13 && kind != 3 && kind != 2) return -1;
  // Entity numbers of these classes are model-realm entries; the caller's realm comes back.
  const int was_realm = part->active_realm;
  select_model_realm();
  rezur_index_entry entry;
  const int header = kind == 0 || kind == 13 || kind == 3;
  int result = 0;
  char c = 'm';
  int owner = 0;
  std::string name;
  if (header) {
    // Class 13 alone takes a tag, from index entry 1. If that entry cannot be read, the tag stays
    // empty and the call still succeeds.
    if (kind == 13 && read_index_entry(1, &entry) == 1) decode_entity_tag(entry.name_words, name);
  } else if (read_index_entry(miptr, &entry) != miptr) {
    result = -1;
  } else {
    decode_entity_tag(entry.name_words, name);
    // The view bit is tested first, so an entity with both a view bit and a detail number is
    // classed 'v'.
    if (part->kind == 4 && entry.view_dependent) {
      // The owner of a view-dependent entity is the first view its record lists.
      int length = 0, status = 0, head = 0;
      std::vector<int> views;
      // Counts as failed until the view list has been read with at least one view in it.
      result = -1;
      if (open_entity_record(miptr, &length, &status) == 0 && status == 0 &&
          read_word_list_subrecord(1, 2752, &head, views) == 0 && !views.empty()) {
        c = 'v';
        owner = views[0];
        result = 0;
      }
      close_entity_record();
    } else if (part->kind == 4 && entry.detail_id != 0) {
      c = 'd';
      owner = entry.detail_id;
    }
  }
  // Comes before the failure return, so the caller gets the drawing realm back in either case. The
  // outputs are written after that return, which keeps them untouched on -1.
  if (was_realm == 4) select_drawing_realm();
  if (result != 0) return -1;
  if (header) {
    *type = kind == 3 ? 16 : 13;
    *layer = 0;
    *flag = *visible = 'n';
  } else {
    *type = rezur_gco_type(entry.type);
    *layer = entry.layer;
    *flag = entry.flag_bit3 ? 'n' : 'y';
    *visible = entry.blanked ? 'n' : 'y';
  }
  *cls = c;
  *realm = owner;
  *grouping = 'n';
  tag = name;
  return kind == 0 || kind == 13 ? 1 : 0;
}

// ---- property definitions -------------------------------------------------------------------

rezur_property_definitions rezur_property_defs;

// lower_bound gives the first code not below the wanted one, so equality is checked separately.
// The search relies on the codes being in ascending order.
int find_property_definition(int code, std::string& name) {
  const std::vector<int>& codes = rezur_property_defs.codes;
  const auto it = std::lower_bound(codes.begin(), codes.end(), code);
  if (it == codes.end() || *it != code) return -1;
  const size_t k = static_cast<size_t>(it - codes.begin());
  if (k >= rezur_property_defs.names.size()) return -1;
  name = rezur_property_defs.names[k];
  return 0;
}

// ---- figures and relations ---------------------------------------------------------------

int read_figure_detail(gco::detail** detail, std::string& name) {
  *detail = nullptr;
  figure_facts f;
  const int rc = read_figure_facts(&f);
  name = f.name;
  if (rc != 0) return -1;
  // The marker is tested before the options, so not even single_draw makes a detail of such a
  // figure.
  if (f.no_entity) return 0;
  if (f.extended && read_options.single_draw == 0) {
    if (read_options.kwq) {
      progress_info("Detail '%s' is an Extended Nfig - not required\n", f.name.c_str());
      return 0;
    }
    // Being known to the map or having routed grouping on is enough, either one alone, to keep an
    // extended figure.
    if (!f.mapped && read_options.routed_grouping == 0) return 0;
  }
  *detail = create_detail(0);
  return 0;
}

int read_figure_instance(gco::ditto** ditto, std::string& name) {
  *ditto = nullptr;
  figure_facts f;
  const int rc = read_figure_facts(&f);
  name = f.name;
  if (rc != 0) return -1;
  // The searches below each start from the beginning of the record, so the sub-records may stand
  // in any order.
  rewind_record();
  double factors[3];
  read_scale_subrecord(1, factors);
  double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  rewind_record();
  std::vector<double> reals;
  int n = 0;
  // Fewer than nine reals cannot fill the matrix, so the identity set above then stays.
  if (read_subrecord_reals(1, 224, &n, reals) == 0 && n >= 9) std::copy(reals.begin(), reals.begin() + 9, r);
  rewind_record();
  int points = 0;
  std::vector<double> origin;
  // Tested before the no-entity marker, so an instance without an origin is an error even when it
  // would have made no ditto.
  if (read_points_subrecord(1, 1056, 1, &points, origin) != 0 || points < 1) return -1;
  if (f.no_entity) return 0;
  if (f.extended && (read_options.kwq || (!f.mapped && read_options.routed_grouping == 0))) return 0;
  double t[12];
  // The ditto maps a point as p M + T; M = R^T makes that R p + origin.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[3 * i + j] = r[3 * j + i];
  // The first nine values now hold the transposed matrix, r[1] for example at t[3]; the last three
  // take the translation.
  for (int k = 0; k < 3; ++k) t[9 + k] = origin[k];
  *ditto = create_ditto(2710, 0, read_options.qolta ? 1.0 : factors[0], t);
  return 0;
}

int write_nfig_report_line(std::string& name, int word_count, int miptr) {
  (void)word_count;
  std::FILE* out = nfig_report_file;
  rewind_record();
  if (read_text_subrecord(1, name) != 0) return -1;
  if (out) std::fprintf(out, " NAME \"%s\" ", name.c_str());
  if (read_options.figure_mapping > 0) {
    std::string stock;
    for_each_property([&](const property_value& p) {
      // The stock number is recognised by its code here, so it is found even when no property
      // definitions are loaded.
      if (p.kind == 't' && !p.texts.empty() && p.code == STOCKNO_CODE) stock = p.texts[0];
    });
    figure_map map;
    if (read_figure_map_file(&map) == 0) {
      std::string path, mapped;
      rezur_name_to_path(name.c_str(), path);
      // The name is tried first, then its path form, then the stock number, and the first hit
      // supplies the reported text.
      if (lookup_figure_map(map, name, mapped) == 0 || lookup_figure_map(map, path, mapped) == 0 ||
          (!stock.empty() && lookup_figure_map(map, stock, mapped) == 0)) {
        if (out) std::fprintf(out, " MAPS TO \"%s\" ", mapped.c_str());
      }
    }
    free_figure_map(&map);
  }
  if (out) std::fprintf(out, " PROPERTY_PAIRS  LAYNUM %d", rezur_cursor.entry.layer);
  for_each_property([&](const property_value& p) {
    std::string pname;
    if (find_property_definition(p.code, pname) != 0 || !out) return;
    if (p.kind == 'i' && !p.ints.empty()) {
      std::fprintf(out, " %s \"%d", pname.c_str(), p.ints[0]);
      // Further values follow inside the same quotes, so a property with 3 and 4 is written as
      // "3,4".
      for (size_t k = 1; k < p.ints.size(); ++k) std::fprintf(out, ",%d", p.ints[k]);
      std::fputc('"', out);
    } else if (p.kind == 'd' && !p.reals.empty()) {
      std::fprintf(out, " %s \"%f", pname.c_str(), p.reals[0]);
      for (size_t k = 1; k < p.reals.size(); ++k) std::fprintf(out, ",%f", p.reals[k]);
      std::fputc('"', out);
    } else if (p.kind == 't' && !p.texts.empty()) {
      std::fprintf(out, " %s \"%s\"", pname.c_str(), report_text(p.texts[0]).c_str());
    } else {
      // A property that carries no value of the three kinds above is reported by its presence
      // alone.
      std::fprintf(out, " %s \"TRUE\"", pname.c_str());
    }
  });
  const int uid = miptr > 0 ? part_uid(miptr) : -1;
  if (out && uid > 0) std::fprintf(out, " UID \"%d\"", uid);
  // The line is ended before the origin is looked for, so a missing origin leaves a complete
  // report line with no members after it.
  if (out) std::fputc('\n', out);
  rewind_record();
  int points = 0;
  std::vector<double> origin;
  if (read_points_subrecord(1, 1056, 1, &points, origin) != 0 || points < 1) return -1;
  for_each_entity_list(0, [&](int code, const std::vector<int>& list) {
    if (code != LIST_MEMBERS && code != LIST_NESTED) return;
    if (list.size() > 4000) progress_info("nvals > 2000 = %d\n", static_cast<int>(list.size()));
    if (!out) return;
    for (int v : list) {
      if (v <= 0) continue;
      if (code == LIST_MEMBERS)
        std::fprintf(out, " MIPTR %d\n", v);
      else
        std::fprintf(out, " NESTED CHILD MIPTR %d\n", v);
    }
  });
  return 0;
}

int read_relation_detail(gco::detail** detail, int word_count) {
  (void)word_count;
  std::vector<int32_t> members;
  for_each_entity_list(0, [&](int code, const std::vector<int>& list) {
    if (code != LIST_RELATION) return;
    for (int v : list)
      if (v > 0 && relation_report_file) std::fprintf(relation_report_file, " CHILD MIPTR %d\n", v);
    // Replaces what an earlier list gave, so the detail gets the last relation list while the
    // report shows the positive values of all of them. Zero and negative values stay in the
    // detail.
    members.assign(list.begin(), list.end());
  });
  *detail = members.empty() ? create_detail(0)
                            : create_detail(2700, static_cast<int>(members.size()), members.data());
  return *detail ? 0 : -1;
}

// ---- sub-record decoders -----------------------------------------------------------------

int decode_cnode_directions(int find, int* io, int connection[4], int* value4, int* parent) {
  *io = *value4 = *parent = -1;
  for (int k = 0; k < 4; ++k) connection[k] = -1;
  std::vector<unsigned char> bytes;
  int words = 0;
  if (subrecord_words(find, 128, bytes, &words) != 0) return -1;
  // The fields are packed from the low bit up, two bits and then four groups of three. A word of
  // 0x002D gives io 1012 and connections 1024, 1022, 1021 and 1021.
  const int w = rezur_be16u(bytes.data());
  *io = 1011 + (w & 3);
  for (int k = 0; k < 4; ++k) connection[k] = 1021 + std::min((w >> (2 + 3 * k)) & 7, 5);
  // The two values sit at bytes 4 and 8; a shorter sub-record does not hold them.
  if (words >= 3) *value4 = rezur_be16(bytes.data() + 4);
  if (words >= 5) *parent = rezur_be16(bytes.data() + 8);
  return 0;
}

int read_cnode_nline_list(int find, std::vector<int>& list) {
  list.clear();
  std::vector<unsigned char> bytes;
  int words = 0;
  if (subrecord_words(find, 672, bytes, &words) != 0) return -1;
  for (int k = 0; k < words; ++k) list.push_back(rezur_be16(bytes.data() + 2 * k));
  // Sorting puts the positive values in front, so one cut drops the rest: 0, 12, -1, 40 becomes
  // 40, 12. The cut needs a 0 or -1 to act on, so a list of 7 and -5 is kept whole.
  std::sort(list.begin(), list.end(), std::greater<int>());
  const auto end = std::find_if(list.begin(), list.end(), [](int v) { return v == 0 || v == -1; });
  list.erase(end, list.end());
  return 0;
}

int read_nline_cnode_pair(int find, int* first, int* second) {
  *first = *second = -1;
  std::vector<unsigned char> bytes;
  int words = 0;
  if (subrecord_words(find, 704, bytes, &words) != 0) return -1;
  // Double-precision parts store these numbers in two words each, so the length needed for each
  // value doubles as well.
  if (precision_now() == 2) {
    if (words >= 2) *first = rezur_be32(bytes.data());
    if (words >= 4) *second = rezur_be32(bytes.data() + 4);
  } else {
    *first = rezur_be16(bytes.data());
    if (words >= 2) *second = rezur_be16(bytes.data() + 2);
  }
  return 0;
}

int read_nline_ntext_pair(int find, int* first, int* second) {
  *first = *second = -1;
  std::vector<unsigned char> bytes;
  int words = 0;
  if (subrecord_words(find, 544, bytes, &words) != 0) return -1;
  if (precision_now() == 2) {
    if (words < 2) return -1;
    *first = rezur_be32(bytes.data());
    *second = words >= 4 ? rezur_be32(bytes.data() + 4) : 0;
  } else {
    *first = rezur_be16(bytes.data());
    // A first word of 1 becomes "no value", so a caller that tests for a number above 0 passes it
    // over.
    if (*first == 1) *first = -1;
    *second = words >= 2 ? rezur_be16(bytes.data() + 2) : 0;
  }
  return 0;
}

int read_entity_colour_number(int* colour) {
  *colour = 0;
  rewind_record();
  int found = 0, length = 0, status = 0;
  std::vector<unsigned char> bytes;
  while (rd_find_record_4x(96, &found, &length, &status) == 0) {
    int words = 0;
    // A 96 that is too short or starts with another word does not end the search; the next one is
    // tried until they run out.
    if (subrecord_words(0, 96, bytes, &words) != 0 || words < 2) continue;
    if (rezur_be16(bytes.data()) != 6) continue;
    *colour = rezur_be16(bytes.data() + 2);
    return 0;
  }
  return -1;
}

int get_cpl_name(int number, std::string& name) {
  (void)number;
  (void)name;
  return -1;
}
