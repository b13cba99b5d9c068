#pragma once
// Legacy file routines: names of listing and part files.

// [out] a name no earlier call gave (NXK_TEXT_BUFSIZE bytes). 0.
int uc4577(char name[]);
// [out] folder + name + the extension of file type 0 (".prt"), 4 (".txt") or 100 (none).
int uc4575(const char* folder, int type, const char* name, char path[]);
// Deletes file `name` of file type `type`. 0, or 990004 when there is none.
int uc4561(const char* name, int type);
