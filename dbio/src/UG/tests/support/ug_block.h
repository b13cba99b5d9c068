#pragma once
// Small GCO blocks for the write leg's tests, and writers that stand in for the entity
// writers of later stages: they make an object of a fitting NX type in the work part
// (nxk_make_object), or fail for the gco ids a test names. Slot ids are 1000 + the gco id,
// so a routine that mixes them up shows.

#include <set>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "gco/block.h"

struct ug_block {
  gco_block block;
  ug_block();
  ~ug_block();
  ug_block(const ug_block&) = delete;
  ug_block& operator=(const ug_block&) = delete;
  // Appends an entity (the record owned by the block). The gco id.
  int add(int type, void* record, int layer = 1, char realm = 'm', char usage = 'n',
          char visible = 'y');
  int point(double x = 0, double y = 0, double z = 0, int layer = 1);
  int line(int layer = 1);  // a two-point string
  int text(char realm = 'm');
  gco_slot& slot(int id) { return block.slots[id]; }
};

// What the test writers did.
struct test_writer_log {
  std::vector<int> written;  // gco ids, in call order
  std::set<int> fail;        // gco ids whose writer fails
  std::vector<std::string> kinds;  // the table member each call went through
};
extern test_writer_log test_writers;
// Every member of ug_writers becomes a test writer (the group one writes its members
// through process_entity, as the group writer does).
void install_test_writers();
