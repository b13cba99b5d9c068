#pragma once
// Parts: new, open, save and close; the display and work part; load options and tolerances.

#include "platform/nxopen/uf_types.h"

// A new part `name` (units 1 mm, 2 inch) in the session, display and work part; not on disk
// until saved. 990005 when the file exists, 990012 when a part of that name is loaded.
int UF_PART_new(const char* name, int units, tag_t* part);
// Opens file `name` as the display and work part ([out] load status). 990004 missing file,
// 990006 a file that is not a valid part (nothing loaded). A loaded part answers its tag.
int UF_PART_open(const char* name, tag_t* part, nx_load_status* status);
// The status lists each child (at any depth) whose file is missing (990004) or not a valid
// part, by its file; a part with a ".jt" name opens as any other part file.
// As UF_PART_open, leaving the display part as it was.
int UF_PART_open_quiet(const char* name, tag_t* part, nx_load_status* status);
// Frees a load status's component lists. 0.
int UF_PART_free_load_status(nx_load_status* status);
// Saves the work part to its file (written beside, then replacing it). 990007 no work part.
int UF_PART_save();
// Saves the work part as `name`, which becomes its name.
int UF_PART_save_as(const char* name);
// Closes `part` (scope 0 or 1, mode 1: unloaded whether modified or not).
int UF_PART_close(tag_t part, int scope, int mode);
// Closes every part. 0.
int UF_PART_close_all();
// Frees what closed parts left (flags 1-7). 0.
int UF_PART_cleanup(int flags);
// 1 when a part of file (or managed name, nxk_set_managed_name) `name` is loaded, else 0 (an armed answer gives NX's 2, partly
// loaded, as the stand-in loads no part partly).
int UF_PART_is_loaded(const char* name);
// 1 when `part` changed since it was opened or saved, else 0.
int UF_PART_is_modified(tag_t part);
// [out] 1 mm, 2 inch.
int UF_PART_ask_units(tag_t part, int* units);
// The display part, or 0.
tag_t UF_PART_ask_display_part();
// Makes `part` the display and work part.
int UF_PART_set_display_part(tag_t part);
// [out] the part's file name (NXK_PART_NAME_BUFSIZE bytes), or its managed name when it has
// one.
int UF_PART_ask_part_name(tag_t part, char name[NXK_PART_NAME_BUFSIZE]);
// The tag of loaded part `name` (a file or managed name), or 0.
tag_t UF_PART_ask_part_tag(const char* name);

// Reads a load-options file (types.md). 1 when it does not exist, 2 when it is not valid
// (options unchanged).
int UF_ASSEM_restore_load_options(const char* file);
int UF_ASSEM_ask_assem_options(nx_assem_options* options);
// 990008 for a member outside its range (options unchanged).
int UF_ASSEM_set_assem_options(const nx_assem_options* options);
// [out] the search directories, allocated (UF_free_string_array).
int UF_ASSEM_ask_search_directories(int* count, char*** directories);
// The instance after `instance` (0: the first) in `part`, or 0 after the last.
tag_t UF_ASSEM_cycle_inst_of_part(tag_t part, tag_t instance);
// Removes an instance. 990002 for a tag that is not one.
int UF_ASSEM_remove_instance(tag_t instance);

// Modelling tolerances of the work part, in its units (distance) and degrees (angle).
int UF_MODL_ask_distance_tolerance(double* tolerance);
int UF_MODL_set_distance_tolerance(double tolerance);
int UF_MODL_ask_angle_tolerance(double* tolerance);
int UF_MODL_set_angle_tolerance(double tolerance);
