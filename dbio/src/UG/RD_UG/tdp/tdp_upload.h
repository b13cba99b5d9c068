#pragma once
// Technical data packages: the upload settings, the package folders, packing the staged
// part files with the installation's `ostrel` and starting its upload.

#include <string>
#include <vector>

// Taken in from the environment once per package (the QV_INTERNAL_* variables are then
// removed, so no child sees them).
struct tdp_upload_settings {
  std::string server_url;
  std::string user_email;
  std::string password;
  std::string tdp_folder;  // "Self" when QV_TDP_Folder is unset
  std::string log_folder;  // kept, passed to nobody
  std::string project_name;
  std::string project_id;
  std::string config_name;
  int only_top_level = 0;
  std::vector<std::string> output_formats;  // the ';'-separated pieces, empty ones too
};

struct tdp_package {
  std::string top_folder;     // the top part's folder, empty without one
  std::string output_folder;  // as given, one trailing separator removed
  std::string files_folder;   // <output folder>/files_<seconds since 1970>
  std::vector<std::string> copied_files;  // copies made in the files folder
  std::string package_name;   // the root part's file name, '.' as '_', then ".tdp"
  std::string root_copy;      // the root part's copy in the files folder
};

// Fills the settings from QV_INTERNAL_SERVER_URL (else QV_TDP_ServerUrl),
// QV_INTERNAL_USER_EMAIL, _USER_PASSWORD, _LOG_DIR, _PROJECT_NAME, _PROJECT_ID,
// _CONFIG_NAME, _ONLY_TOP_LEVEL, _OUTPUT_FORMATS and QV_TDP_Folder, removing every
// QV_INTERNAL_ variable from the environment, these nine and any other.
void read_tdp_upload_settings(tdp_upload_settings& settings);
// Fills the folders of the package and makes the output and files folders. 0 when ready;
// 1 with out_code -1 (and the reason in the run log) when no package can be made.
int prepare_tdp_folders(const char* top_part, const char* output_folder, tdp_package& package,
                        int* out_code);
// Packs the files folder into the package (waited for), removes the staged copies and
// starts the upload detached. 0 when the upload was started; 1 with out_code -2 (no
// `ostrel`), -3 (no package made) or -4 (no server, or the upload did not start).
int create_and_upload_tdp(const tdp_upload_settings& settings, tdp_package& package,
                          int* out_code);
// Copies source over target. 0 and "Okay " on standard output; 1 with the system's reason
// as an error line on any failure.
int qv_copy_file(const char* source, const char* target);
// Empty the records.
void free_tdp_config(tdp_upload_settings& settings);
void free_tdp_package(tdp_package& package);
