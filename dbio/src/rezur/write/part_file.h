#pragma once
// Closing a part: the part header entity, the initial records, the header block, the part
// file `_pd` joined from the header block and the list files, the data file `_fd` of a
// REZUR 5 part, and the 56 bytes of `_pd.attr`.

#include <ctime>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"

struct gco_block;

namespace rezur_write {

// 70296 when a REZUR 5 part is written (keyword), else 0.
extern int c4x_rezur5;
constexpr int kRezur5 = 70296;

// The clock the part's creation words come from: local time unless a test fixes it
// (null restores local time).
void c4x_set_clock(const std::tm* fixed);
std::tm c4x_local_time();
// Creation date and time words of a local time.
int c4x_creation_date(const std::tm& t);
int c4x_creation_time(const std::tm& t);

// Rounds c4x_max_coord (in/out) to a power of two, then the part's scale factor, header
// scale and model tolerance from the units factor and the view size.
void c4x_model_scales(double units_factor, double* max_coord, double view_size, double* scale_factor,
                      double* header_scale, double* tolerance);

// Writes the part files and, when they are written, removes the list files and frees the
// part (*part becomes null). 0, or -1 when `_pd` could not be written (the part and its
// list files stay).
int c4x_close_part(c4x_part** part, gco_block* block, int count);
// `_pd` (and `_fd` for a REZUR 5 part). 0, or -1 when `_pd` cannot be written.
int c4x_write_part_files(c4x_part* part, gco_block* block, int count);
// The part header entity into LF2 and its entry for LF1. 0 or -1.
int dw_part_header_4x(unsigned char entry[16], c4x_part* part, gco_block* block);
// The part settings bytes (962 single, 1346 double) for the current precision and units.
std::vector<unsigned char> c4x_part_settings(double units_factor, double tolerance);

// Segment directory entry into out (16 x precision bytes).
void c4x_segment_entry(int type, int first_block, int length, int code, int w1, int w2, unsigned char* out,
                       int precision);
// Part parameters into out (100 single / 208 double bytes used).
void c4x_header_parameters(unsigned char* out, gco_block* block, int count, const c4x_part* part,
                           double header_scale);
// Header blocks: 512 x precision bytes of a 4X part, 5120 bytes of a REZUR 5 part.
std::vector<unsigned char> c4x_header_block_4x(const c4x_part* part, gco_block* block, int count,
                                               double header_scale);
std::vector<unsigned char> c4x_header_block_c5(const c4x_part* part, gco_block* block, int count,
                                               double header_scale);

// Copies the installation's data file of the part's units into <folder>/_fd. Problems set
// the write status; nothing here fails the part.
void c4x_write_fd_file(const std::string& folder);

// `_pd.attr`: created or truncated, then its 56 bytes. 0, or -1 with a screen message.
int c4x_write_attr_file(const std::string& path);

}  // namespace rezur_write
