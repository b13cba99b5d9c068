#include "dbio/src/UG/RD_UG/tdp/tdp_staging.h"

#include <cstdlib>
#include <string>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/file_utils.h"
#include "framework/run_log.h"

namespace {

// The text after the last '/' or '\', so a copy never lands outside the files folder.
std::string base_name(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool exists(const std::string& path) { return util_file_exists(path.c_str()) == 1; }

}  // namespace

int stage_tdp_files(const char* input_part, tdp_package& package, int only_top_level,
                    int* copied, int* failed) {
  const std::string input = input_part ? input_part : "";
  *copied = 0;
  *failed = 0;
  package.copied_files.clear();
  if (!only_top_level) {
    for (const ug_struct_part& part : ug_read_state.struct_part) {
      progress_debug("INFO : Part name '%s', detail id = %d, occ_tag = %d\n",
                     part.part_name.c_str(), part.gco_detail_id, part.occ_tag);
      if (part.part_name == input) continue;
      const std::string base = base_name(part.part_name);
      if (part.part_name.empty() || base.empty()) continue;
      const std::string target = package.files_folder + "/" + base;
      if (exists(target)) continue;
      progress_info("INFO : Copying '%s' to '%s'\n", part.part_name.c_str(), target.c_str());
      if (qv_copy_file(part.part_name.c_str(), target.c_str()) != 0) {
        progress_info("INFO : Failed to Copy file \n");
        ++*failed;
      } else {
        progress_info("INFO : Copy File OK\n");
        ++*copied;
        package.copied_files.push_back(target);
      }
    }
  }
  const std::string base = base_name(input);
  if (base.empty()) return 0;
  const std::string target = package.files_folder + "/" + base;
  std::string name = base;
  for (char& c : name)
    if (c == '.') c = '_';
  package.package_name = name + ".tdp";
  package.root_copy = target;
  progress_info("INFO : Copying '%s' to '%s'\n", input.c_str(), target.c_str());
  if (qv_copy_file(input.c_str(), target.c_str()) != 0) {
    progress_info("INFO : Failed to Copy Root file \n");
    return 1;
  }
  progress_info("INFO : Copy Root File OK\n");
  package.copied_files.push_back(target);
  return 0;
}

int upload_tdp(const char* input_part, const char* output_name) {
  tdp_upload_settings settings;
  tdp_package package;
  read_tdp_upload_settings(settings);
  int result = 0;
  int out_code = 0;
  if (prepare_tdp_folders(input_part, output_name, package, &out_code) != 0) {
    result = -1;
  } else {
    int copied = 0;
    int failed = 0;
    if (stage_tdp_files(input_part, package, settings.only_top_level, &copied, &failed) != 0) {
      result = 0;
    } else if (failed == 0 ||
               (copied > 0 && std::getenv("QV_IGNORE_DR_COPY_ERRORS") == nullptr)) {
      if (failed > 0) ug_read_state.error_flag = failed;
      create_and_upload_tdp(settings, package, &out_code);
      result = out_code;
    } else {
      progress_info("ERROR: copy errors, upload aborted\n");
      // An abandoned upload is a failed read, not a count of entities read.
      ug_read_state.error_flag = failed;
      result = failed;
    }
  }
  free_tdp_config(settings);
  free_tdp_package(package);
  return result;
}
