#pragma once
// Undo marks of the NX session, built elsewhere; until they are merged the bodies here
// report "not available in this build" and fail.

// Sets a visible undo mark of that name. 0 on success.
int ug_set_visible_undo_mark(const char* name);
// Undoes the last n visible marks. 0 on success.
int ug_undo_last_visible_marks(int n);
