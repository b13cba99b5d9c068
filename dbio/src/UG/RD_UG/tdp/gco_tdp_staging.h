#pragma once
// Staging a GCO file that has just been written as a technical data package for the viewer
// service: the file is copied into a files folder of the staging folder and handed to the
// package's packing and upload.

#include "dbio/src/UG/RD_UG/tdp/tdp_upload.h"

// Takes the upload settings from the environment first (so the QV_INTERNAL_ variables are
// gone on every path), then stages the GCO file under QV_TDP_SCRATCH_DIR (else the
// temporary folder's "Corvane_TDP") and packs and uploads it. The upload's out code (0
// started, -2..-4); -1 when the folders cannot be made (the staging folder is the file's
// own folder, for one); 1 when nothing was staged (the copy failed, or the path names no
// file): then nothing is packed.
int stage_tdp_package(const char* gco_path);

// Copies the GCO file into the package's files folder under its own name (the text after
// the last '/' or '\'; a bare name is a file of the working folder) and names the package
// after it ('.' as '_', then ".tdp"): the copy is the package's root file and its only
// entry. 0 when copied, or when the path ends in a separator (nothing to copy, the package
// left unnamed); 1 when the copy failed.
int copy_gco_into_package(const char* gco_path, tdp_package& package);
