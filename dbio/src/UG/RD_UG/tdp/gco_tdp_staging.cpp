#include "dbio/src/UG/RD_UG/tdp/gco_tdp_staging.h"

#include <cstdlib>
#include <string>

#include "framework/file_utils.h"
#include "framework/run_log.h"

int copy_gco_into_package(const char* gco_path, tdp_package& package) {
  const std::string source = gco_path ? gco_path : "";
  package.copied_files.clear();
  const size_t cut = source.find_last_of("/\\");
  const std::string name = cut == std::string::npos ? source : source.substr(cut + 1);
  if (name.empty()) return 0;
  const std::string destination = package.files_folder + "/" + name;
  std::string package_name = name;
  for (char& c : package_name)
    if (c == '.') c = '_';
  package.package_name = package_name + ".tdp";

  progress_info("INFO : Copying '%s' to '%s'\n", source.c_str(), destination.c_str());
  if (qv_copy_file(source.c_str(), destination.c_str()) != 0) {
    progress_info("INFO : Failed to Copy GCO file \n");
    return 1;
  }
  progress_info("INFO : Copy GCO File OK\n");
  package.root_copy = destination;
  package.copied_files.push_back(destination);
  return 0;
}

int stage_tdp_package(const char* gco_path) {
  std::string temp;
  get_temp_dir(temp);
  if (temp.empty() || temp.back() != '/') temp += '/';
  tdp_upload_settings settings;
  read_tdp_upload_settings(settings);
  const char* scratch = std::getenv("QV_TDP_SCRATCH_DIR");
  const std::string staging = scratch ? std::string(scratch) : temp + "Corvane_TDP";

  tdp_package package;
  int status = 0;
  if (prepare_tdp_folders(gco_path, staging.c_str(), package, &status) == 0) {
    // Nothing staged is no package: packing an empty folder would upload nothing as success.
    if (copy_gco_into_package(gco_path, package) != 0 || package.copied_files.empty()) {
      status = 1;
    } else {
      create_and_upload_tdp(settings, package, &status);
    }
  }
  free_tdp_config(settings);
  free_tdp_package(package);
  return status;
}
