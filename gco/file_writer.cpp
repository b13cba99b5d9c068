// write_gco_file: the file header, the slots in index order and the close.
#include "gco/file_writer.h"

#include "gco/dispatch.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/file_records.h"

gco_write_settings_rec gco_write_settings;

void reset_gco_write_settings() { gco_write_settings = gco_write_settings_rec{}; }

namespace {

constexpr int32_t kFileVersion = 9;

void apply_forced_units() {
  switch (gco_write_settings.forced_units) {
    case 1: run_options.units_factor = 1.0; break;
    case 2: run_options.units_factor = 25.4; break;
    case 3: run_options.units_factor = 1000.0; break;
    default: break;
  }
}

int debug_level_from_environment() {
  const char* text = std::getenv("PUTGCODEBUG");
  int value = text ? std::atoi(text) : 0;
  if (value <= 20000) return 0;
  screen_message("DEBUG put gco debug level %d\n", value);
  progress_debug("DEBUG put gco debug level %d\n", value);
  return value - 20000;
}

const char* type_label(int type, std::string& scratch) {
  if (type == GCO_DESIGN_INSTANCE) return "Design Instance";
  if (type == GCO_COMPLEX) return "Complex";
  scratch = "type " + std::to_string(type);
  return scratch.c_str();
}

// One slot: the prefix, then the record of its type.
void put_slot(gco_writer* w, gco_slot* slots, int i, int* status, int* omitted) {
  w->slot = i;
  gco_slot& s = slots[i];
  if (!s.header) {
    s.header = create_entity_header(600, GCO_EMPTY, 0, 'm', 'y', 'y', 'g');
    if (!s.header) {
      progress_error("Error - no memory for the header of entity %d\n", i);
      *status = -1;
      return;
    }
  } else if (s.header->type != GCO_EMPTY && !is_gco_type_writable(slots, i)) {
    // A type-0 slot is an emptied slot: its record goes first, or nothing could free it.
    free_gco_data(slots, i);
    s.record = nullptr;
    s.header->type = GCO_EMPTY;
    ++*omitted;
  }
  if (*status == 0) *status = put_gco_id(w, i);
  put_gco_int(w, s.id, status);
  put_gco_int(w, s.second_id, status);
  put_slot_header(w, s.header, status);
  put_slot_relations(w, s.rels, status);
  put_slot_attributes(w, s.attrs, status);
  end_gco_line(w, status);
  const int type = s.header->type;
  if (*status == 0 && type >= 1 && type <= GCO_MAX_TYPE && gco_type_has_layout(type)) {
    gco_record_writer write = find_gco_record_writer(type);
    if (!write) {
      progress_error("Error - entity %d: the GCO file layout of type %d is not available in this build\n",
                     i, type);
      *status = -1;
    } else {
      write(w, &s, status);
    }
  }
  end_gco_line(w, status);
}

}  // namespace

int is_gco_type_writable(gco_slot* slots, int gco_id) {
  if (!slots || gco_id < 0 || !slots[gco_id].header) return 0;
  const int type = slots[gco_id].header->type;
  if (type == GCO_EMPTY) return 0;
  if (gco_type_has_layout(type)) return 1;
  std::string scratch;
  progress_error("Unsupported entity id %d - %s\n", gco_id, type_label(type, scratch));
  return 0;
}

int write_gco_file(const char* path, int form, gco_slot* slots, int count) {
  apply_forced_units();
  const int debug_level = debug_level_from_environment();

  gco_writer w;
  int status = 0;
  int reached = 0;
  int omitted = 0;
  // The file is written beside its name and renamed over it only when whole, so a failed
  // or killed write leaves an earlier file (or none) as it was. A name that is no regular
  // file (a pipe, a device) has no replacement and is written in place; a file or a new name
  // whose replacement cannot be made is not written at all, as writing it in place would
  // leave a half file behind a failed or killed run.
  replacement_file beside;
  bool earlier = false;
  bool refused = false;
  {
    std::error_code ec;
    earlier = path && std::filesystem::is_regular_file(path, ec);
    const bool none = path && *path && !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    if ((earlier || none) && open_replacement_file(path, &beside) != 0) {
      beside = replacement_file{};
      refused = true;
      report_gco_open_failure(path, form);
    }
  }
  const bool replacing = beside.file != nullptr;
  const bool opened = !refused && open_gco_writer_on(beside.file, path, form, &w) == 0;
  w.debug_level = debug_level;
  if (!opened || !slots || count <= 0) {
    status = -1;
    if (w.file && !replacing) {
      // Nothing of a file that cannot be begun is kept, not even its magic.
      w.length = 0;
      close_gco_writer(&w);
    }
  } else {
    put_gco_int(&w, kFileVersion, &status);
    put_gco_int(&w, count, &status);
    put_gco_double(&w, run_options.units_factor, &status);
    end_gco_line(&w, &status);
    for (int i = 0; i < count && status == 0; ++i) {
      ++reached;
      put_slot(&w, slots, i, &status, &omitted);
    }
    if (gco_write_settings.facet_output) put_facet_surface_section(&w, slots, count, &status);
    if (!replacing && close_gco_writer(&w) != 0 && status == 0) status = -1;
    if (replacing && flush_gco_writer(&w) != 0 && status == 0) status = -1;
  }
  if (replacing) {
    w.file = nullptr;  // the replacement's own stream, closed by its commit or drop
    if (status == 0 && commit_replacement_file(&beside) != 0) {
      progress_error("Error in close of gco file\n");
      status = -1;
    }
    if (status != 0) {
      drop_replacement_file(&beside);
      if (earlier) progress_warn("WARNING : GCO file %s not replaced - earlier file left unchanged\n", path);
    }
  }
  if (refused && earlier) progress_warn("WARNING : GCO file %s not replaced - earlier file left unchanged\n", path);
  if (status != 0) run_status.write_status = 1;
  report_gco_write_outcome(path, status != 0, reached, omitted);
  return status != 0 ? -1 : 0;
}
