// Sheet bodies of free surfaces, entity attributes on bodies, part files read by name.

#include "parasolid/builder/sheet_bodies.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/slot_access.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/surface_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

int ps_body_attr_mode = 0;

namespace {

// Copies a kernel list of tags into a vector, reading from position 1 because these lists count
// from one. A count of zero or less makes no call and a failed read gives an empty vector, so
// callers can loop over the result without a test of their own.
std::vector<int> tag_items(int list, int count) {
  std::vector<int> out(count > 0 ? static_cast<size_t>(count) : 0);
  int first = 1, err = 0;
  if (count > 0) GTTGLI(&list, &first, &count, out.data(), &err);
  if (err) out.clear();
  return out;
}

// Tags of zero or less are passed over, so a handle that a kernel call left at its initial 0 may
// be given here. The kernel's code is dropped.
void delete_entity(int tag) {
  int err = 0;
  if (tag > 0) DELENT(&tag, &err);
}

// The fault lists of a check, and the position list of each fault.
void release_check_lists(int states, int entities, int positions, int count) {
  // The position lists are reached through the tags held in positions, so they must go before
  // positions itself is deleted.
  for (int p : tag_items(positions, count)) delete_entity(p);
  delete_entity(states);
  delete_entity(entities);
  delete_entity(positions);
}

// Only a regular file counts; a directory of the same name does not.
bool file_exists(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int wr_surface_sheet_ps(gco_block* block, int surface_id, int* body) {
  *body = 0;
  if (ps_attdef_colour == 0) define_ps_attributes();
  gco_slot* slot = gco_slot_at(block, surface_id);
  if (gco_slot_type(block, surface_id) == GCO_PLANE) return 0;
  const char* kind = " ";
  int surface = 0;
  if (!slot || create_surface_ps(slot, &kind, &surface) != 0 || surface <= 0) {
    progress_error("Error in creation of surface id %d\n", surface_id);
    run_status.write_status = 1;
    return -1;
  }
  // The map line goes out before the body is tried, so a surface whose body then fails is still
  // recorded.
  write_gco_tag_map_line(surface_id, slot->id, surface, 0, kind);
  int none = 0, err = 0, made = 0;
  CRBYGE(&surface, &none, nullptr, nullptr, &made, &err);
  if (err != 0 || made <= 0) {
    progress_error("Error %d in creating body from surface id %d\n", err, surface_id);
    run_status.write_status = 1;
    return -1;
  }
  *body = made;
  bool faulty = false;
  if (!ps_bridge_options.nocheck) {
    int count = 0, states = 0, entities = 0, positions = 0, zero = 0;
    CHCKEN(body, &zero, nullptr, &count, &states, &entities, &positions, &err);
    // A code from the check call itself is passed over; only a completed check that lists faults
    // marks the body. A single fault is logged by its code, several by their number alone.
    if (err == 0 && count > 0) {
      faulty = true;
      int first = 1, one = 1, code = 0;
      if (count == 1) {
        GTINLI(&states, &first, &one, &code, &err);
        progress_error("Sheet body creation - CHCKEN error %d\n", code);
      } else {
        progress_error("Sheet body creation - CHCKEN gives %d errors \n", count);
      }
      run_status.write_status = 1;
      release_check_lists(states, entities, positions, count);
    }
  }
  // A faulty body misses the source entity's attributes but still goes through the moniker call,
  // whose status is the one returned.
  if (!faulty && ps_body_attr_mode) attach_body_face_attrs_ps(*body, block, surface_id);
  return add_body_moniker_attrs_ps(*body);
}

void attach_body_face_attrs_ps(int body, gco_block* block, int gco_id) {
  int cls = PSK_CLASS_FACE, list = 0, count = 0, err = 0;
  IDCOEN(&body, &cls, &list, &count, &err);
  if (err != 0) {
    progress_error("  Error %d in idcoen call for faces\n", err);
  } else {
    for (int face : tag_items(list, count)) add_ps_attributes(block, gco_id, face, -1);
    delete_entity(list);
  }
  // Reached after a failed face listing too, so the body gets the attributes even when its faces
  // do not.
  add_ps_attributes(block, gco_id, body, -1);
}

int read_ps_part_file(char* name, int* part) {
  *part = 0;
  static const char* const kText[] = {".xmt_txt", ".XMT_TXT", ".x_t", ".X_T"};
  static const char* const kBinary[] = {".xmt_bin", ".XMT_BIN", ".x_b", ".X_B"};
  // The last extension: after the last '.' that follows the last separator.
  char* dot = std::strrchr(name, '.');
  const char* slash = std::strrchr(name, '/');
  const char* back = std::strrchr(name, '\\');
  if (back && (!slash || back > slash)) slash = back;
  // A dot in a folder name is no extension: in "v1.2/part" the last dot lies before the slash and
  // is dropped.
  if (dot && slash && dot < slash) dot = nullptr;
  int binary = -1;
  const char* label = "";
  if (dot) {
    for (const char* e : kText)
      if (std::strcmp(dot, e) == 0) binary = 0, label = "x_t";
    for (const char* e : kBinary)
      if (std::strcmp(dot, e) == 0) binary = 1, label = "x_b";
    // Only a known extension is cut. "part.v3" keeps its whole name and goes on to the disk probe,
    // which looks for "part.v3.x_t" and then "part.v3.x_b".
    if (binary >= 0) *dot = '\0';
  }
  if (binary < 0) {
    const std::string base = name;
    if (file_exists(base + ".x_t")) {
      binary = 0, label = "x_t";
    } else if (file_exists(base + ".x_b")) {
      binary = 1, label = "x_b";
    } else {
      binary = 0, label = "";
    }
  }
  // The binary form is asked for through parameter 6, which goes back to its value after the
  // read so that a later text read is not taken for binary.
  const int form_param = PSK_PARAM_BINARY_READ;
  int saved_i = 0, err = 0;
  double saved_r = 0.0;
  OUINTP(&form_param, &saved_i, &saved_r, &err);
  // The old value is put back only if it could be read; otherwise saved_i is just its initial 0.
  const bool restore = err == 0;
  if (binary == 1) {
    const int two = 2;
    const double two_r = 2.0;
    SEINTP(&form_param, &two, &two_r, &err);
    if (err != 0) progress_error("Error %d in attempt to access xmt_bin file\n", err);
  }
  const int length = static_cast<int>(std::strlen(name));
  GETMOD(name, &length, part, &err);
  // The second read overwrites err, so the result and the messages below speak of the last
  // attempt.
  if (err == PSK_ERR_NEWER_VERSION) {
    const int version_param = PSK_PARAM_TRANSMIT_VERSION_CHECK, zero = 0;
    const double zero_r = 0.0;
    int set_err = 0;
    SEINTP(&version_param, &zero, &zero_r, &set_err);
    GETMOD(name, &length, part, &err);
  }
  if (restore && binary == 1) {
    // A code of its own, so that putting the parameter back cannot hide the result of the read.
    int set_err = 0;
    SEINTP(&form_param, &saved_i, &saved_r, &set_err);
  }
  if (err == 0) return 0;
  *part = 0;
  progress_error("Error %d in read of Parasolid file %s.%s\n", err, name, label);
  if (err == PSK_ERR_FILE_NOT_FOUND) progress_error("File name specified not found\n");
  if (err == 970) progress_error("Schema access error\n");
  if (err == PSK_ERR_BAD_TRANSMIT) progress_error("Corrupt file\n");
  return -1;
}
