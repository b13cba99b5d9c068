/*
 * Takes the part back to where it stood before a reader edited it, and destroys NX builders;
 * failures are logged rather than thrown, because this work is done from destructors.
 */
#include "dbio/src/UG/RD_UG/pmi/pmi_undo_guard.h"

#include "framework/run_log.h"

pmi_undo_guard::pmi_undo_guard(NXOpen::Session* session, const char* name, const char* reader,
                               kind k)
    : session_(session), reader_(reader), kind_(k) {
  // A mark that cannot be set throws to the reader, which then edits nothing.
  mark_ = session_->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, name);
  armed_ = true;
}

pmi_undo_guard::~pmi_undo_guard() {
  if (!armed_) return;
  try {
    if (kind_ == kToMark) {
      session_->UndoToMarkWithStatus(mark_, "");
      session_->DeleteUndoMark(mark_, "");
    } else {
      session_->UndoLastNVisibleMarks(1);
    }
  } catch (const NXOpen::NXException& e) {
    progress_error("ERROR: %s - undo to mark %u failed - %s (code %d)\n", reader_, mark_,
                   e.Message(), e.ErrorCode());
  } catch (...) {
    progress_error("ERROR: %s - undo to mark %u failed\n", reader_, mark_);
  }
}

// The held builder is replaced even when Destroy throws, so a builder that failed once is not
// tried again at scope end.
void pmi_builder_guard::reset(NXOpen::Builder* b) {
  if (b_) {
    try {
      b_->Destroy();
    } catch (...) {
      progress_error("ERROR: a PMI builder could not be destroyed\n");
    }
  }
  b_ = b;
}
