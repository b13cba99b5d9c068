/*
 * Turns a `_ps` text file into designs, details and dittos of a block, and reshapes a finished
 * block. read_text_assembly gathers numbered lines into one pending record, complete_record turns
 * it into class and instance entries, and build_text_assembly makes the entities after the last
 * line, since a parent may be named before its own record. Classes become designs or shared
 * details; instances become dittos that refer to details by slot index. Empty-node removal and
 * pruning copy into a new block and swap it in on success, while renaming and merging change the
 * block in place.
 */
#include "dbio/src/rezur/assembly/text_assembly.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "dbio/src/rezur/assembly/assembly_reader.h"
#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attr_tables.h"
#include "gco/attribute_codes.h"
#include "gco/block_copy.h"
#include "gco/detail_copy.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/attributes.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/record_utils.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/blocks/block_transform.h"

namespace {

constexpr size_t kInstanceField = 27;
constexpr size_t kNameField = 255;

// A class name has one entry, so it gets one shared detail however often it is used. `instance`
// comes from the record that made or filled the entry, and only children naming that parent
// instance are placed. `state` ends as the detail's slot index, which dittos refer to.
struct ps_class {
  int state = -1;  // -1 met, -10 root, -2 placeholder, else the detail's gco_id
  std::string instance, name, item;
  int kind = 0;    // 1 part, 2 reference assembly, 0 none
  int design = -1; // gco_id of a root's design
};

// `parent` and `child` index ps_reader::classes, not the block. `v` has the translation at 0..2,
// then the matrix at 3..11 or three angles at 3..5; a ditto's transform has the translation last.
struct ps_instance {
  int parent = -1, child = -1;
  int full = 0;  // 1 twelve numbers, 0 six
  std::string component, parent_instance;
  double v[12] = {};
  int placed = 0;
};

struct ps_record {
  int lines = 0;
  std::string component, class_name, parent, item, instance, revision;
  bool has_type = false, has_parent = false;
  std::string type;
};

// `orient` and `full` are not part of `rec` and outlast it: a record without an accepted
// ORIENTATION line gets the last orientation read, or the identity before there is one.
struct ps_reader {
  std::vector<std::string> attribute_lines;
  std::vector<ps_class> classes;
  std::vector<ps_instance> instances;
  ps_record rec;
  double orient[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  int full = 1;
};

int last_class(const ps_reader& r, const std::string& name) {
  // Every entry may match, the first included: the first record's class then has one entry
  // even when a later record names it again.
  for (int i = static_cast<int>(r.classes.size()) - 1; i >= 0; --i)
    if (r.classes[i].name == name) return i;
  return -1;
}

void fill_class(ps_class& c, const ps_record& rec) {
  c.name = rec.class_name;
  c.state = rec.parent == "NULL" ? -10 : -1;
  c.instance = rec.instance;
  std::string type = rec.has_type ? rec.type : "REZUR";
  if (type == "REZUR" || type == "CAMU" || type == "PS") {
    c.kind = type == "REZUR" ? 1 : 2;
    c.item = rec.item;
    // A part item without a separator is a REZUR part name in REZUR form (the REZUR
    // writer's "ASSY.BOLT"): MPARTNAME holds part names in path form.
    if (c.kind == 1 && c.item != "NONE" && c.item.find_first_of("/\\") == std::string::npos)
      rezur_name_to_folder(c.item);
    // Added after the path conversion, so the revision of such a part keeps its case: item
    // ASSY.BOLT with revision B gives assy/bolt-B. An item NONE takes no revision.
    if (rec.item != "NONE" && !rec.revision.empty()) c.item += "-" + rec.revision;
  } else {
    c.kind = 0;
    c.item = "NONE";
  }
}

// Turns the pending record into at most one class entry, one parent placeholder and one instance,
// then clears it. A later record of a known class leaves the class as first described and adds
// just its instance.
void complete_record(ps_reader& r) {
  ps_record& rec = r.rec;
  // A record without any line (a file whose first line has a number above 1) makes nothing.
  if (rec.lines > 0) {
    int child = last_class(r, rec.class_name);
    if (child >= 0 && r.classes[child].state == -2 && r.classes[child].instance == rec.instance) {
      fill_class(r.classes[child], rec);
    } else if (child < 0) {
      r.classes.emplace_back();
      child = static_cast<int>(r.classes.size()) - 1;
      fill_class(r.classes[child], rec);
    }
    // A NULL parent marks a root, which is placed nowhere and makes no instance. A parent class
    // not met yet gets a placeholder, so the instance has an index that stays right when the
    // class's own record follows.
    if (rec.parent != "NULL") {
      std::string pclass = rec.parent, pinst;
      split_parent_name(pclass, pinst);
      int parent = last_class(r, pclass);
      if (parent < 0) {
        ps_class p;
        p.state = -2;
        p.name = pclass;
        p.instance = pinst;
        r.classes.push_back(p);
        parent = static_cast<int>(r.classes.size()) - 1;
      }
      ps_instance in;
      in.parent = parent;
      in.child = child;
      in.full = r.full;
      in.component = rec.component;
      in.parent_instance = pinst;
      // The file's twelve numbers are matrix then translation and are swapped here. Six numbers
      // are position then angles: 1 2 3 0 0 90 is kept as 10 20 30 0 0 90.
      if (r.full) {
        std::memcpy(in.v + 3, r.orient, 9 * sizeof(double));  // matrix at 3..11
        std::memcpy(in.v, r.orient + 9, 3 * sizeof(double));  // translation at 0..2
      } else {
        for (int k = 0; k < 3; ++k) in.v[k] = r.orient[k] * 10.0;
        for (int k = 0; k < 3; ++k) in.v[3 + k] = r.orient[3 + k];
      }
      r.instances.push_back(in);
    }
  }
  rec = ps_record{};
}

std::vector<std::string> tokens(const std::string& line) {
  std::vector<std::string> t;
  std::istringstream in(line);
  std::string w;
  while (in >> w) t.push_back(w);
  return t;
}

// One line's value into the pending record. Returns 0, or -1 when the line was refused.
int take_line(ps_reader& r, int code, const std::vector<std::string>& t, int line_no) {
  ps_record& rec = r.rec;
  const std::string value = t.size() > 2 ? t[2] : "";
  auto too_long = [&](size_t limit) {
    if (value.size() <= limit) return false;
    progress_error("Error - value longer than %d characters in _ps line %d - line ignored\n",
                   static_cast<int>(limit), line_no);
    run_status.read_status = 1;
    return true;
  };
  switch (code) {
    case 1:
      if (value.empty() || too_long(kNameField)) return -1;
      rec.component = value;
      break;
    case 2:
      if (too_long(kNameField)) return -1;
      rec.class_name = value;
      break;
    case 3: {
      if (too_long(kNameField)) return -1;
      std::string c = value, inst;
      split_parent_name(c, inst);
      if (inst.size() > kInstanceField) {
        progress_error("Error - parent instance longer than %d characters in _ps line %d - line ignored\n",
                       static_cast<int>(kInstanceField), line_no);
        run_status.read_status = 1;
        return -1;
      }
      rec.parent = value;
      rec.has_parent = true;
      break;
    }
    case 4:
      if (too_long(kNameField)) return -1;
      rec.item = value;
      break;
    case 5: {
      size_t n = t.size() - 2;
      if (n != 6 && n != 12) {
        progress_error("Error - ORIENTATION with %d numbers in _ps line %d - line ignored\n",
                       static_cast<int>(n), line_no);
        run_status.read_status = 1;
        return -1;
      }
      // Parsed into a local array first, so a refused line leaves the orientation in force whole.
      // A number must use up its token and be finite: 12.5x, nan and inf are refused.
      double v[12];
      for (size_t k = 0; k < n; ++k) {
        char* end = nullptr;
        v[k] = std::strtod(t[2 + k].c_str(), &end);
        if (!end || *end != '\0' || !std::isfinite(v[k])) {
          progress_error("Error - ORIENTATION value %s in _ps line %d - line ignored\n",
                         t[2 + k].c_str(), line_no);
          run_status.read_status = 1;
          return -1;
        }
      }
      std::memcpy(r.orient, v, n * sizeof(double));
      r.full = n == 12 ? 1 : 0;
      break;
    }
    case 6:
      if (too_long(kInstanceField)) return -1;
      rec.instance = value;
      break;
    case 7:
      rec.has_type = t.size() > 3;
      rec.type = rec.has_type ? t[3] : "";
      if (rec.type.size() > kNameField) rec.has_type = false;
      break;
    case 9:
      if (too_long(kNameField)) return -1;
      if (read_options.read_rev) rec.revision = value;
      break;
    default:
      break;
  }
  rec.lines++;
  return 0;
}

int32_t now() { return static_cast<int32_t>(std::time(nullptr)); }

gco_transform instance_placement(const ps_instance& in) {
  gco_transform t;
  if (in.full) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) t.m[r][c] = in.v[3 + 3 * r + c];
  } else {
    double m[9];
    euler_angles_to_matrix(in.v + 3, m);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) t.m[r][c] = m[3 * r + c];
  }
  for (int k = 0; k < 3; ++k) t.t[k] = in.v[k];
  return t;
}

// Makes the detail of a class and stores its slot index in `state`. Attribute failures set the
// error flag and keep the detail, so instances of the class can still be placed; -1 is left for a
// failed append. `model_rule` is true when the class is first made as a child.
int make_class_detail(gco_block* block, ps_class& c, bool model_rule) {
  gco::detail* d = create_detail(0);
  int id = append_assembly_entity(block, GCO_DETAIL, 0, 'y', 'g', block->count + 1, d, 0);
  if (id < 0) return -1;
  int bad = 0;
  if (c.kind == 1) {
    bad |= add_tag_attr(block, id, c.name.c_str()) != 0;
    std::string item = c.item;
    bool model = false;
    // Turns a last folder named model into a suffix: assy/bolt/MODEL becomes assy/bolt.MODEL and
    // the detail is marked with REFASSYTYPE. The size must exceed 7, so a/MODEL stays as it is.
    if (model_rule && item.size() > 7) {
      std::string end = item.substr(item.size() - 6);
      if (end == "/MODEL" || end == "/model") {
        item[item.size() - 6] = '.';
        model = true;
      }
    }
    if (!item.empty())
      bad |= add_text_attribute_u(block, id, ATTR_CODE_MPARTNAME, "MPARTNAME", item.c_str()) != 0;
    if (model)
      bad |= add_text_attribute_u(block, id, ATTR_CODE_REFASSYTYPE, "REFASSYTYPE", "model") != 0;
  } else if (c.kind == 2) {
    block->slots[id].second_id = 1;
    bad |= add_tag_attr(block, id, c.name.c_str()) != 0;
    std::string path = c.item;
    rezur_name_to_folder(path);
    bad |= path.empty() ||
           add_text_attribute_u(block, id, ATTR_CODE_REFASSYNAME, "REFASSYNAME", path.c_str()) != 0;
  } else {
    bad |= add_tag_attr(block, id, c.name.c_str()) != 0;
  }
  if (bad) {
    progress_error("Error in attachment of Geometry or Assembly Reference to  detail %s\n",
                   c.name.c_str());
    run_status.read_status = 1;
  }
  progress_info("Detail entity, name %s gco_id %d read\n", c.name.c_str(), id);
  c.state = id;
  return 0;
}

bool same_orientation(const ps_instance& a, const ps_instance& b) {
  // Translation first, then the nine matrix values (full form) or the three angles.
  const int n = a.full ? 12 : 6;
  for (int k = 0; k < n; ++k)
    if (std::fabs(a.v[k] - b.v[k]) > 0.01) return false;
  return true;
}

// Makes the designs first, then the details and dittos of instances whose parent instance is the
// primary one, and last compares the other instances with those placed. remove_empty_nodes looks
// for the design in slot 0, so this order matters for a block that arrives empty. A failed
// allocation or append gives -1; mismatches are just logged.
int build_text_assembly(gco_block* block, ps_reader& r) {
  int need = static_cast<int>(r.instances.size() + r.classes.size()) + 10;
  if (grow_gco_block(block, (need + 1) / 2) != 0) {
    progress_error("Error - Unable to Allocate Space for GCO Block - Aborting \n");
    return -1;
  }
  for (ps_class& c : r.classes) {
    if (c.state != -10) continue;
    gco::design* d = create_design(900, c.name.c_str(), 0, now(), now(), run_options.units_factor);
    int id = append_assembly_entity(block, GCO_DESIGN, 0, 'y', 'n', block->count + 1, d, 0);
    if (id < 0) return -1;
    c.design = id;
    add_tag_attr(block, id, c.name.c_str());
  }
  // A class detail is shared, so its members are built once, from the parent instance the class
  // entry holds. With ARM first recorded as instance 1, a bolt under ARM_1 gets a ditto and one
  // under ARM_2 waits for the check below.
  for (ps_instance& in : r.instances) {
    ps_class& parent = r.classes[in.parent];
    if (parent.instance != in.parent_instance) continue;
    ps_class& child = r.classes[in.child];
    if (child.state == -1 && make_class_detail(block, child, true) != 0) return -1;
    if (parent.state == -1 && make_class_detail(block, parent, false) != 0) return -1;
    // Placeholders never filled have no entity: nothing refers to them.
    if (child.state < 0 || (parent.state < 0 && parent.state != -10)) continue;
    void* rec = make_assembly_ditto(child.state, instance_placement(in));
    // Under a root the ditto is marked 'n' and joins no member list; remove_empty_nodes finds the
    // top level by that mark. Under a detail it is 'g' and is entered as a member.
    int id = append_assembly_entity(block, GCO_DITTO, 0, 'y', parent.state == -10 ? 'n' : 'g',
                                    block->count + 1, rec, 0);
    if (id < 0) return -1;
    add_tag_attr(block, id, in.component.c_str());
    if (parent.state != -10 && add_detail_member(block, parent.state, id) != 0) {
      progress_error("Error - Insufficient Memory for creation of DETAIL Data\n");
      return -1;
    }
    in.placed = 1;
  }
  // An instance under another copy of its parent adds nothing to the block; it must have a placed
  // twin of the same child class under the same parent class, else a mismatch is logged.
  for (const ps_instance& in : r.instances) {
    const ps_class& parent = r.classes[in.parent];
    const ps_class& child = r.classes[in.child];
    if (parent.instance == in.parent_instance) continue;
    if (parent.state < 0 && parent.state != -10) {
      progress_error("Error for instance - primary parent not created\n");
      progress_error("   For component %s with parent %s_%s\n", child.name.c_str(),
                     parent.name.c_str(), in.parent_instance.c_str());
      progress_error("   The primary parent class %s_%s has not been created\n",
                     parent.name.c_str(), parent.instance.c_str());
      continue;
    }
    bool twin = false, class_match = false;
    for (const ps_instance& o : r.instances) {
      if (!o.placed || o.child != in.child) continue;
      if (r.classes[o.parent].name != parent.name) continue;
      class_match = true;
      // Mixed forms count as a match without comparing, since three angles and nine matrix values
      // cannot be set against each other. Within one form, 10.0 and 10.005 agree and 10.0 and
      // 10.02 do not.
      if (o.full != in.full || same_orientation(in, o)) {
        twin = true;
        break;
      }
    }
    if (twin) continue;
    progress_error("Error - INSTANCE MISMATCH\n");
    progress_error("        INSTANCE with COMPONENT-NAME %s\n", in.component.c_str());
    progress_error("                      CLASS-NAME %s\n", child.name.c_str());
    progress_error("                      PARENT-NAME %s_%s\n", parent.name.c_str(),
                   in.parent_instance.c_str());
    progress_error("        there is no matching instance for the primary parent class\n");
    progress_error("              primary PARENT-NAME %s_%s\n", parent.name.c_str(),
                   parent.instance.c_str());
    if (class_match)
      progress_error("        there is a matching class but orientation does not match\n");
  }
  return 0;
}

}  // namespace

// Parses the lines once, then walks designs, details and dittos in slot order and gives a line to
// the first entity whose TAG and kind fit. Returns 0 also when nothing could be done, such as when
// the table does not load.
int add_text_assembly_attributes(gco_block* block, const std::vector<std::string>& lines) {
  attr_table table;
  if (!block || lines.empty() || load_attr_table(&table) != 0) return 0;
  struct parsed {
    std::string owner, name, kind, value;
    bool used = false;
  };
  std::vector<parsed> items;
  for (const std::string& line : lines) {
    parsed p;
    size_t at = line.find("ATTRIBUTE");
    if (line.size() <= 10 || at == std::string::npos) {
      p.used = true;
    } else {
      std::string rest = line.substr(at + 9);
      size_t b = rest.find_first_not_of(' ');
      rest = b == std::string::npos ? "" : rest.substr(b);
      // Three colons part the fields and later ones belong to the value: ATTRIBUTE
      // BOLT_1:NOTE:CLASS:4:5 gives owner BOLT_1, name NOTE, kind CLASS and value 4:5. With fewer
      // than three the line is passed over.
      size_t c1 = rest.find(':'), c2 = c1 == std::string::npos ? c1 : rest.find(':', c1 + 1);
      size_t c3 = c2 == std::string::npos ? c2 : rest.find(':', c2 + 1);
      if (c3 == std::string::npos) {
        p.used = true;
      } else {
        p.owner = rest.substr(0, c1);
        p.name = rest.substr(c1 + 1, c2 - c1 - 1);
        p.kind = rest.substr(c2 + 1, c3 - c2 - 1);
        p.value = rest.substr(c3 + 1);
      }
    }
    items.push_back(p);
  }
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header) continue;
    int type = s.header->type;
    if (type != GCO_DESIGN && type != GCO_DETAIL && type != GCO_DITTO) continue;
    std::string tag;
    if (get_tag_attr(block, i, tag) != 0) continue;
    const char* kind = type == GCO_DITTO ? "INSTANCE" : "CLASS";
    const char* what = type == GCO_DESIGN ? "design" : type == GCO_DETAIL ? "detail" : "ditto";
    bool first = true;
    for (parsed& p : items) {
      if (p.used || p.kind != kind) continue;
      std::string owner = p.owner, inst;
      // A CLASS owner carries an instance that the TAG of a design or detail lacks, so BOLT_1 is
      // matched as BOLT. A ditto's TAG is the component name, compared whole.
      if (type != GCO_DITTO) split_parent_name(owner, inst);
      if (owner != tag) continue;
      // Marked before the table lookup, so a line with an unknown attribute name is consumed here
      // and not offered to later entities.
      p.used = true;
      int32_t code = -1;
      std::string gco_name;
      if (find_attr_table_entry(&table, p.name.c_str(), &code, gco_name) != 0) continue;
      if (first) progress_info("\nAttributes for gco %s id %d name %s\n", what, i, tag.c_str());
      first = false;
      progress_info("%s attribute %s := %s\n", kind, p.name.c_str(), p.value.c_str());
      if (add_text_attribute_u(block, i, code, p.name.c_str(), p.value.c_str()) != 0)
        progress_error("Error in addition of attribute %s to detail %s\n", p.name.c_str(), tag.c_str());
    }
  }
  free_attr_table(&table);
  return 0;
}

// The code is the word's position plus 1, and take_line's cases and the test for 8 in
// read_text_assembly depend on that order: ITEM-NAME, the fourth word, gives 4. The comparison is
// case-sensitive.
int ps_keyword_code(const char* word) {
  static const char* const words[] = {"COMPONENT-NAME", "CLASS-NAME", "PARENT-NAME",
                                      "ITEM-NAME",      "ORIENTATION", "INSTANCE",
                                      "TYPE",           "ATTRIBUTE",   "REVISION"};
  if (!word) return -1;
  for (int i = 0; i < 9; ++i)
    if (std::strcmp(word, words[i]) == 0) return i + 1;
  return -1;
}

void split_parent_name(std::string& text, std::string& instance) {
  size_t at = text.rfind('_');
  if (at == std::string::npos) {
    instance.clear();
    return;
  }
  instance = text.substr(at + 1);
  text.resize(at);
}

// Takes over `record`: when growing or the header fails, a design, detail or ditto record is freed
// here, so the caller must not free it again. A null record gives -1, which lets callers pass a
// create call's result straight in. Returns the slot index, not `slot_id`. The count rises last,
// so a failed append leaves it unchanged.
int append_assembly_entity(gco_block* block, int type, int first_int, char visible,
                           char subordinate, int slot_id, void* record, int grow) {
  if (!block || !record) return -1;
  auto drop = [&] {
    if (type == GCO_DESIGN) {
      auto* d = static_cast<gco::design*>(record);
      free_design(&d);
    } else if (type == GCO_DETAIL) {
      auto* d = static_cast<gco::detail*>(record);
      free_detail(&d);
    } else if (type == GCO_DITTO) {
      auto* d = static_cast<gco::ditto*>(record);
      free_ditto(&d);
    }
    return -1;
  };
  if (block->count >= block->capacity &&
      grow_gco_block(block, grow > 0 ? grow : std::max(block->capacity, 10)) != 0)
    return drop();
  int id = block->count;
  gco_slot& s = block->slots[id];
  s = gco_slot{};
  s.header = create_entity_header(600, type, first_int, 'm', 'y', visible, subordinate);
  if (!s.header) return drop();
  s.record = record;
  s.id = slot_id;
  block->count++;
  return id;
}

void* make_assembly_ditto(int detail_id, const gco_transform& placement) {
  double t[12];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t[3 * r + c] = placement.m[r][c];
  for (int k = 0; k < 3; ++k) t[9 + k] = placement.t[k];
  return create_ditto(2710, detail_id, 1.0, t);
}

int entity_tag_is(gco_block* block, int index, const std::string& name) {
  std::string tag;
  return get_tag_attr(block, index, tag) == 0 && tag == name ? 1 : 0;
}

// Accepts the `_ps` file, its folder, or an `_db` path, which is swapped for the `_ps` beside it
// with a warning. Returns -1 when the file does not open or the build fails; refused lines only
// set the error flag.
int read_text_assembly(const char* path, gco_block* block) {
  if (!block) return -1;
  std::string file = path ? path : "";
  auto ends = [&](const char* e) {
    size_t n = std::strlen(e);
    return file.size() >= n && file.compare(file.size() - n, n, e) == 0;
  };
  if (ends("_db")) {
    progress_warn("Warning - attempting to read an _db through _ps processing\n");
    progress_warn("          checking for an _ps in same directory\n");
    run_status.read_warning = 1;
    file.replace(file.size() - 3, 3, "_ps");
  } else if (!ends("_ps")) {
    file += "/_ps";
  }
  std::ifstream in(file);
  if (!in) {
    progress_error("Error - Attempted open of Assembly File %s Failed\n", file.c_str());
    return -1;
  }
  ps_reader r;
  int pending = 1, line_no = 0;
  std::string line;
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> t = tokens(line);
    if (t.empty()) break;  // a line of white space only ends the file
    char* end = nullptr;
    long n = std::strtol(t[0].c_str(), &end, 10);
    int code = t.size() > 1 ? ps_keyword_code(t[1].c_str()) : -1;
    // A higher number closes the pending record; an equal or lower one adds to it. ATTRIBUTE lines
    // never close a record, while a line with an unknown keyword does if its number is higher. The
    // cap keeps a huge number within int.
    if (n > pending && code != 8) {
      complete_record(r);
      pending = static_cast<int>(std::min<long>(n, 0x7fffffff));
    }
    if (code == 8) r.attribute_lines.push_back(line);
    if (code > 0) take_line(r, code, t, line_no);
  }
  complete_record(r);
  if (progress_log.debug) {
    progress_debug("DEBUG: Detail Info\n\n");
    for (const ps_class& c : r.classes)
      progress_debug("\t%s\n\t\tinstance - %s  type - %d   id -%d\n\t\t%s\n\n", c.name.c_str(),
                     c.instance.c_str(), c.kind, c.state, c.item.c_str());
    progress_debug("\nDEBUG: Ditto Info\n\n");
    for (const ps_instance& i : r.instances)
      progress_debug("\t%s\n\t\tparent -%d  child - %d\n\n", i.component.c_str(), i.parent, i.child);
  }
  if (build_text_assembly(block, r) != 0) return -1;
  add_text_assembly_attributes(block, r.attribute_lines);
  return 0;
}

namespace {

// Tests range, removal mark (id below 0), header, type and record together. detail_of and ditto_of
// cast without a check, so call this before them.
bool is_live(gco_block* b, int i, int type) {
  return i >= 0 && i < b->count && b->slots[i].id >= 0 && b->slots[i].header &&
         b->slots[i].header->type == type && b->slots[i].record;
}

gco::detail* detail_of(gco_block* b, int i) { return static_cast<gco::detail*>(b->slots[i].record); }
gco::ditto* ditto_of(gco_block* b, int i) { return static_cast<gco::ditto*>(b->slots[i].record); }

gco_transform ditto_transform(const gco::ditto* d) {
  gco_transform t;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t.m[r][c] = d->transform[3 * r + c];
  for (int k = 0; k < 3; ++k) t.t[k] = d->transform[9 + k];
  return t;
}

// Copies header, attributes and relations of src slot i into a new slot of dst with the
// record given, or a copy of a design record. Returns the new index or -1 (record freed).
int copy_slot(gco_block* src, int i, gco_block* dst, void* record) {
  gco_slot& s = src->slots[i];
  if (!record && s.header && s.header->type == GCO_DESIGN) {
    auto* d = static_cast<gco::design*>(s.record);
    record = copy_design(&d);
  }
  if (!record) return -1;
  int id = append_assembly_entity(dst, s.header->type, 0, 'y', 'n', s.id, record, 0);
  if (id < 0) return -1;
  gco_slot& d = dst->slots[id];
  d.second_id = s.second_id;
  entity_header* h = copy_entity_header(&s.header);
  if (!h) return -1;
  free_entity_header(&d.header);
  d.header = h;
  if (s.attrs && !(d.attrs = copy_attributes(&s.attrs))) return -1;
  if (s.rels && !(d.rels = copy_relations(&s.rels))) return -1;
  return id;
}

// A copy of ditto slot i with the placement and the detail, into dst. -1 on failure.
int copy_ditto_slot(gco_block* src, int i, gco_block* dst, int detail, const gco_transform& t,
                    char subordinate) {
  if (dst->count >= dst->capacity && grow_gco_block(dst, std::max(dst->capacity, 10)) != 0)
    return -1;
  gco_slot& s = src->slots[i];
  gco_slot& d = dst->slots[dst->count];
  // Built in the slot past the end and counted only when complete, so on failure the slot is
  // emptied and dst keeps its count.
  d = gco_slot{};
  d.id = s.id;
  d.second_id = s.second_id;
  d.header = copy_entity_header(&s.header);
  if (s.attrs) d.attrs = copy_attributes(&s.attrs);
  d.record = make_assembly_ditto(detail, t);
  if (!d.header || !d.record || (s.attrs && !d.attrs)) {
    delete_gco_entity(dst->slots, dst->count);
    dst->slots[dst->count] = gco_slot{};
    return -1;
  }
  d.header->subordinate = subordinate;
  return dst->count++;
}

struct hoist_state {
  gco_block* src;
  gco_block* dst;
  std::vector<int> new_index;  // per source slot: new index of a copied detail, -1
  std::vector<int> stays;      // per source slot: -1 not tested, 0 empty, 1 stays
  std::set<int> on_path;       // details being hoisted (a cycle guard)
  int failed = 0;
};

std::string tag_or_unknown(gco_block* b, int i) {
  std::string t;
  return get_tag_attr(b, i, t) == 0 ? t : std::string("<unknown>");
}

int copy_detail_once(hoist_state& h, int detail);

// Carries the ditto members of source `detail` into `target`, a detail of dst, or to the top level
// when it is -1. `acc` places `detail` in the target. A member whose detail is empty is replaced
// by that detail's own members, with placements composed: without rotation, 10 in x outside and 5
// inside give 15. Members that are not dittos are not carried over.
void hoist(hoist_state& h, int detail, int target, const gco_transform& acc) {
  if (h.failed || !h.on_path.insert(detail).second) {
    if (!h.failed)
      progress_error("Error - cycle in assembly structure at detail %s\n",
                     tag_or_unknown(h.src, detail).c_str());
    return;
  }
  gco::detail* d = detail_of(h.src, detail);
  std::vector<int> members(d->ent_ids, d->ent_ids + std::max(d->num_ents, 0));
  for (int m : members) {
    if (!is_live(h.src, m, GCO_DITTO)) continue;
    int sub = ditto_of(h.src, m)->detail_id;
    if (!is_live(h.src, sub, GCO_DETAIL)) continue;
    gco_transform combined;
    compose_transforms(acc, ditto_transform(ditto_of(h.src, m)), &combined);
    if (h.new_index[sub] < 0) {
      if (h.stays[sub] < 0) h.stays[sub] = node_has_geometry(h.src, sub);
      if (h.stays[sub]) {
        if (copy_detail_once(h, sub) < 0) return;
      } else {
        progress_info("   Empty Node %s Removed \n", tag_or_unknown(h.src, sub).c_str());
        hoist(h, sub, target, combined);
        continue;
      }
    }
    int id = copy_ditto_slot(h.src, m, h.dst, h.new_index[sub], combined, target < 0 ? 'n' : 'g');
    if (id < 0 || (target >= 0 && add_detail_member(h.dst, target, id) != 0)) {
      h.failed = 1;
      return;
    }
  }
  h.on_path.erase(detail);
}

int copy_detail_once(hoist_state& h, int detail) {
  if (h.new_index[detail] >= 0) return h.new_index[detail];
  int id = copy_slot(h.src, detail, h.dst, create_detail(0));
  if (id < 0) {
    h.failed = 1;
    return -1;
  }
  // Recorded before the members are walked, so a detail met again below itself is found by its new
  // index instead of being copied without end.
  h.new_index[detail] = id;
  gco_transform identity;
  hoist(h, detail, id, identity);
  return id;
}

}  // namespace

// Decides from structure, not from geometry: a detail without members or without ditto members
// counts as having some. One with dittos needs a REFASSYNAME, or failing that an MPARTNAME, whose
// folder is found along the assembly search list, so that list must be loaded first.
int node_has_geometry(gco_block* block, int detail_index) {
  if (!is_live(block, detail_index, GCO_DETAIL)) return 0;
  gco::detail* d = detail_of(block, detail_index);
  if (d->num_ents <= 0 || !d->ent_ids) return 1;
  bool any_ditto = false;
  for (int k = 0; k < d->num_ents; ++k) {
    int m = d->ent_ids[k];
    if (m >= 0 && m < block->count && block->slots[m].header &&
        block->slots[m].header->type == GCO_DITTO)
      any_ditto = true;
  }
  if (!any_ditto) return 1;
  std::string name, path;
  if (get_text_attribute(block, detail_index, ATTR_CODE_REFASSYNAME, name) != 0 &&
      get_text_attribute(block, detail_index, ATTR_CODE_MPARTNAME, name) != 0)
    return 0;
  return locate_rezur_part(name, rezur_assembly_search_list(), path) == 1 ? 1 : 0;
}

// Copies what can be reached from the top-level dittos into a new block, so details nothing there
// uses are left behind. Indices change; those taken before the call are no longer good. Returns 0
// also for an empty block.
int remove_empty_nodes(gco_block* block) {
  if (!block || block->count <= 0) return 0;
  gco_block fresh;
  if (grow_gco_block(&fresh, block->capacity) != 0) return -1;
  // Everything is copied, so a failure frees the new block and leaves the old one whole.
  hoist_state h{block, &fresh, std::vector<int>(block->count, -1),
                std::vector<int>(block->count, -1), {}, 0};
  progress_info("Removing Empty Nodes from the Tree ...\n");
  if (is_live(block, 0, GCO_DESIGN) && copy_slot(block, 0, &fresh, nullptr) < 0) h.failed = 1;
  for (int i = 0; i < block->count && !h.failed; ++i) {
    if (!is_live(block, i, GCO_DITTO) || !block->slots[i].header ||
        block->slots[i].header->subordinate != 'n')
      continue;
    int det = ditto_of(block, i)->detail_id;
    if (!is_live(block, det, GCO_DETAIL)) continue;
    if (h.new_index[det] < 0 && h.stays[det] < 0) h.stays[det] = node_has_geometry(block, det);
    if (h.new_index[det] >= 0 || h.stays[det]) {
      int nd = copy_detail_once(h, det);
      if (nd < 0) break;
      if (copy_ditto_slot(block, i, &fresh, nd, ditto_transform(ditto_of(block, i)), 'n') < 0)
        h.failed = 1;
    } else {
      progress_info("   Empty Node %s Removed \n", tag_or_unknown(block, det).c_str());
      hoist(h, det, -1, ditto_transform(ditto_of(block, i)));
    }
  }
  if (h.failed) {
    free_gco_block(&fresh);
    return -1;
  }
  // The assignment hands the slots of `fresh` to the block, so `fresh` must not be freed after it.
  free_gco_block(block);
  *block = fresh;
  progress_info("Empty Node Removal Complete.\n\n");
  return 0;
}

// Accepts 11 or 12 characters, digits with an optional slash or backslash at index 5 and 9, which
// becomes '-': 12345/678/01 gives 12345-678-01. `name` changes only on success.
int check_item_name_convention(std::string& name) {
  std::string r = name;
  bool ok = r.size() == 11 || r.size() == 12;
  for (size_t i = 0; ok && i < r.size(); ++i) {
    char c = r[i];
    if (std::isdigit(static_cast<unsigned char>(c))) continue;
    if ((i == 5 || i == 9) && (c == '/' || c == '\\'))
      r[i] = '-';
    else
      ok = false;
  }
  if (!ok) {
    progress_warn("   Warning - File Name Convention Violation - %s\n", name.c_str());
    run_status.read_warning = 1;
    return -1;
  }
  name = r;
  return 0;
}

// Details with equal TAGs become one, the first in slot order; contents are not compared. With
// bolt in slots 3, 7 and 9, dittos of 7 and 9 turn to 3. The later slots only get id -1 and are
// not freed or moved, so other indices stay valid.
int merge_duplicate_details(gco_block* block) {
  progress_info("\n **** Starting Assembly Checks **** \n\n");
  std::vector<std::pair<int, std::string>> list;
  for (int i = 0; block && i < block->count; ++i) {
    std::string tag;
    if (is_live(block, i, GCO_DETAIL) && get_tag_attr(block, i, tag) == 0) list.emplace_back(i, tag);
  }
  for (size_t a = 0; a < list.size(); ++a) {
    if (block->slots[list[a].first].id < 0) continue;
    for (size_t b = a + 1; b < list.size(); ++b) {
      int later = list[b].first;
      if (block->slots[later].id < 0 || list[a].second != list[b].second) continue;
      progress_info("   Duplicate Detail %s found - reorganising structure\n", list[b].second.c_str());
      for (int i = 0; i < block->count; ++i)
        if (is_live(block, i, GCO_DITTO) && ditto_of(block, i)->detail_id == later)
          ditto_of(block, i)->detail_id = list[a].first;
      block->slots[later].id = -1;
    }
  }
  progress_info("\n **** Assembly Checks Complete **** \n");
  return 0;
}

// MPARTNAME is the source of the new TAG, then REFASSYNAME. With neither, the TAG stays, except
// that zomprey mode tries the convention on the TAG itself.
int rename_components_to_items(gco_block* block) {
  progress_info("Altering Component Names to Item Names ...\n");
  const bool zomprey = read_options.zomprey != 0;
  for (int i = 0; block && i < block->count; ++i) {
    if (!is_live(block, i, GCO_DETAIL) && !is_live(block, i, GCO_DESIGN)) continue;
    std::string tag, text;
    bool has_tag = get_tag_attr(block, i, tag) == 0;
    if (get_text_attribute(block, i, ATTR_CODE_MPARTNAME, text) != 0 &&
        get_text_attribute(block, i, ATTR_CODE_REFASSYNAME, text) != 0) {
      if (zomprey && has_tag) {
        std::string n = tag;
        if (check_item_name_convention(n) == 0) {
          progress_info("   changing %s to %s\n", tag.c_str(), n.c_str());
          set_tag_attr(block, i, n.c_str());
        }
      }
      continue;
    }
    std::string n = text;
    if (zomprey) {
      // The result is not tested: a name outside the convention is used as it stands, with the
      // warning set.
      check_item_name_convention(n);
    } else {
      // The folder goes before the suffix, so a dot in a folder name cannot cut the item:
      // rel.2/bolt.prt gives bolt.
      size_t slash = n.find_last_of("/\\");
      if (slash != std::string::npos) n = n.substr(slash + 1);
      size_t dot = n.rfind('.');
      if (dot != std::string::npos) n.resize(dot);
    }
    if (has_tag)
      progress_info("   changing %s to %s\n", tag.c_str(), n.c_str());
    else
      progress_info("   changing <unknown> to %s\n", n.c_str());
    set_tag_attr(block, i, n.c_str());
  }
  // Two components can end with one name, so the merge waits until the names are final.
  int rc = merge_duplicate_details(block);
  progress_info("Name Changing Complete.\n");
  return rc;
}

// Reduces the block to the first detail whose TAG is `name`. Returns -1 when there is none, -2
// when an allocation or the block copy fails, -3 when the node copy fails; in those cases the
// block is untouched. `top` says whether the component stays a detail under a ditto or is
// flattened.
int prune_to_component(gco_block* block, const char* name) {
  if (!block || !name) return -1;
  int comp = -1;
  for (int i = 0; i < block->count && comp < 0; ++i)
    if (is_live(block, i, GCO_DETAIL) && entity_tag_is(block, i, name)) comp = i;
  if (comp < 0) return -1;
  bool top = false;
  std::string part;
  if (get_text_attribute(block, comp, ATTR_CODE_MPARTNAME, part) == 0) {
    std::string path_form = part;
    rezur_name_to_folder(path_form);
    std::string wanted = name;
    rezur_name_to_folder(wanted);
    // Both sides are put in path form first, so TAG ASSY.BOLT equals MPARTNAME assy/bolt. When
    // they differ the part name is taken as a real one; when equal, a folder has to prove it.
    if (path_form != wanted) {
      top = true;
    } else {
      search_path_list list;
      get_search_paths("QV_REZUR_SEARCH_PATH", list);
      std::string path;
      top = locate_rezur_part(part, list, path) == 1;
    }
  }
  gco_block fresh;
  if (grow_gco_block(&fresh, std::max(block->capacity, 10) / 2 + 1) != 0) {
    std::printf("Fatal Error in allocating memory for SubAssembly\n");
    progress_error("Fatal Error in allocating memory for SubAssembly\n");
    return -2;
  }
  // A component without a found part is flattened by the copy; the copy works on a copy
  // of the block, so a failure leaves the block as it was.
  gco_block work;
  if (copy_gco_block(block, &work) != 0) {
    free_gco_block(&fresh);
    return -2;
  }
  // The copy renumbers past removed slots: find the component again.
  comp = -1;
  for (int i = 0; i < work.count && comp < 0; ++i)
    if (is_live(&work, i, GCO_DETAIL) && entity_tag_is(&work, i, name)) comp = i;
  if (comp >= 0 && !top) remove_attributes_by_code(&work, comp, ATTR_CODE_MPARTNAME);
  int index = 0;
  int rc = copy_assembly_node(&work, comp, &fresh, &index);
  free_gco_block(&work);
  if (rc != 0) {
    progress_error("Error in copying DETAIL for Subassembly\n");
    free_gco_block(&fresh);
    return -3;
  }
  if (top) {
    gco_transform identity;
    // The ditto refers to slot 0, so the copied component has to be the first slot of `fresh`.
    int id = append_assembly_entity(&fresh, GCO_DITTO, 0, 'y', 'n', 1,
                                    make_assembly_ditto(0, identity), 10);
    if (id < 0) {
      free_gco_block(&fresh);
      return -2;
    }
  }
  free_gco_block(block);
  *block = fresh;
  return 0;
}
