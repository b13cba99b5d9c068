// Details as sub-parts: names, the depth-first writer and the summary table.
#include "dbio/src/UG/assembly/ug_sub_parts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "dbio/src/UG/assembly/ug_assembly_walks.h"
#include "dbio/src/UG/session/ug_attributes.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_expressions.h"
#include "dbio/src/UG/session/ug_part_steps.h"
#include "dbio/src/UG/solids/ug_mass_props.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_session.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "dbio/src/UG/solids/wr_solid_ug.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/detail_copy.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/expression.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/detail_explosion.h"
#include "geometry/drafting/drawing_adjust.h"
#include "platform/nxopen/uf.h"

// One entry per sub-part file of the run, shared by naming, writing and the summary. ditto_ids and
// instance_names run in parallel: name k belongs to ditto k, and both start with one element, so
// index 0 is valid. Writing nested details appends entries, so a pointer or reference into the
// list must not be kept across such a write.
std::vector<sub_part_entry> sub_part_list;

void clear_sub_part_list() { sub_part_list.clear(); }

// Scales are compared by ratio, so the tolerance grows with the scale: 25.40001 matches 25.4, as
// the ratio is off by about 4e-7. The result points into the list and holds until an entry is
// added or the list is cleared.
const sub_part_entry* find_sub_part(int ditto_id, double scale, int mirror, std::string* instance) {
  for (const sub_part_entry& e : sub_part_list) {
    // The negated "less than" also rejects a ratio that is not a number; a listed scale of 0 is
    // passed over before the division.
    if (e.mirror != mirror || e.scale == 0.0 || !(std::fabs(scale / e.scale - 1.0) < 1e-6)) continue;
    for (size_t k = 0; k < e.ditto_ids.size(); ++k) {
      if (e.ditto_ids[k] != ditto_id) continue;
      if (instance) *instance = k < e.instance_names.size() ? e.instance_names[k] : "";
      return &e;
    }
  }
  return nullptr;
}

// Keeps the length: each unwanted byte becomes one underscore, and a space is replaced only in
// last place. "Rib 4/A " becomes "Rib 4_A_". A letter of two UTF-8 bytes gives two underscores.
void fix_name_chars_ug(std::string& text) {
  if (!text.empty() && text.back() == ' ') text.back() = '_';
  for (char& c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool ok = (u < 128 && std::isalnum(u)) || c == '-' || c == '_' || c == '.' || c == ' ';
    if (!ok) c = '_';
  }
}

// Works in place. The length does not change, so the terminator already in the buffer stays right
// and is not copied.
void fix_name_chars_ug(char* text) {
  if (!text) return;
  std::string s = text;
  fix_name_chars_ug(s);
  std::memcpy(text, s.data(), s.size());
}

// False for an empty text and for "#" followed by nothing but digits, such as "#12" or a lone "#".
// "#12a" and "12" are both names.
bool is_geom_part_name(const std::string& text) {
  if (text.empty()) return false;
  if (text[0] != '#') return true;
  for (size_t i = 1; i < text.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return true;
  return false;
}

namespace {

// Accepts both slash kinds, whatever the platform, since names may come from either.
size_t last_separator(const std::string& s) { return s.find_last_of("/\\"); }

std::string last_component(const std::string& s) {
  const size_t at = last_separator(s);
  return at == std::string::npos ? s : s.substr(at + 1);
}

// Six significant digits: 25.4 gives "25.4" and 1/25.4 gives "0.0393701". Factors that agree in
// those digits get the same suffix.
std::string factor_text(double f) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", f);
  return buf;
}

// A slot can be present but empty; its record and type may be used only after this test.
bool live(const gco_slot* s) { return s && s->id >= 0 && s->header; }

// Checks the id against both the caller's count and the block's capacity, so ids read from records
// can be passed in unchecked.
gco_slot* slot_of(gco_block* block, int count, int id) {
  if (!block || !block->slots || id < 0 || id >= count || id >= block->capacity) return nullptr;
  return &block->slots[id];
}

const gco::detail* detail_of(gco_block* block, int count, int id) {
  gco_slot* s = slot_of(block, count, id);
  return live(s) && s->header->type == GCO_DETAIL ? static_cast<const gco::detail*>(s->record)
                                                  : nullptr;
}

const gco::ditto* ditto_of(gco_block* block, int count, int id) {
  gco_slot* s = slot_of(block, count, id);
  return live(s) && s->header->type == GCO_DITTO ? static_cast<const gco::ditto*>(s->record)
                                                 : nullptr;
}

// 0 stands for an id out of range or an empty slot, which lets callers skip both with one test.
int type_at(gco_block* block, int count, int id) {
  gco_slot* s = slot_of(block, count, id);
  return live(s) ? s->header->type : 0;
}

// A failed read gives an empty text, so callers cannot tell it from an attribute that is empty.
std::string text_attr(gco_block* block, int id, int code) {
  std::string t;
  if (get_text_attribute(block, id, code, t) != 0) t.clear();
  return t;
}

// Determinant of a matrix stored by rows. Its sign tells a mirroring placement from a plain one.
double det3(const double m[9]) {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// Computes a times b by rows. out must not be a or b, since entries are written while both are
// still being read.
void product3(const double a[9], const double b[9], double out[9]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
}

const sub_part_entry* listed_file(const std::string& file) {
  for (const sub_part_entry& e : sub_part_list)
    if (e.file_name == file) return &e;
  return nullptr;
}

// A ditto whose detail reference names no detail is reported and passed over: its
// component then fails alone instead of the whole write.
bool placeable(gco_block* block, int count, int ditto_id, int detail_id) {
  // A negative reference is passed over without a message; only an id that is set but names no
  // detail is reported.
  if (detail_id < 0) return false;
  if (detail_of(block, count, detail_id)) return true;
  progress_error("ERROR : gco id %d of ditto %d is not a detail - ditto not written\n", detail_id,
                 ditto_id);
  return false;
}

void nx_failure(int status) {
  char message[NXK_TEXT_BUFSIZE];
  if (UF_get_fail_message(status, message) == 0) progress_error("ERROR : %s\n", message);
}

}  // namespace

// Tries the given text first, and falls back to the detail number when there is no name, nothing
// is left of the text or the result is too long. *numbered tells the caller that the fallback was
// taken. The limit covers the last path component, so a long folder does not count. Example:
// prefix "/w/", text "a/Rib 4" and scale 2 give "/w/Rib 4_2"; as detail 31 without a name it is
// "/w/31_2".
std::string build_sub_part_name(const std::string& text, bool* numbered, const std::string& prefix,
                                const std::string& output_name, int detail_id, bool named,
                                double scale, int mirror, size_t limit) {
  // Scale and mirror share one signed factor: scale 2 mirrored gives the suffix "_-2", and scale 1
  // mirrored gives "_-1".
  const double f = scale * mirror;
  const bool unit = std::fabs(f - 1.0) <= 1e-7;
  *numbered = false;
  if (named) {
    std::string t = text;
    const size_t at = last_separator(t);
    // A separator in first place is not a folder break here: "/abc" keeps its text and becomes
    // "_abc" when the characters are fixed.
    if (at != std::string::npos && at != 0) t = t.substr(at + 1);
    fix_name_chars_ug(t);
    if (!t.empty()) {
      std::string name = prefix + t;
      if (!unit && !write_options.keep_detail_name && !write_options.no_append_scale)
        name += "_" + factor_text(f);
      if (last_component(name).size() <= limit) return name;
    }
  }
  *numbered = true;
  std::string name = prefix + std::to_string(detail_id);
  // The options that drop the suffix from a named part do not apply to numbered names.
  if (!unit) name += "_" + factor_text(f);
  const size_t length = last_component(name).size();
  if (length > limit) {
    // Shortens the end of the output name inside the prefix, so the number and suffix survive.
    // With output "/w/assembly", name "/w/assembly_1234" and limit 10, the last component is 3 too
    // long: 3 characters go from position 8, leaving "/w/assem_1234". An output name longer than
    // the name itself leads to no cut.
    const size_t d = length - limit;
    const size_t L = output_name.size();
    if (L <= name.size()) {
      const size_t from = L >= d ? L - d : 0;
      name.erase(from, L - from);
    }
  }
  return name;
}

// Builds two names from two texts: G, from the geometry attributes, leads for the file, and N, the
// detail's name, leads for the instance. Either falls back to the other text when its own result
// came out numbered and a geometry text exists. The sub-part list is only read here; adding the
// entry is left to the writer.
void name_detail_sub_part(gco_block* block, int count, int ditto_id, int mirror, double scale,
                          std::string* file_name, std::string* instance_name) {
  const gco::ditto* dt = ditto_of(block, count, ditto_id);
  const int D = dt ? dt->detail_id : -1;
  const std::string& output = ug_write_state.top_part_name;
  const bool debug = ug_write_state.diagnostics != 0;
  // Prefix: the output name itself, or its folder.
  std::string prefix;
  // With concat_assy the output name becomes part of each file name; otherwise just its folder is
  // used, and without a folder the prefix stays empty.
  if (write_options.concat_assy) {
    prefix = output + "_";
  } else {
    const size_t at = last_separator(output);
    if (at != std::string::npos) prefix = output.substr(0, at + 1);
  }
  std::string N;
  std::string tag;
  // N stays empty when the detail has no name to read.
  if (get_tag_attr(block, D, tag) == 0) N = tag.substr(0, 127);
  std::string G;
  bool geometry = false;
  const char* kind = nullptr;
  const std::string mpart = text_attr(block, D, 21001);
  const bool usable = is_geom_part_name(mpart);
  if (usable) {
    G = mpart;
    // A detail whose single member is a point takes its own name for the file too, in place of the
    // geometry part text.
    const gco::detail* det = detail_of(block, count, D);
    if (det && det->num_ents == 1 && det->ent_ids &&
        type_at(block, count, det->ent_ids[0]) == GCO_POINT)
      G = N;
    // leaf_geom picks which name the extra attributes change: when off, 21002 replaces the file
    // text; when on, 21003 replaces the instance text and the file text stays.
    if (has_attr_code(block, D, 21002)) {
      if (!write_options.leaf_geom) {
        G = text_attr(block, D, 21002);
      } else if (has_attr_code(block, D, 21003)) {
        N = text_attr(block, D, 21003).substr(0, 127);
      }
    }
    geometry = true;
    kind = "GEOM FILE";
  } else if (has_attr_code(block, D, 21101)) {
    G = text_attr(block, D, 21101);
    geometry = true;
    kind = "REF ASSY";
  } else {
    G = N;
  }
  // A usable 21001 text is enough to try a name even when the detail itself has none.
  const bool named = !N.empty() || usable;
  if (debug) progress_debug("geom_file_text is %s,inum = %d\n", G.c_str(), named ? 0 : -1);

  bool f_numbered = false, f_numbered2 = false;
  std::string F = build_sub_part_name(G, &f_numbered, prefix, output, D, named, scale, mirror,
                                      UG_SUB_PART_FILE_LIMIT);
  // The second try makes sense only when G came from an attribute; otherwise G equals N and would
  // fail the same way.
  const bool fell_back = f_numbered && geometry;
  if (fell_back) {
    if (debug) progress_debug("Re-processing with geom_file_text '%s'\n", N.c_str());
    F = build_sub_part_name(N, &f_numbered2, prefix, output, D, named, scale, mirror,
                            UG_SUB_PART_FILE_LIMIT);
  }
  // Cuts at an extension already in the text before adding one, so "wing.prt" does not become
  // "wing.prt.prt". The search starts at 1, so it cannot cut the whole name away.
  const size_t prt = F.find(".prt", 1);
  if (prt != std::string::npos) F.resize(prt);
  F += ".prt";

  bool j_numbered = false, j_numbered2 = false;
  std::string J = build_sub_part_name(N, &j_numbered, prefix, output, D, named, scale, mirror,
                                      UG_INSTANCE_NAME_LIMIT);
  if (j_numbered && geometry) {
    if (debug) progress_debug("re-processing with geom_file_text '%s'\n", G.c_str());
    J = build_sub_part_name(G, &j_numbered2, prefix, output, D, named, scale, mirror,
                            UG_INSTANCE_NAME_LIMIT);
  }
  // The prefix can hold a folder, which has no place in an instance name.
  J = last_component(J);

  // The notices depend on the file not being listed yet, so further dittos of a listed file do not
  // repeat them. This needs the name to be built before the writer adds its entry.
  if (!listed_file(F)) {
    progress_info("\n");
    progress_info("INFO >>>\n");
    if (fell_back) {
      progress_warn("INFO [WARNING] < Geomfile derived from geometry part name \n");
      progress_warn("INFO [WARNING]   '%s'\n", G.c_str());
      progress_warn("INFO [WARNING]   exceeds UG max\n");
      progress_warn("INFO [WARNING]   DETAIL name will be used instead\n");
      if (f_numbered2) progress_warn("INFO [WARNING]   DETAIL name also exceeds UG max\n");
      progress_warn("INFO [WARNING]   Geomfile name has been abbreviated to '%s' >\n", F.c_str());
    }
    if (j_numbered) {
      progress_warn("INFO [WARNING] < Node text derived from Detail name exceeds NX max\n");
      if (geometry) {
        progress_warn("INFO [WARNING]   GEOM FILE name will be used instead\n");
        if (j_numbered2) {
          progress_warn("INFO [WARNING]   GEOM FILE name also exceeds NX max\n");
          progress_warn("INFO [WARNING]   Node text name has been abbreviated to '%s' >\n", J.c_str());
        }
      }
    }
    if (debug) {
      progress_debug("INFO ASSY:%s:\n", output.c_str());
      progress_debug("INFO ASSY:[INPUT] :DETAIL    :%s:\n", N.c_str());
      progress_debug("INFO ASSY:[OUTPUT]:NODE TEXT :%s:\n", J.c_str());
      if (kind)
        progress_debug("INFO ASSY:[INPUT] :%-10s:%s:\n", kind, G.c_str());
      else
        progress_debug("INFO ASSY:[INPUT] :GEOM FILE :<not specified>:\n");
      progress_debug("INFO ASSY:[OUTPUT]:GEOM FILE :%s:\n", F.c_str());
      progress_debug("INFO ASSY:[GCO]:ID:%d:SCALE:%f:MIRROR:%s:\n", D, scale,
                     mirror == -1 ? "yes" : "no");
      progress_debug("INFO <<<\n");
      progress_debug("\n");
    }
  }
  if (debug) {
    std::string base = last_component(F);
    // F ends in ".prt" by now, so its last component has at least the four characters removed
    // here.
    base.resize(base.size() - 4);
    progress_debug("File Name for this detail is '%s'\nug2file_name = '%s'\n", F.c_str(),
                   base.c_str());
  }
  *file_name = F;
  *instance_name = J;
}

namespace {

// The details being written, outermost first: a detail met again inside itself is refused.
std::vector<int>& open_details() {
  // Shared by all levels of the recursion through the writer, and empty again once the outermost
  // call has returned.
  static std::vector<int> chain;
  return chain;
}

// Ties an entry of the chain to a scope, so each return from the writer takes it off again.
// Copying is barred because a second destructor would remove an entry that belongs to an outer
// detail.
struct chain_guard {
  explicit chain_guard(int id) { open_details().push_back(id); }
  ~chain_guard() { open_details().pop_back(); }
  chain_guard(const chain_guard&) = delete;
  chain_guard& operator=(const chain_guard&) = delete;
};

// Writes the CSG operand dittos of solid `csol_id`: each through the writer with its own
// matrix and scale. 0, or the first failure's status.
int write_operand_dittos(gco_block* block, int count, int csol_id, bool* any) {
  gco_slot* s = slot_of(block, count, csol_id);
  const auto* c = live(s) && s->header->type == GCO_CSOL ? static_cast<const gco::csol*>(s->record)
                                                        : nullptr;
  // Operations are stored in threes, with the two operands in second and third place: operation 1
  // is read at indexes 4 and 5. Values of 0 or less, and operands that are not dittos, are
  // skipped.
  for (int k = 0; c && c->opers && k < c->n_opers; ++k) {
    for (int f = 1; f <= 2; ++f) {
      const int operand = c->opers[3 * k + f];
      if (operand <= 0) continue;
      const gco::ditto* d = ditto_of(block, count, operand);
      if (!d) continue;
      // Set before the placeable test, so an operand ditto that cannot be written still counts as
      // found.
      if (any) *any = true;
      if (!placeable(block, count, operand, d->detail_id)) continue;
      const int st = write_detail_sub_part(block, count, operand, d->detail_id, d->transform,
                                           d->scale, 1);
      if (st != 0) return st;
    }
  }
  return 0;
}

}  // namespace

// Writes one detail as a part file, after the details nested in it. It refuses recursion, builds
// the name and returns at once when the file is already listed or already exists. Otherwise it
// scales a copy if needed, recurses into the member dittos, opens the part, writes entities and
// placements, saves twice and closes. X is the accumulated matrix and scale the accumulated scale.
// A result of 0 does not mean that each entity was written: entity failures are counted in
// ug_write_state.
int write_detail_sub_part(gco_block* block, int count, int ditto_id, int detail_id,
                          const double X[9], double scale, int macro) {
  auto& ws = ug_write_state;
  const bool debug = ws.diagnostics != 0;
  const gco::detail* detail = detail_of(block, count, detail_id);
  if (!detail) {
    progress_error("ERROR : gco id %d of ditto %d is not a detail\n", detail_id, ditto_id);
    return -1;
  }
  // The list alone would not stop a detail that holds itself at scale 0.5: each level can get a
  // new factor and so a new file name, and the recursion would not end.
  std::vector<int>& chain = open_details();
  if (std::find(chain.begin(), chain.end(), detail_id) != chain.end()) {
    progress_error("ERROR : Detail %d is a member of itself - not written\n", detail_id);
    return -1;
  }
  const chain_guard guard(detail_id);
  // Taken from the accumulated matrix, so two nested mirrors cancel out and the plain file is
  // used.
  const int mirror = det3(X) < 0 ? -1 : 1;
  if (debug) print_time_stamp();
  std::string F, I;
  name_detail_sub_part(block, count, ditto_id, mirror, scale, &F, &I);
  // Dittos that lead to the same file share one part: a further ditto adds its id and instance
  // name, and nothing is written.
  for (sub_part_entry& e : sub_part_list) {
    if (e.file_name != F) continue;
    if (std::find(e.ditto_ids.begin(), e.ditto_ids.end(), ditto_id) == e.ditto_ids.end()) {
      e.ditto_ids.push_back(ditto_id);
      e.instance_names.push_back(I);
    }
    return 0;
  }
  // Listed before any nested detail is written, so the back() calls just below still reach this
  // entry.
  sub_part_list.push_back(sub_part_entry{F, detail_id, scale, mirror, 0, {ditto_id}, {I}});
  std::string found;
  // An existing file is used as it is unless delete_parts is set; nothing nested in the detail is
  // visited on this path.
  if (find_part_in_search_path_ug(F.c_str(), &found) == 1 && !write_options.delete_parts) {
    progress_warn("WARNING : Sub-part %s already exists\n", F.c_str());
    progress_warn("        : as %s\n", found.c_str());
    progress_info("INFO : - this will be used in the assembly\n");
    sub_part_list.back().state = 1;
    sub_part_list.back().file_name = found;
    if (ps_bridge_options.mprops_code == 11295) {
      tag_t part = 0;
      nx_load_status st;
      // A part that cannot be opened costs only the mass properties; the detail still counts as
      // placed.
      if (UF_PART_open(found.c_str(), &part, &st) == 0)
        apply_detail_valprops(part, block, detail_id, count);
      else
        progress_error("ERROR : Error getting Mass Props for part %s\n", found.c_str());
    }
    return 0;
  }

  // Step 6 on: always the clean-up and the outcome report.
  const std::string name = F.substr(0, F.size() - 4);
  int result = 0, last_nx = 0;
  gco_block copy;
  bool copied = false;
  const double f = scale * mirror;
  // A copy of the member ids, empty when the detail has no id array.
  std::vector<int> members(detail->ent_ids, detail->ent_ids + (detail->ent_ids ? detail->num_ents : 0));
  // From here on every exit goes through this function. It undoes the preparation below: a scaled
  // copy is released, and members written in place go back to 'g', so that they do not count as
  // entities of the top level.
  auto finish = [&]() {
    if (copied) {
      release_scratch_block(&copy);
    } else {
      for (int m : members)
        if (gco_slot* s = slot_of(block, block->count, m); live(s)) s->header->subordinate = 'g';
    }
    if (!shared_solid_file_name.empty()) clear_shared_solid_file();
    // An entity that failed leaves the sub-part without it: the run did not write it all.
    if (run_status.write_status || ws.write_error_count > 0) ws.sub_part_write_failed = 1;
    report_write_outcome(name.c_str(), ws.pass_written_count, result, last_nx, ws.write_error_count);
    return result;
  };
  if (debug) progress_debug("Detail %d contains %d entities \n", detail_id, detail->num_ents);
  // A factor other than 1 is worked into the geometry itself, and on a copy, since other dittos
  // may use the same detail at another scale. A mirror at scale 1 also takes this path, as its
  // factor is -1.
  if (std::fabs(f - 1.0) > 1e-7) {
    if (copy_detail_block(block, detail_id, &copy) != 0) {
      progress_error("ERROR : Error copying detail to gco block\n");
      result = -1;
      return finish();
    }
    copied = true;
    if (debug)
      progress_debug("   <DIAGS> detail %d copied to gco block, num_ents = %d\n", detail_id, copy.count);
    gco_transform M;
    for (int k = 0; k < 3; ++k) M.m[k][k] = f;
    if (transform_gco_range(&copy, 0, copy.count, M) != 0)
      progress_error("ERROR : Error scaling detail \n");
  } else {
    // Without a copy the members stay in the main block and are marked 'n' for the time of this
    // write.
    for (int m : members)
      if (gco_slot* s = slot_of(block, count, m); live(s)) s->header->subordinate = 'n';
  }
  gco_block* wb = copied ? &copy : block;
  const int wcount = copied ? copy.count : count;
  std::vector<int> written;  // the entities written into the part, in order
  if (copied) {
    // Slot 0 of the copy is left out, and all later slots count as contents.
    for (int i = 1; i < copy.count; ++i) written.push_back(i);
  } else {
    written = members;
  }
  std::vector<int> expressions;
  if (write_options.smart)
    for (int i : written)
      if (type_at(wb, wcount, i) == GCO_EXPRESSION) expressions.push_back(i);

  // Nested dittos first, depth first.
  bool holds_dittos = false, component = macro == 0;
  ws.pass_written_count = 0;
  if (debug) progress_debug("Processing any DITTOs found in current detail\n");
  // Runs over the original members, not the scaled copy: a nested detail gets its scale as a
  // number and makes its own copy. Scale 2 inside 25.4 is passed down as 50.8.
  for (int m : members) {
    const int t = type_at(block, count, m);
    if (t == GCO_DITTO) {
      const gco::ditto* d = ditto_of(block, count, m);
      holds_dittos = true;
      component = true;
      if (!d || !placeable(block, count, m, d->detail_id)) continue;
      if (debug)
        progress_debug("DITTO found GCO id %d , detail %d , scale %g\n", m, d->detail_id, d->scale);
      double XM[9];
      // Parent matrix on the left: the nested placement applies first, then that of the enclosing
      // detail.
      product3(X, d->transform, XM);
      const int st = write_detail_sub_part(block, count, m, d->detail_id, XM, d->scale * scale, 0);
      if (st != 0) {
        progress_error("ERROR : Error Creating Scaled Detail \n");
        result = st;
        return finish();
      }
    } else if (t == GCO_CSOL) {
      bool any = false;
      const int st = write_operand_dittos(block, count, m, &any);
      if (any) component = false;
      if (st != 0) {
        progress_error("ERROR : Error Creating Scaled Macro Primitive \n");
        result = st;
        return finish();
      }
    }
  }
  if (debug) progress_debug("Any DITTOs found in current detail are now processed\n");

  // The part.
  run_status.write_status = 0;
  ws.write_error_count = 0;
  if (debug) progress_debug("Opening a new part for current detail and scale\n");
  const double uf = run_options.units_factor;
  // Within 0.01, a factor of 25.4 selects unit code 2 and a factor of 1 selects 1; any other
  // factor passes 0.
  const int units = std::fabs(uf - 25.4) <= 0.01 ? 2 : std::fabs(uf - 1.0) <= 0.01 ? 1 : 0;
  tag_t part = 0;
  // Beside its target until the run ends: the parts that place it name its work file, and
  // take its target name when it is saved under it.
  if (open_target_part_ug(name.c_str(), 0, units, holds_dittos, &part, true) != 0) {
    screen_message("Error in opening a sub-part (%s) in Unigraphics system\n", name.c_str());
    progress_error("ERROR : Error in opening a sub-part (%s) in Unigraphics system\n", name.c_str());
    result = -1;
    return finish();
  }
  adapt_colour_palette_ug(wb);
  {
    std::vector<int> states;
    // The list is applied only when it holds exactly 256 values; a shorter or longer one is
    // ignored.
    if (get_int_attr_values(wb, 0, 20150422, states) == 0 && states.size() == 256)
      set_layer_status_from_list(states);
  }
  if (write_options.smart && !expressions.empty()) create_expressions_ug(wb, expressions);
  // Sketches are written in a pass of their own, after the expressions and before the general
  // entity loop.
  for (int i : written)
    if (type_at(wb, wcount, i) == GCO_SKETCH) wr_sketch_ug(wb, wcount, i);
  const gco_transform T = [&] {
    gco_transform t;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) t.m[r][c] = X[r * 3 + c];
    return t;
  }();
  ws.pass_written_count = 0;
  // Holds the result of the last entity. Its failure is counted at the start of the next pass, or
  // after the loop for the last one. If the second of three fails, the count rises as the third
  // begins. A failure adds 1 whatever its status.
  int previous = 0;
  for (int i : written) {
    if (previous != 0) {
      ++ws.write_error_count;
      previous = 0;
    }
    const int t = type_at(wb, wb == block ? count : wb->count, i);
    // Dittos wait for the placement loop further down, and empty slots have nothing to write.
    if (t == 0 || t == GCO_DITTO) continue;
    previous = process_entity(name.c_str(), wb, wb == block ? count : wb->count, i, scale, &T);
  }
  if (previous != 0) ++ws.write_error_count;
  wr_3d_views_ug(block, detail_id);
  if (component) {
    // The files of the nested details were written before this part was opened. Each ditto is
    // marked 'n' only around its own call and goes back to 'g' after it.
    for (int m : members) {
      if (type_at(block, block->count, m) != GCO_DITTO) continue;
      block->slots[m].header->subordinate = 'n';
      if (debug) progress_debug("   <DIAGS> - calling process_entity for ditto %d\n", m);
      if (debug) progress_debug("   <DIAGS> - ug2file = '%s'\n", name.c_str());
      process_entity(name.c_str(), block, block->count, m, scale, &T);
      block->slots[m].header->subordinate = 'g';
    }
  }
  if (ps_bridge_options.mprops_code == 11295) apply_detail_valprops(part, block, detail_id, 0);
  if (write_options.write_attrs) {
    int n = 0;
    wr_part_attrs_ug(block, detail_id, part, &n);
  }
  if (set_default_view_ug(wb) != 0) {
    progress_error("ERROR : Error in defining view for sub-part in Unigraphics system\n");
    run_status.write_status = 1;
  }
  if (write_options.smart) blank_datums_and_sketches_ug(wb);
  // Puts the saved tolerance back before the part is saved; a value of 0 or less means there is
  // none to restore.
  if (ws.saved_distance_tolerance > 0) {
    if (int st = UF_MODL_set_distance_tolerance(ws.saved_distance_tolerance)) {
      last_nx = st;
      progress_error("ERROR : Error %d in setting distance tolerance in Unigraphics system\n", st);
      nx_failure(st);
      run_status.write_status = 1;
    }
  }
  // Keeps the failing status in last_nx, which becomes both the result and part of the outcome
  // report.
  auto save = [&]() {
    const int st = UF_PART_save();
    if (st != 0) {
      last_nx = st;
      progress_error("ERROR : Error %d in saving a sub-part in Unigraphics system\n", st);
      nx_failure(st);
    }
    return st;
  };
  if (save() != 0) {
    result = last_nx;
    return finish();
  }
  if (debug) progress_debug("INFO : checking refsets of solids in part '%s' after save\n", name.c_str());
  check_solid_ref_sets(part);
  // Creates the named reference set, with no objects in it, only for a detail without members.
  if (!write_options.assy_ref_set.empty() && members.empty()) {
    const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t rs = 0;
    if (int st = UF_ASSEM_create_ref_set(write_options.assy_ref_set.c_str(), origin, identity,
                                         nullptr, 0, &rs)) {
      last_nx = st;
      progress_error("ERROR : Error %d in creating ref set '%s'\n", st,
                     write_options.assy_ref_set.c_str());
      nx_failure(st);
    }
  }
  // The second save takes in what the reference set steps changed after the first one.
  if (save() != 0) {
    result = last_nx;
    return finish();
  }
  if (int st = UF_PART_close(part, 1, 1)) {
    last_nx = st;
    progress_error("ERROR : Error %d in closing a sub-part in Unigraphics system\n", st);
    nx_failure(st);
    result = st;
    return finish();
  }
  // Errors flagged only in write_status join the count here, so the outcome report shows them too.
  ws.write_error_count += run_status.write_status;
  return finish();
}

// Has two modes over the slots from first to *end. With macro set it looks only at CSG solids and
// writes their operand dittos; otherwise it writes the dittos marked 'n'. Dittos inside details
// are reached by recursion and not from here. Any failing status ends the loop as -1.
int write_detail_sub_parts_ug(const char*, gco_block* block, int first, int* end, int macro) {
  if (!block || !block->slots) return 0;
  for (int i = first < 0 ? 0 : first; i < *end && i < block->count; ++i) {
    gco_slot* s = &block->slots[i];
    if (!live(s)) continue;
    if (macro) {
      if (s->header->type == GCO_CSOL && write_operand_dittos(block, block->count, i, nullptr) != 0)
        return -1;
      continue;
    }
    if (s->header->type != GCO_DITTO || s->header->subordinate != 'n' || !s->record) continue;
    const auto* d = static_cast<const gco::ditto*>(s->record);
    if (!placeable(block, block->count, i, d->detail_id)) continue;
    if (has_attr_code(block, d->detail_id, 21002) && !has_attr_code(block, d->detail_id, 21003))
      continue;  // a drawing pattern
    if (ug_write_state.diagnostics)
      progress_info("DITTO found GCO id %d , Detail %d , Scale %g\n", i, d->detail_id, d->scale);
    if (write_detail_sub_part(block, block->count, i, d->detail_id, d->transform, d->scale, 0) != 0)
      return -1;
  }
  return 0;
}

// Finds details that no ditto refers to and tells real loss from harmless cases. The result counts
// only the details that lost members; those whose members all reach the part otherwise lead to one
// warning. For example, of five members, three marked 'n' and one expression with a text already
// in the part leave one lost.
int report_unplaced_details_ug(gco_block* block, int first, int end) {
  if (!block || !block->slots) return 0;
  const int count = std::min(end, block->count);
  std::vector<char> placed(static_cast<size_t>(std::max(count, 0)), 0);
  // Searches the whole block, not just the given range, because a ditto outside it can place a
  // detail inside.
  for (int i = 0; i < block->count; ++i) {
    const gco_slot* s = &block->slots[i];
    if (!s->header || s->header->type != GCO_DITTO || !s->record) continue;
    const int d = static_cast<const gco::ditto*>(s->record)->detail_id;
    // References outside the table are dropped, which keeps a bad detail id from writing past its
    // end.
    if (d >= 0 && d < count) placed[static_cast<size_t>(d)] = 1;
  }
  // The expressions the top part gets (with smart): a member expression of the same text
  // is in the part without its detail, as a smart read repeats the part's expressions.
  std::set<std::string> in_part;
  if (write_options.smart)
    for (int i = first < 0 ? 0 : first; i < count; ++i) {
      const gco_slot* s = &block->slots[i];
      if (live(s) && s->header->type == GCO_EXPRESSION && s->header->subordinate == 'n' && s->record) {
        const char* text = static_cast<const gco::expression*>(s->record)->expression;
        in_part.insert(text ? text : "");
      }
    }
  int lossy = 0, left_out = 0;
  for (int i = first < 0 ? 0 : first; i < count; ++i) {
    gco_slot* s = &block->slots[i];
    if (!live(s) || s->header->type != GCO_DETAIL || !s->record || placed[static_cast<size_t>(i)]) continue;
    if (has_attr_code(block, i, 21002)) continue;  // a drawing pattern's detail
    const auto* det = static_cast<const gco::detail*>(s->record);
    if (det->num_ents <= 0) continue;
    // Members written at their own level (usage 'n') reach the part without the detail.
    int lost = 0;
    for (int k = 0; k < det->num_ents; ++k) {
      const int m = det->ent_ids[k];
      const gco_slot* ms = m >= 0 && m < block->count ? &block->slots[m] : nullptr;
      // A member missing from the block counts as neither written nor lost.
      if (!live(ms) || ms->header->subordinate == 'n') continue;
      // Without smart no expression is written: the run's keywords leave it out, no loss.
      if (ms->header->type == GCO_EXPRESSION && !write_options.smart) continue;
      if (ms->header->type == GCO_EXPRESSION && ms->record) {
        const char* text = static_cast<const gco::expression*>(ms->record)->expression;
        if (in_part.count(text ? text : "")) continue;
      }
      ++lost;
    }
    if (lost == 0) {
      ++left_out;
      continue;
    }
    std::string name;
    get_text_attribute(block, i, 1001, name);
    progress_error("ERROR : detail %d '%s' not written - no ditto places it (%d members not written)\n", i,
                   name.c_str(), lost);
    ++lossy;
  }
  if (left_out)
    progress_warn("WARNING : %d details not written (no ditto places them; their members are in the part)\n",
                  left_out);
  return lossy;
}

// Prints one full line per file, followed by a short line for each further ditto that uses it. An
// XML log with an open file gets tags; otherwise the table is printed.
void print_part_processing_summary() {
  if (sub_part_list.empty()) return;
  auto base = [](const std::string& f) { return last_component(f); };
  const char* words[2] = {"New", "Old"};
  if (progress_log.xml && progress_log.file) {
    FILE* out = progress_log.file;
    std::fprintf(out, "<Part_Processing_Summary>\n");
    for (const sub_part_entry& e : sub_part_list) {
      // Any non-zero state reads "Old", a part found on disk and reused; 0 reads "New".
      std::fprintf(out, "<PPS Ditto_ID= \"%d\" Detail_ID= \"%d\" State= \"%s\" UG_Instance_Name= \"%s\" > %s </PPS>\n",
                   e.ditto_ids[0], e.detail_id, words[e.state != 0], e.instance_names[0].c_str(),
                   base(e.file_name).c_str());
      for (size_t k = 1; k < e.ditto_ids.size(); ++k)
        std::fprintf(out, "<PPS Ditto_ID= \"%d\" UG_Instance_Name= \"%s\" > </PPS>\n", e.ditto_ids[k],
                     e.instance_names[k].c_str());
    }
    std::fprintf(out, "</Part_Processing_Summary>\n");
    return;
  }
  const char* rule =
      "|----------------------------------------------------------------------------------------------|\n";
  progress_info("\n");
  progress_info("%s", rule);
  progress_info("|     Part Processing Summary                                                                  |\n");
  progress_info("%s", rule);
  progress_info("| Ditto id | Detail id | State | NX Part File Name             | NX Instance Name              |\n");
  progress_info("%s", rule);
  for (const sub_part_entry& e : sub_part_list) {
    // The widths pad short names but do not cut long ones, so a long file name pushes the columns
    // after it to the right.
    progress_info("|%7d   |%7d    | %-6s| %-30s| %-30s|\n", e.ditto_ids[0], e.detail_id,
                  words[e.state != 0], base(e.file_name).c_str(), e.instance_names[0].c_str());
    for (size_t k = 1; k < e.ditto_ids.size(); ++k)
      progress_info("|%7d   |           |       |                               | %-30s|\n",
                    e.ditto_ids[k], e.instance_names[k].c_str());
    progress_info("%s", rule);
  }
  progress_info("\n");
}
