// The two side outputs of fennick: the .bbx line and the assembly-structure dump.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_encoding.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/extents.h"
#include "programs/fennick/fennick.h"

namespace {

// Levels count from 0 at a root ditto, so 256 levels can be dumped. The cap bounds the recursion,
// and with it the indent: 4 * 255 + 1 = 1021 blanks at the deepest.
constexpr int kMaxDumpLevel = 255;

// A slot of the block by gco id, or null outside it.
gco_slot* slot_at(gco_block* block, int id) {
  // Ids taken from records arrive here unchecked, so a negative id, or one equal to count, has to
  // give null.
  if (!block || !block->slots || id < 0 || id >= block->count) return nullptr;
  return &block->slots[id];
}

// True only if header and record are both present, which is what lets dump_ditto_tree use a
// member's slot and record without testing them.
bool is_ditto(gco_block* block, int id) {
  gco_slot* s = slot_at(block, id);
  return s && s->header && s->header->type == GCO_DITTO && s->record;
}

// The first text value of attribute `code` of the slot, or null.
const char* text_attr(gco_block* block, int id, int code) {
  // The text returned still belongs to the block: callers print it at once and don't free it. An
  // attribute of another kind, or one with no values, counts as absent.
  int index = -1;
  if (find_attr_by_code(block, id, code, &index) != 0) return nullptr;
  gco_slot* s = slot_at(block, id);
  if (!s || !s->attrs || index < 0 || index >= s->attrs->count) return nullptr;
  const attribute& a = s->attrs->items[index];
  if (a.kind != 't' || a.count < 1 || !a.values || !a.values[0].t) return nullptr;
  return a.values[0].t;
}

// A tag that can't be copied prints as "TAG NULL", so the field is present on the line either way.
void put_tag(FILE* f, gco_block* block, int id) {
  char tag[1024];
  if (copy_tag_attr(block, id, tag, sizeof tag) == 0)
    std::fprintf(f, " TAG %s", tag);
  else
    std::fprintf(f, " TAG NULL");
}

// One ditto's three lines, then its detail's ditto members one level deeper. `path` holds
// the dittos being dumped above this one, so a detail that holds itself stops.
void dump_ditto_tree(FILE* f, gco_block* block, int id, int level, std::vector<int>& path) {
  // Precondition: id names a ditto slot with a record. Both callers test this first. Level 2, for
  // example, is indented by 9 blanks.
  const std::string indent(static_cast<size_t>(4 * level + 1), ' ');
  gco_slot* s = slot_at(block, id);
  const auto* rec = static_cast<const gco::ditto*>(s->record);
  std::fprintf(f, "%sDITTO gcoid %d he_id %d level %d", indent.c_str(), id, s->id, level);
  put_tag(f, block, id);
  if (const char* name = text_attr(block, id, 21001)) std::fprintf(f, " MPARTNAME %s", name);
  std::fprintf(f, "\n");

  const int detail_id = rec->detail_id;
  std::fprintf(f, "%sReferences DETAIL gcoid %d", indent.c_str(), detail_id);
  gco_slot* d = slot_at(block, detail_id);
  const gco::detail* det = nullptr;
  if (d && d->header && d->header->type == GCO_DETAIL && d->record)
    det = static_cast<const gco::detail*>(d->record);
  // A slot that exists but isn't a detail still gets its tag and names printed; det stays null, so
  // the ditto ends as a leaf.
  if (d) {
    put_tag(f, block, detail_id);
    if (const char* n = text_attr(block, detail_id, 21001)) std::fprintf(f, " MPARTNAME %s", n);
    if (const char* n = text_attr(block, detail_id, 21002)) std::fprintf(f, " EXT_REF_PART %s", n);
  } else {
    std::fprintf(f, " TAG NULL");
  }
  std::fprintf(f, "\n");

  // Members are gathered before any is dumped, because the LEAF or BRANCH line must come ahead of
  // the children. Only dittos count: a detail holding nothing but other entities is a leaf.
  std::vector<int> members;
  if (det && det->ent_ids)
    for (int i = 0; i < det->num_ents; ++i)
      if (is_ditto(block, det->ent_ids[i])) members.push_back(det->ent_ids[i]);
  std::fprintf(f, members.empty() ? "%sLEAF NODE\n" : "%sBRANCH NODE\n", indent.c_str());

  // The ditto joins the path before its members are tested, so one that leads straight back to
  // itself is caught too. With path {3, 7}, member 3 gets the error line, while member 9 is
  // descended into. The pop afterwards lets the same ditto be dumped again under another branch.
  path.push_back(id);
  for (int m : members) {
    bool cycle = false;
    for (int p : path) cycle = cycle || p == m;
    if (cycle) {
      std::fprintf(f, "%s    Error - DITTO gcoid %d references itself - not followed\n",
                   indent.c_str(), m);
    } else if (level + 1 > kMaxDumpLevel) {
      std::fprintf(f, "%s    Error - assembly deeper than %d levels - DITTO gcoid %d not followed\n",
                   indent.c_str(), kMaxDumpLevel, m);
    } else {
      dump_ditto_tree(f, block, m, level + 1, path);
    }
  }
  path.pop_back();
}

bool path_exists(const char* name, bool* is_dir) {
  struct stat st {};
  // On failure is_dir is left as it was, so callers set it beforehand.
  if (::stat(name, &st) != 0) return false;
  *is_dir = S_ISDIR(st.st_mode);
  return true;
}

}  // namespace

void bbx_units_label(double factor, std::string& out) {
  // The comparisons are exact: a factor of 25.4 gives "i", while 304.8 falls through to the text
  // "304.8".
  if (factor == 1) {
    out = "mm";
  } else if (factor == 10) {
    out = "cm";
  } else if (factor == 25.4) {
    out = "i";
  } else if (factor == 1000) {
    out = "m";
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", factor);
    out = buf;
  }
}

int write_bbx_file(gco_block* block, const char* input, std::time_t start) {
  // The box starts inverted, minimum 1 above maximum -1, so extents that were never filled in fail
  // the box[0] > box[3] test. The line is then still written, with a cube from -1 to 1 in its
  // place.
  double box[6] = {1, 1, 1, -1, -1, -1};
  if (!block || !block->slots ||
      compute_block_extents_sampled(block->slots, block->count, 'm', 0, box) != 0 || box[0] > box[3]) {
    const double unit[6] = {-1, -1, -1, 1, 1, 1};
    for (int i = 0; i < 6; ++i) box[i] = unit[i];
  }

  bool is_dir = false;
  if (!input || !path_exists(input, &is_dir)) {
    progress_error("Error: Unable to locate part whilst calculating Bounding Box data\n");
    return 888;
  }
  std::string name = input;
  if (is_dir) {
    name += "/_pd";
    bool pd_dir = false;
    if (!path_exists(name.c_str(), &pd_dir)) {
      progress_error("Error: No _pd found whilst calculating Bounding Box data\n");
      return 888;
    }
  }
  name += ".bbx";

  // Units first, so that nothing is opened for a line that cannot be written.
  const double f = run_options.units_factor;
  std::string label;
  double scale = 1;
  // Stays true only for a recognised unit name; otherwise the part's own units are used below.
  bool given = false;
  if (read_options.bbx_units_set) {
    const std::string& u = read_options.bbx_units;
    given = true;
    if (u == "mm" || u == "MM") {
      // The factor turns model units into millimetres, and the divisor turns those into the unit
      // asked for. With f = 25.4, an extent of 2 becomes 50.8 for mm, 5.08 for cm and 2 for inch.
      scale = f, label = "mm";
    } else if (u == "cm" || u == "CM") {
      scale = f / 10, label = "cm";
    } else if (u == "inch" || u == "INCH" || u == "in" || u == "IN") {
      scale = f / 25.4, label = "i";
    } else if (u == "metre" || u == "METRE" || u == "m" || u == "M") {
      scale = f / 1000, label = "m";
    } else {
      progress_error("Error: Unrecognised unit %s. Using Part units.\n", u.c_str());
      given = false;
    }
  }
  if (!given) {
    // Coordinates stay in model units here, and the label alone tells their size.
    scale = 1;
    bbx_units_label(f, label);
  }
  for (double& v : box) v *= scale;

  // A new line file is written beside its name and renamed over it when whole.
  const bool append = std::getenv("QV_APPEND_TO_CONFIRM_FILE") != nullptr;
  FILE* file = nullptr;
  replacement_file beside;
  if (append) {
    file = std::fopen(name.c_str(), "a");
  } else if (open_replacement_file(name.c_str(), &beside) == 0) {
    file = beside.file;
  }
  if (!file) {
    progress_error("Error: Unable to open .bbx file %s\n", name.c_str());
    return 888;
  }

  // The stamp is the local start time passed in, not the time of writing; tm_year counts from 1900
  // and tm_mon from 0.
  std::tm local {};
  localtime_r(&start, &local);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  const int elapsed = static_cast<int>(std::time(nullptr) - start);
  const bool put = std::fprintf(file, "%s,%s,%d,%f,%f,%f,%f,%f,%f,%s\n", input, stamp, elapsed, box[0], box[1],
                                box[2], box[3], box[4], box[5], label.c_str()) > 0;
  if (append) {
    close_text_file_read(file);
  } else if (!put) {
    drop_replacement_file(&beside);
  } else if (commit_replacement_file(&beside) != 0) {
    progress_error("Error: Unable to open .bbx file %s\n", name.c_str());
    return 888;
  }
  return 0;
}

int write_assembly_structure(gco_block* block, const char* input, const char* dump_name) {
  replacement_file beside;
  if (!dump_name || open_replacement_file(dump_name, &beside) != 0) return -1;
  FILE* f = beside.file;
  std::fprintf(f, "Assembly structure of input file %s\n", input ? input : "");
  // One path serves all roots: each call pops what it pushed, so it is empty again when the next
  // root starts.
  std::vector<int> path;
  if (block && block->slots)
    for (int i = 0; i < block->count; ++i) {
      const gco_slot& s = block->slots[i];
      // Only dittos flagged 'n' start a tree at level 0. Others appear only where a detail reached
      // from a root lists them.
      if (!s.header || s.header->type != GCO_DITTO || s.header->subordinate != 'n') continue;
      if (!s.record) continue;
      dump_ditto_tree(f, block, i, 0, path);
    }
  // The dump takes its final name only here, so a failed commit also gives -1. A null block still
  // yields a file with just the heading line.
  return commit_replacement_file(&beside) == 0 ? 0 : -1;
}
