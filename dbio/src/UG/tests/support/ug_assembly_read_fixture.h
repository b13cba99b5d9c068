#pragma once
// A stand-in assembly for the assembly read's tests, made by UF calls in the test folder,
// and stand-ins for the routines the traversal reaches through its hooks: a per-object read
// that puts one slot per object (id its tag, a B-rep solid for a body, a point otherwise),
// a detail lookup over part_struc and a solid copy that copies nothing.

#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/ug_assembly_read.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

struct ug_assembly_read_fixture : ug_fixture {
  // One call of the per-object read: the part, how many objects it was given and the
  // unique_occ setting it ran under.
  struct read_call {
    std::string part;
    int count = 0;
    int unique_occ = 0;
  };
  static std::vector<read_call>& reads() {
    static std::vector<read_call> r;
    return r;
  }
  static std::vector<std::string>& copies() {
    static std::vector<std::string> c;
    return c;
  }
  static int fake_read(int capacity, gco_slot* items, int* top, tag_t* tags, int count, const char* part) {
    reads().push_back({part ? part : "", count, nx_read_options.unique_occ});
    for (int i = 0; i < count; ++i) {
      if (*top >= capacity) return -1;
      int type = 0, subtype = 0;
      UF_OBJ_ask_type_and_subtype(tags[i], &type, &subtype);
      gco_slot& s = items[(*top)++];
      s.id = static_cast<int>(tags[i]);
      s.header = create_entity_header(600, type == UF_solid_type ? GCO_BSOLID : GCO_POINT, 1, 'm', 'y', 'y', 'n');
    }
    return *top;
  }
  static int fake_find(const char* part, tag_t occ, const char* refset, int* detail) {
    *detail = -1;
    for (const ug_part_struc& p : ug_read_state.part_struc)
      if (p.part_name == part && (!nx_read_options.unique_occ || p.occ_tag == static_cast<int>(occ)) &&
          (!nx_read_options.ref_set || p.refset_name == refset) && p.gco_detail_id != -1)
        *detail = p.gco_detail_id;
    return *detail == -1 ? -1 : 1;
  }
  static int fake_copy(const char* part, const char* refset, tag_t body, gco_slot**, int*, int*) {
    copies().push_back(std::string(part) + "|" + refset + "|" + std::to_string(body));
    return 0;
  }

  gco_block block;

  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    ug_read_state.ditto = 1;  // as the root sets it by default: occurrences are the dittos' to read
    nx_read_options = nx_read_options_rec{};
    read_options = read_options_rec{};
    run_options = run_options_rec{};
    run_status = run_status_rec{};
    ug_assembly_read_hooks = ug_assembly_read_hooks_rec{};
    ug_assembly_read_hooks.read_objects = fake_read;
    ug_assembly_read_hooks.find_detail = fake_find;
    ug_assembly_read_hooks.copy_solid = fake_copy;
    reads().clear();
    copies().clear();
    block.capacity = 4;
    block.slots = new gco_slot[4];
    start();
  }
  void TearDown() override {
    release_scratch_block(&block);
    ug_assembly_read_hooks = ug_assembly_read_hooks_rec{};
    ug_read_state.input_part.clear();
    nx_read_options = nx_read_options_rec{};
    read_options = read_options_rec{};
    reset_ug_read_state();
    ug_fixture::TearDown();
  }

  // A new part (units UF_PART_metric or UF_PART_english) holding points at the given
  // positions; it stays the work part. Its file path.
  std::string part(const std::string& name, int units, const std::vector<std::vector<double>>& points,
                   tag_t* tag = nullptr) {
    tag_t p = 0;
    EXPECT_EQ(UF_PART_new(path(name).c_str(), units, &p), 0);
    for (const std::vector<double>& at : points) {
      tag_t t = 0;
      EXPECT_EQ(UF_CURVE_create_point(at.data(), &t), 0);
    }
    if (tag) *tag = p;
    return path(name);
  }
  // A unit block body in the work part, coloured `colour` when above 0.
  tag_t body(int colour) {
    const double corner[3] = {0, 0, 0};
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
    tag_t f = 0, b = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    EXPECT_EQ(UF_MODL_ask_feat_body(f, &b), 0);
    if (colour > 0) {
      EXPECT_EQ(UF_OBJ_set_color(b, colour), 0);
    }
    return b;
  }
  // Places `child` in `parent` at origin with X and Y axes x_axis, y_axis. The instance.
  static tag_t place(tag_t parent, const std::string& child, const char* refset, const char* name,
                     const double origin[3], const double axes[6] = nullptr) {
    static const double identity[6] = {1, 0, 0, 0, 1, 0};
    tag_t inst = 0;
    nx_load_status st;
    EXPECT_EQ(UF_ASSEM_add_part_to_assembly(parent, child.c_str(), refset, name, origin, axes ? axes : identity, 0,
                                            &inst, &st),
              0);
    return inst;
  }
  // The occurrence of an instance of the displayed part's tree (the first).
  static tag_t occ_of(tag_t inst) {
    tag_t* occs = nullptr;
    const int n = UF_ASSEM_ask_part_occs_of_inst(inst, &occs);
    const tag_t o = n > 0 ? occs[0] : 0;
    UF_free(occs);
    return o;
  }
  // Runs the traversal over the input part `top` (its file `file`) as the root does.
  int read(tag_t top, const std::string& file, const char* refset = "None") {
    ug_read_state.input_part = file;
    EXPECT_EQ(UF_PART_set_display_part(top), 0);
    return process_assembly_tag(file.c_str(), UF_ASSEM_ask_root_part_occ(top), top, &block.capacity, &block.slots,
                                &block.count, refset, nullptr, 0);
  }
  const ug_part_struc* record(const std::string& file, const std::string& refset = "") const {
    for (const ug_part_struc& p : ug_read_state.part_struc)
      if (p.part_name == file && (refset.empty() || p.refset_name == refset)) return &p;
    return nullptr;
  }
  // The ditto made for an instance (slot id or negated second id the instance), -1 none.
  int ditto_of_instance(tag_t inst) const {
    for (int d : dittos())
      if (block.slots[d].id == static_cast<int>(inst) || -block.slots[d].second_id == static_cast<int>(inst)) return d;
    return -1;
  }
  // The dittos of the block in gco-id order.
  std::vector<int> dittos() const {
    std::vector<int> out;
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].header && block.slots[i].header->type == GCO_DITTO && block.slots[i].id >= 0) out.push_back(i);
    return out;
  }
};
