#pragma once
// Staging a technical data package of the NX read: the input part and the component part
// files the structure read found are copied into a files folder beside the output and
// handed to the upload.

#include "dbio/src/UG/RD_UG/tdp/tdp_upload.h"

// Stages and uploads the package of the input part (the struct_part list of the structure
// read gives the components). The upload's out code (0 started, -2..-4), -1 when the folders
// cannot be made, 0 when the top part cannot be copied, or the number of failed copies when
// the upload is abandoned.
int upload_tdp(const char* input_part, const char* output_name);
// Copies the component part files (unless only_top_level) and then the input part into the
// package's files folder, listing each copy; sets the package name and the root copy.
// [out] copied, failed: component copies made and failed. 0, or 1 when the input part
// could not be copied.
int stage_tdp_files(const char* input_part, tdp_package& package, int only_top_level,
                    int* copied, int* failed);
