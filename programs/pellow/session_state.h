#pragma once
// Process-wide state pellow keeps from one menu action to the next: the session debug file
// and the user-defaults folder with its one-line cache files. The run mode is
// nx_read_options.interactive (framework/options.h): 1 while an interactive action runs,
// -1 after an option parser reset it.

#include <cstdio>
#include <string>

// What the entry and the menu dispatch set for the action they run: the current part name,
// the leg name (the translation the run script knows), the write-leg name (its write leg
// alone, for the actions that read the part inside the session) and the library's version
// text. They keep their values from one action to the next.
struct pellow_run_rec {
  std::string part_name;
  std::string leg_name;
  std::string write_leg_name;
  std::string version = "28.1.001";
};
extern pellow_run_rec pellow_run;

// The session debug file: open only when QVL_DEBUG, QVC_DEBUG or QV_DEBUG is set, so an
// open handle is what "debug mode" means for the in-session services.
struct session_debug_file_rec {
  FILE* handle = nullptr;
  std::string path;  // "<temp folder>/pellow_debug_<pid>.txt" once opened
};
extern session_debug_file_rec session_debug_file;

// Opens the session debug file (appending) when one of the debug variables is set and it
// is not open yet. 0 open, 1 debug mode off (nothing opened), -1 it could not be opened.
int open_session_debug_file();
// Closes it; debug mode is off afterwards.
void close_session_debug_file();

// [out] the user-defaults folder, "<application-data folder>/Corvane", made when missing;
// the application-data folder is APPDATA, else XDG_CONFIG_HOME, else $HOME/.config.
// 0, or -1 with an empty folder when none of them is set or the folder cannot be made.
int user_defaults_folder(std::string& folder);

// [out] the first line (line end cut) of cache file `name` of the user-defaults folder.
// 0, or -1 when the folder is not set or the file is missing, empty or unreadable (an INFO
// line on the screen and in the run log says which); `text` is then emptied.
int read_cache_file(const char* name, std::string& text);
// Writes `text` without a line end as cache file `name` of the user-defaults folder,
// beside it first and renamed over it, so a failed write keeps the old value. 0, or -1 for
// an empty text, no folder, or a file that cannot be written ("INFO : cache file '%s'
// cannot be created\n").
int write_cache_file(const char* name, const std::string& text);
