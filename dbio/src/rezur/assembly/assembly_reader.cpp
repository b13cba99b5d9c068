#include "dbio/src/rezur/assembly/assembly_reader.h"

#include <sys/stat.h>

#include <cctype>

#include "dbio/src/rezur/read/rezur_names.h"
#include "framework/run_log.h"

namespace {

bool is_folder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void rezur_name_to_folder(std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char& c = text[i];
    if (std::isupper(static_cast<unsigned char>(c)))
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (c == '@')
      c = '.';
    else if (c == '.')
      c = '/';
    else if (c == '&')
      c = '_';
    else if (c == '=' && i == 0)
      c = '/';
  }
}

int locate_rezur_part(const std::string& name, const search_path_list& list, std::string& path) {
  if (!name.empty() && name[0] == '/') {
    path = name;
    return is_folder(path) ? 1 : -1;
  }
  for (const std::string& folder : list.paths) {
    path = folder + "/" + name;
    if (is_folder(path)) return 1;
  }
  if (!list.paths.empty()) {
    std::string shown;
    rezur_name_convert(name.c_str(), shown, 1);
    progress_error("Error - Cannot find REZUR Part %s in Search Path\n", shown.c_str());
    progress_error("        Looking in Current directory\n");
  }
  path = name;
  return is_folder(path) ? 1 : -1;
}

search_path_list& rezur_assembly_search_list() {
  static search_path_list list;
  return list;
}

int load_rezur_assembly_search_list() {
  search_path_list& list = rezur_assembly_search_list();
  list = search_path_list{};
  int n = get_search_paths("QV_REZUR_SEARCH_PATH", list);
  return n < 0 ? 0 : static_cast<int>(list.paths.size());
}
