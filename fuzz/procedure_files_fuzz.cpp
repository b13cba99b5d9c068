// Feeds arbitrary bytes to the procedure-file readers. The first byte picks the reader
// (procedure file with given values, procedure file with a parameter file, plant
// configuration file, directories file, Plant Design subrecord) and its switches; the
// rest is the file. Builders are replaced by a check of what they receive.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbio/src/rezur/shapes/procedure_files.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block.h"

namespace {

// mkdtemp replaces the X's in place, so this has to be a writable array. Once prepare() has run it
// holds the real folder name, which put() and the directories search list both use.
char folder[] = "/tmp/procedure_files_fuzz.XXXXXX";

// A keyword text starting with 'f' is answered with -1, so the input itself can make a builder
// fail and drive the reader's handling of that.
int check_builder(const shape_call& c) {
  if (!c.keywords || std::strlen(c.keywords) > kShapeDefinitionMax) std::abort();
  if (!c.place || !c.block) std::abort();
  return c.keywords[0] == 'f' ? -1 : 0;
}

// The static initializer runs once per process and its result is kept. If the folder can't be
// made, each later input returns at once without another try.
bool prepare() {
  static const bool ready = [] {
    if (!mkdtemp(folder)) return false;
    std::atexit([] {
      for (const char* n : {"/proc", "/params", "/cfg", "/dirs"})
        std::remove((std::string(folder) + n).c_str());
      // rmdir takes only an empty folder, so the four files put() may have written are removed
      // first.
      rmdir(folder);
    });
    progress_log.name = "/dev/null";
    open_progress_file();
    for (const char* w : {"box", "cone", "cyl", "sph", "rcel", "tor", "econ", "pedf", "pecd",
                          "pcdf", "tran", "mitr", "mit1", "mit2", "mit3", "mit4", "grrt", "rrdf",
                          "gtrn", "grtr", "rrel", "wydr"})
      set_shape_builder(w, check_builder);
    return true;
  }();
  return ready;
}

// "wb" truncates, so no bytes of an earlier input remain, and size 0 leaves an empty file. An open
// failure gives an empty path, which the callers pass on.
std::string put(const char* name, const uint8_t* data, size_t size) {
  const std::string path = std::string(folder) + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "";
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || !prepare()) return 0;
  // Bits 0 to 2 pick the reader, bit 3 is its switch, bits 4 and 5 the library kind, bits 6 and 7
  // the parameter section. For example 0x59 gives reader 1 with the switch on, kind 1, and section
  // "b" set.
  const uint8_t mode = data[0];
  ++data;
  --size;
  reset_plant_design_state();
  read_options.plant_library_kind = (mode >> 4) & 3;
  read_options.parameter_section_set = (mode & 0x40) != 0;
  read_options.parameter_section = (mode & 0x80) ? "default" : "b";
  gco_block block;
  // The ten entries without an initializer are zero.
  double values[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  switch (mode & 7) {
    case 0: {
      const std::string p = put("/proc", data, size);
      create_procedure_file_shape("A1", p.c_str(), &block, 0, 10, values, 1.0);
      break;
    }
    case 1: {
      // The parameter file is the first half, the procedure file the rest.
      const size_t half = size / 2;
      // An odd byte goes to the procedure file: 5 bytes split into 2 and 3.
      plant_design_files.parameter_file = put("/params", data, half);
      const std::string p = put("/proc", data + half, size - half);
      create_procedure_file_shape("A1", p.c_str(), &block, mode & 8, 0, values, 25.4);
      break;
    }
    case 2: {
      const std::string p = put("/cfg", data, size);
      read_plant_config_file(p.c_str(), (mode & 8) ? 2 : 1);
      break;
    }
    case 3: {
      const std::string p = put("/dirs", data, size);
      search_path_list list;
      list.count = 1;
      list.paths = {folder};
      read_plant_directories_file(p.c_str(), (mode & 8) != 0, list);
      // The layer list has to be either absent or complete with 256 entries, never partly filled.
      if (!plant_design_files.layer_parameter_files.empty() &&
          plant_design_files.layer_parameter_files.size() != 256)
        std::abort();
      break;
    }
    // Modes 4 to 7 all come here. The count passed is half the byte count, rounded down, so 7
    // bytes give 3. The two length limits are checked only when the decoder reports success.
    default: {
      std::string d, p;
      if (decode_plant_design_subrecord(data, static_cast<int>(size / 2), d, p) == 0 &&
          (d.size() > 255 || p.size() > 255))
        std::abort();
      break;
    }
  }
  free_gco_block(&block);
  return 0;
}
