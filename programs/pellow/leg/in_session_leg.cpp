#include "programs/pellow/leg/in_session_leg.h"

#include <cstdio>
#include <exception>
#include <string>

#include "dbio/src/UG/RD_UG/tdp/gco_tdp_staging.h"
#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "platform/nxopen/nxopen.h"
#include "programs/quillon/quillon.h"

namespace {

constexpr const char* kMarkName = "Start";
// The upload mode in which the written GCO file is staged and uploaded afterwards.
constexpr int kStageAfterWrite = 2;

// The folder part of a path, "" for a bare name.
std::string folder_of(const std::string& path) {
  const size_t last = path.find_last_of("/\\");
  if (last == std::string::npos) return "";
  return last == 0 ? path.substr(0, 1) : path.substr(0, last);
}

// Undoes to the mark and deletes it when it goes out of scope, whatever ended the leg.
class undo_guard {
 public:
  undo_guard(NXOpen::Session* session, NXOpen::Session::UndoMarkId mark)
      : session_(session), mark_(mark) {}
  undo_guard(const undo_guard&) = delete;
  undo_guard& operator=(const undo_guard&) = delete;
  ~undo_guard() { release(); }
  // Undoes and deletes once; false when NX refused either.
  bool release() {
    if (!session_) return ok_;
    NXOpen::Session* s = session_;
    session_ = nullptr;
    try {
      s->UndoToMark(mark_, kMarkName);
    } catch (const NXOpen::NXException& e) {
      fail("undo to", e);
    }
    try {
      s->DeleteUndoMark(mark_, kMarkName);
    } catch (const NXOpen::NXException& e) {
      fail("delete", e);
    }
    return ok_;
  }

 private:
  void fail(const char* what, const NXOpen::NXException& e) {
    std::printf("ERROR : Failure to %s mark '%s' - %s (%d)\n", what, kMarkName, e.Message(),
                e.ErrorCode());
    progress_error("ERROR : Failure to %s mark '%s' - %s (%d)\n", what, kMarkName, e.Message(),
                   e.ErrorCode());
    ok_ = false;
  }

  NXOpen::Session* session_;
  NXOpen::Session::UndoMarkId mark_;
  bool ok_ = true;
};

}  // namespace

int run_nx_read_leg_in_session(const char* part_name, const char* gco_file, const char* version) {
  const std::string folder = folder_of(gco_file ? gco_file : "");
  if (!folder.empty() && !util_is_directory(folder.c_str())) {
    progress_info("INFO : Output directory '%s' does not exist\n", folder.c_str());
    if (qv_create_dir(folder.c_str()) != 0) {
      progress_info("INFO : Failed to create directory\n");
      return -1;
    }
    progress_info("INFO : Directory has been created\n");
  }
  nx_read_options.internal = 1;
  // The reader packs and uploads by itself in any upload mode; in mode 2 it is this leg
  // that stages the written file, so the reader runs as without upload.
  const int upload = nx_read_options.upload_tdp;
  if (upload == kStageAfterWrite) nx_read_options.upload_tdp = 0;
  try {
    run_nx_read_leg(part_name, gco_file, version);
  } catch (...) {
    nx_read_options.upload_tdp = upload;
    throw;
  }
  nx_read_options.upload_tdp = upload;
  if (upload != kStageAfterWrite) return 0;
  if (run_status.read_status == -997) return 1;
  return stage_tdp_package(gco_file);
}

int run_in_undo_mark(const char* part_name, const char* gco_file, const char* version) {
  int result = -1;
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    const NXOpen::Session::UndoMarkId mark =
        session->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, kMarkName);
    undo_guard guard(session, mark);
    result = run_nx_read_leg_in_session(part_name, gco_file, version);
    if (!guard.release()) result = -1;
  } catch (const NXOpen::NXException& e) {
    std::printf("ERROR : Exception thown in 'quillon' %s %d\n", e.Message(), e.ErrorCode());
    result = -1;
  } catch (...) {
    std::printf("ERROR : Unknown Exception thown \n ");
    result = -1;
  }
  std::fflush(stdout);
  return result;
}
