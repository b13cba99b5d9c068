/*
 * Collects the upload settings from the environment, prepares a time-stamped folder for staged
 * part files, packs that folder with `ostrel` and starts the upload. A caller runs
 * read_tdp_upload_settings and prepare_tdp_folders first, then fills in the package name, the root
 * copy and the list of copied files, and then calls create_and_upload_tdp. The two int-returning
 * steps write out_code only when they fail, so a success leaves the caller's value as it was.
 * Progress and reasons go to the run log.
 */
#include "dbio/src/UG/RD_UG/tdp/tdp_upload.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/child_process.h"
#include "framework/file_utils.h"
#include "framework/generic_map.h"
#include "framework/run_log.h"

extern char** environ;

namespace {

// The variable's value ("" unset), then gone from the environment.
std::string take_env(const char* name) {
  // The value is copied into a string before unsetenv, because the pointer from getenv need not
  // survive a change to the environment.
  const char* v = std::getenv(name);
  std::string value = v ? v : "";
  unsetenv(name);
  return value;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_folder(const std::string& path) { return util_is_directory(path.c_str()) != 0; }

// Makes the folder when missing, with the messages of a package folder. False when it is
// still missing.
bool ensure_folder(const std::string& folder, const char* missing_format) {
  // Success is judged by looking for the folder again, not by a result of qv_create_dir. A folder
  // that already exists passes without any message. missing_format must hold exactly one %s, for
  // the folder.
  if (is_folder(folder)) return true;
  progress_info(missing_format, folder.c_str());
  qv_create_dir(folder.c_str());
  if (!is_folder(folder)) {
    progress_info("INFO : Failed to create directory\n");
    progress_info("INFO : TDP file not copied\n");
    return false;
  }
  progress_info("INFO : Directory has been created\n");
  return true;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

void echo_entries(const std::vector<std::string>& echo) {
  for (const std::string& e : echo) progress_info("     : %s\n", e.c_str());
}

}  // namespace

void read_tdp_upload_settings(tdp_upload_settings& settings) {
  settings.server_url = take_env("QV_INTERNAL_SERVER_URL");
  // The public variable is a fallback for an empty internal one, and it is read without being
  // removed.
  if (settings.server_url.empty()) {
    const char* url = std::getenv("QV_TDP_ServerUrl");
    settings.server_url = url ? url : "";
  }
  settings.user_email = take_env("QV_INTERNAL_USER_EMAIL");
  settings.password = take_env("QV_INTERNAL_USER_PASSWORD");
  settings.log_folder = take_env("QV_INTERNAL_LOG_DIR");
  settings.project_name = take_env("QV_INTERNAL_PROJECT_NAME");
  settings.project_id = take_env("QV_INTERNAL_PROJECT_ID");
  settings.config_name = take_env("QV_INTERNAL_CONFIG_NAME");
  // strtol gives 0 for empty or non-numeric text, so an unset variable means 0.
  settings.only_top_level =
      static_cast<int>(std::strtol(take_env("QV_INTERNAL_ONLY_TOP_LEVEL").c_str(), nullptr, 10));
  // "Self" stands in only for an unset variable; one that is set but empty leaves tdp_folder
  // empty.
  const char* folder = std::getenv("QV_TDP_Folder");
  settings.tdp_folder = folder ? folder : "Self";
  const std::string formats = take_env("QV_INTERNAL_OUTPUT_FORMATS");
  // Whatever else the panel handed on under the prefix goes too: the helper started next
  // must inherit none of it.
  std::vector<std::string> others;
  // Names are gathered first and removed afterwards, since unsetenv rearranges the array that this
  // loop is walking.
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, "QV_INTERNAL_", 12) == 0) {
      const char* eq = std::strchr(*e, '=');
      others.emplace_back(*e, eq ? static_cast<size_t>(eq - *e) : std::strlen(*e));
    }
  for (const std::string& name : others) unsetenv(name.c_str());
  settings.output_formats.clear();
  // Without this test an empty text would yield one empty piece instead of an empty list.
  if (!formats.empty()) {
    size_t start = 0;
    for (;;) {
      // "a;;b" gives "a", "" and "b". For the last piece end is npos, the length becomes larger
      // than what is left, and substr stops at the end of the text.
      const size_t end = formats.find(';', start);
      settings.output_formats.push_back(formats.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
}

int prepare_tdp_folders(const char* top_part, const char* output_folder, tdp_package& package,
                        int* out_code) {
  const std::string top = top_part ? top_part : "";
  if (top.empty()) {
    progress_info("INFO : Invalid top level part '%s' - no files copied\n", top.c_str());
    *out_code = -1;
    return 1;
  }
  // Either kind of slash counts: "/d/top.prt" gives "/d", and a bare "top.prt" gives an empty
  // folder.
  const size_t cut = top.find_last_of("/\\");
  package.top_folder = cut == std::string::npos ? std::string() : top.substr(0, cut);

  std::string out = output_folder ? output_folder : "";
  if (out.empty()) {
    progress_info("INFO : Output file name not given - no files copied\n");
    *out_code = -1;
    return 1;
  }
  if (is_separator(out.back())) out.pop_back();
  package.output_folder = out;
  // Both sides are compared as text without a closing separator, which is why one was dropped
  // above: "/d/top.prt" with output "/d/" compares "/d" to "/d" and is refused.
  if (package.top_folder == package.output_folder) {
    progress_info("ERROR: TDP File Copy Failed\n");
    progress_info("     : Input directory is same as output directory - Can't copy files to same location\n");
    *out_code = -1;
    return 1;
  }
  // The output folder has to exist first, because the files folder is created inside it.
  if (!ensure_folder(out, "INFO : Output directory '%s' does not exist\n")) {
    *out_code = -1;
    return 1;
  }
  package.files_folder = out + "/files_" + std::to_string(static_cast<long long>(std::time(nullptr)));
  if (!ensure_folder(package.files_folder, "INFO : Output Files directory '%s' does not exist\n")) {
    *out_code = -1;
    return 1;
  }
  progress_info("INFO : Output File directory '%s' specified for TDP file copy\n",
                package.files_folder.c_str());
  return 0;
}

int create_and_upload_tdp(const tdp_upload_settings& settings, tdp_package& package,
                          int* out_code) {
  std::string out = package.output_folder;
  if (out.empty() || !is_separator(out.back())) out += '/';
  const std::string package_path = out + package.package_name;

  // With QV_INST as "/opt/x" the program is "/opt/x/bin/ostrel". Without the variable the relative
  // name serves just the message, and the call ends with -2.
  const char* inst = std::getenv("QV_INST");
  std::string ostrel;
  if (inst) {
    ostrel = inst;
    if (ostrel.empty() || !is_separator(ostrel.back())) ostrel += '/';
  }
  ostrel += "bin/ostrel";
  if (!inst || util_file_exists(ostrel.c_str()) != 1) {
    progress_debug("<ERROR> - uploadTDP '%s' does not exist\n", ostrel.c_str());
    *out_code = -2;
    return 1;
  }

  // Each entry is one argument of the program; the quotes are the echo's only.
  const std::vector<std::string> pack = {ostrel,       "createtdp",       package_path,
                                         package.files_folder, "rootfile", package.root_copy,
                                         "deleterootfolder", "deleterootfile"};
  progress_info("INFO : Creating .tdp\n");
  echo_entries({quoted(ostrel), "createtdp", quoted(package_path), quoted(package.files_folder),
                "rootfile", quoted(package.root_copy), "deleterootfolder", "deleterootfile"});
  const int code = ug_read_state.debug ? run_child_process(pack) : run_converter(pack);
  report_run_script_error(code);
  // A failing exit code is tolerated when the package file is there nevertheless; the file
  // decides, not the code.
  if (code != 0) {
    if (util_file_exists(package_path.c_str()) != 1) {
      *out_code = -3;
      return 1;
    }
    progress_debug("INFO : Error from 'createtdp' process, but TDP file created - continue\n");
  }

  // The copies may go only now that packing has ended. One that is already gone is skipped, and a
  // failed delete is logged without changing the result.
  for (const std::string& copy : package.copied_files) {
    if (util_file_exists(copy.c_str()) != 1) continue;
    progress_debug("INFO : deleting '%s'\n", copy.c_str());
    if (std::remove(copy.c_str()) != 0)
      progress_debug("INFO : Failed to delete '%s', errno = %d\n", copy.c_str(), errno);
  }

  // Catches the other case, an exit code of 0 that left no package behind.
  if (util_file_exists(package_path.c_str()) != 1) {
    progress_info("<ERROR> - uploadTDP file '%s' not created\n", quoted(package_path).c_str());
    *out_code = -3;
    return 1;
  }
  // Tested after packing, so a missing server address still leaves the finished package in the
  // output folder.
  if (settings.server_url.empty()) {
    progress_debug("<ERROR> - Env 'QV_TDP_ServerUrl' not set\n");
    *out_code = -4;
    return 1;
  }

  std::vector<std::string> upload = {ostrel, "uploadtdp", package_path, settings.server_url};
  std::vector<std::string> echo = {quoted(ostrel), "uploadtdp", quoted(package_path),
                                   settings.server_url};
  // Keeps the command and its echo in step; the password is the one entry that must differ between
  // them.
  auto add = [&upload, &echo](const std::string& entry) {
    upload.push_back(entry);
    echo.push_back(entry);
  };
  // Both values are needed. An address without a password, or the reverse, takes the branch for
  // Windows credentials.
  const bool with_password = !settings.user_email.empty() && !settings.password.empty();
  if (with_password) {
    progress_info("INFO : Uploading TDP - User ID + Password supplied\n");
    add(settings.user_email);
    // The password goes on the program's standard input: arguments are visible to every
    // user of the machine.
    upload.push_back("-");
    echo.push_back("******");
    // "Common" and "Self" are passed by name. Another project is passed as "Project" and its id,
    // without its name, and an empty name falls back to tdp_folder.
    if (settings.project_name == "Common" || settings.project_name == "Self") {
      add(settings.project_name);
    } else if (!settings.project_name.empty()) {
      add("Project");
      add(settings.project_id);
    } else {
      add(settings.tdp_folder);
    }
  } else {
    progress_info("INFO : Uploading TDP - Using Windows Credentials\n");
    add(settings.tdp_folder);
  }
  // The mere presence of QV_TDP_KEEP counts, even with an empty value.
  if (!std::getenv("QV_TDP_KEEP")) add("deletetdp");
  if (!settings.config_name.empty()) {
    add("/Config");
    add(settings.config_name);
  }
  // Pieces "a", "" and "b" become /Output a /Output b.
  for (const std::string& format : settings.output_formats) {
    if (format.empty()) continue;
    add("/Output");
    add(format);
  }
  echo_entries(echo);
  // 1 means started. The upload's own outcome is not waited for, so a later failure does not show
  // in the return value.
  const int started = with_password ? run_async_process_with_input(upload, settings.password)
                                    : run_async_process(upload);
  if (started != 1) {
    *out_code = -4;
    return 1;
  }
  return 0;
}

// copy_file signals success with 1, this function with 0. No exception leaves it: one thrown on
// the way becomes a return of 1.
int qv_copy_file(const char* source, const char* target) {
  try {
    errno = 0;
    if (copy_file(source, target) != 1) {
      Generic_Char_String reason;
      report_last_windows_error(reason);
      progress_error("%s\n", reason.getText());
      return 1;
    }
    std::printf("Okay \n");
    return 0;
  } catch (...) {
    std::printf("ERROR : Unknown Exception thown in qv_copy_file \n");
    return 1;
  }
}

// Assigning a fresh record also resets tdp_folder to empty, not to "Self"; that default comes from
// read_tdp_upload_settings.
void free_tdp_config(tdp_upload_settings& settings) { settings = tdp_upload_settings{}; }

void free_tdp_package(tdp_package& package) { package = tdp_package{}; }
