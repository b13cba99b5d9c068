// Stand-ins for routines built elsewhere at the same time (dropped at the merge: the bodies
// become NXOpen::Session::SetUndoMark and UndoLastNVisibleMarks).

#include "dbio/src/UG/RD_UG/ug_feature_sets_pending.h"

#include "framework/run_log.h"

int ug_set_visible_undo_mark(const char*) {
  progress_debug("SetUndoMark not available in this build\n");
  return -1;
}

int ug_undo_last_visible_marks(int) {
  progress_debug("UndoLastNVisibleMarks not available in this build\n");
  return -1;
}
