// Tessellated output through strake's script.
#include "dbio/src/UG/solids/ug_tess_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/child_process.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/file_writer.h"

namespace {

// Any kind of entry counts, a folder too. A path that cannot be examined counts as absent.
bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The folder of the running program.
std::string program_folder() {
  char buf[4096];
  // readlink adds no terminator, so the string is built from the length it returns. When the link
  // cannot be read, the current folder stands in.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  const std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The folder beside the given one (its parent's child `name`).
std::string sibling_folder(const std::string& folder, const char* name) {
  // With "etc", /opt/q/bin gives /opt/q/etc. Without a slash, "." gives ../etc and another name
  // gives plain etc, both relative to the current folder.
  const size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return folder == "." ? std::string("../") + name : name;
  return folder.substr(0, slash + 1) + name;
}

// The last character always stays, so "/" is kept and does not become an empty path.
std::string strip_slashes(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

// One line of the converter's progress file into the run log (escaped in an XML log).
void log_line(const char* line) {
  // With neither an XML log nor an open log file the line is dropped.
  if (progress_log.xml) {
    progress_info("%s", line);
  } else if (progress_log.file) {
    std::fputs(line, progress_log.file);
  }
}

// Copies the progress file into the run log: the "gco id " lines are counted instead of
// copied until the first other line after them, which the count precedes.
void copy_progress_file(FILE* in) {
  // A line longer than 255 characters arrives in pieces, and each piece is tested and copied by
  // itself.
  char buf[256];
  int suppressed = 0;
  bool reported = false;
  while (std::fgets(buf, sizeof buf, in)) {
    // Two "gco id " lines, then A, then another "gco id " line give: the count 2, A, and the last
    // line as it stands. Other lines ahead of the first "gco id " line are copied and do not end
    // the wait for it.
    if (!reported && std::strstr(buf, "gco id ")) {
      ++suppressed;
      continue;
    }
    if (!reported && suppressed > 0) {
      reported = true;
      progress_info("INFO : ........... %d GCO Read messages have been suppressed \n", suppressed);
    }
    log_line(buf);
  }
  if (progress_log.file) std::fflush(progress_log.file);
}

}  // namespace

// job.a5 gives job.ai. A name of fewer than two characters is kept whole in front of "ai".
// run_tess_converter both hands this path to the child and reads the file back from it, so the two
// must agree.
std::string tess_progress_path() {
  std::string own = progress_log.name;
  if (own.size() >= 2) own.resize(own.size() - 2);
  return own + "ai";
}

std::vector<std::string> tess_converter_arguments(const std::string& script,
                                                  const std::string& gco_file,
                                                  const std::string& jt_file,
                                                  const std::string& config,
                                                  const std::string& progress_file) {
  std::vector<std::string> a = {script,          gco_file,      "-o",          jt_file, "-z",
                                config,          "progress_file", progress_file, "tess_output",
                                "quiet"};
  // A negative tolerance means that none was given, and then the word and its value are both left
  // out; 0 is passed on.
  if (brep_options.surface_facet_tol >= 0.0) {
    char v[64];
    std::snprintf(v, sizeof v, "%f", brep_options.surface_facet_tol);
    a.push_back("sol_tol");
    a.push_back(v);
  }
  if (progress_log.debug) a.push_back("debug");
  return a;
}

int run_tess_converter(const std::string& gco_file, const std::string& jt_file) {
  std::string bin, etc;
  const char* inst = std::getenv("QV_INST");
  // A variable that is set but empty is treated as not set.
  if (inst && *inst) {
    bin = strip_slashes(inst) + "/bin";
    etc = strip_slashes(inst) + "/etc";
    progress_info("INFO : Setting strake script location to : %s (from QV_INST) \n", bin.c_str());
    progress_info("INFO : Setting strake config file location to : %s (from QV_INST) \n",
                  etc.c_str());
  } else {
    bin = program_folder();
    etc = sibling_folder(bin, "etc");
    progress_warn("WARNING : QV_INST is NOT set \n");
    progress_warn("WARNING : Setting strake script location to : %s \n", bin.c_str());
    progress_warn("WARNING : Setting strake config file location to : %s \n", etc.c_str());
  }
  const std::string script = bin + "/strake.cmd";
  const std::string config = etc + "/tessUG.config";
  // Tested before the child is started, so that a missing script gets a message about the
  // installation and not the system error further down.
  if (!file_exists(script)) {
    screen_message("ERROR : VWR->JT Script (%s) not found \n", script.c_str());
    progress_error("ERROR : VWR->JT Script (%s) not found \n", script.c_str());
    progress_error("ERROR : The environment variable QV_INST needs setting to the location \n");
    progress_error("ERROR : of the Corvane Installation \n");
    return -1;
  }
  const std::string progress = tess_progress_path();
  progress_info("INFO : Progress file for VWR->JT converter assumed to be %s\n", progress.c_str());

  // Names from the input reach the script as single arguments; no shell sees them.
  const std::vector<std::string> args =
      tess_converter_arguments(script, gco_file, jt_file, config, progress);
  progress_info("INFO : Invoking VWR->JT converter with the command :");
  for (const std::string& a : args) progress_blank(" %s", a.c_str());
  progress_blank("\n");

  int code = -1;
  // The return value tells only whether the child could be run; its exit status comes back in
  // code. The two are tested apart, and code is put back to -1 so that the last line returns a
  // failure.
  if (spawn_and_wait(args, &code) != 0) {
    code = -1;
    run_status.write_status = 1;
    progress_error("ERROR : VWR->JT converter cannot be invoked - system error\n");
    progress_error("ERROR : This is usually caused by lack of processes ");
    progress_error("ERROR : - try closing some processes and resubmit job.\n");
  } else {
    FILE* in = std::fopen(progress.c_str(), "r");
    if (!in) {
      progress_error("ERROR : opening VWR->JT progress file \n");
      run_status.write_status = 1;
    } else {
      // The log is copied whatever the exit code was, so the converter's own messages about a
      // failure reach the run log.
      copy_progress_file(in);
      std::fclose(in);
    }
  }
  return code == 0 ? 0 : -1;
}

int write_tess_output(const char* output_name, gco_block* block) {
  std::string base = output_name ? output_name : "";
  // wing.prt gives wing.vwr and wing.jt. The bare name ".prt" is kept, so that cutting the ending
  // never leaves an empty base.
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".prt") == 0) base.resize(base.size() - 4);
  std::string gco_file = base + ".vwr";
  const std::string jt_file = base + ".jt";
  // The GCO file is deleted at the end, so it must have a name that no file had before; otherwise
  // a user's own .vwr file would be overwritten and removed.
  if (file_exists(gco_file)) {
    gco_file = base + "_jjtt.vwr";
    if (file_exists(gco_file)) {
      progress_error("ERROR : Temporary GCO file %s already exists \n", gco_file.c_str());
      return -1;
    }
  }

  // The old setting is put back rather than a fixed value, after a failed write as well. A null
  // block counts as a failed write.
  const int screen = progress_log.screenprint;
  progress_log.screenprint = 0;
  const int written =
      block ? write_gco_file(gco_file.c_str(), 0, block->slots, block->count) : -1;
  progress_log.screenprint = screen;

  // A file that failed to write is not handed on: the converter would make a JT file of it.
  const int result = written == 0 ? run_tess_converter(gco_file, jt_file) : -1;

  // Runs after a failed write or conversion too, so a half-written file does not stay behind. The
  // existence test avoids an error for a file that was never made. Any value of QVC_RETAIN_GCO
  // keeps the file, an empty one as well.
  if (!std::getenv("QVC_RETAIN_GCO") && file_exists(gco_file) &&
      std::remove(gco_file.c_str()) != 0) {
    progress_error("ERROR : in Deleting Temporary GCO file %s \n", gco_file.c_str());
    run_status.write_status = 1;
    return -1;
  }
  return result;
}
