#pragma once
// The part being written: its folder, list-file handles, record buffers and list-file
// counters, and the run-wide state the record writers share (current part, precision,
// largest coordinate, flags of the entity being written).

#include <string>
#include <vector>

#include "dbio/src/rezur/write/matrix_index.h"
#include "dbio/src/rezur/write/record_buffer.h"

namespace rezur_write {

// List-file slots.
constexpr int kLfIndex = 1;     // index entries
constexpr int kLfRecords = 2;   // entity records
constexpr int kLfMatrices = 3;  // matrix table
constexpr int kLfGraphicsIndex = 4;
constexpr int kLfGraphics = 5;

struct c4x_part {
  std::string folder;
  char mode = 'W';
  int list_number = -1;
  int handles[20] = {-2, -2, -2, -2, -2, -2, -2, -2, -2, -2,
                     -2, -2, -2, -2, -2, -2, -2, -2, -2, -2};  // -2 never opened, -1 closed
  c4x_record_buffer subrecord_buffer;
  c4x_record_buffer record_buffer;
  int index_count = 2;      // number of the next LF1 entry
  int record_words = 0;     // length of LF2 in words
  int matrix_count = 1;     // next matrix record number; 7 once LF3 is made
  int graphics_index_count = 0;
  int graphics_words = 0;
  int axis_system_count = 0;
  std::vector<unsigned char> axis_system_names;  // 21 bytes per axis system
  std::vector<double> axis_system_matrices;      // 12 per axis system
  c4x_matrix_index matrix_index;                 // search index over LF3
  // Set when the part is closed: the model box's middle and default view size, the scale
  // and tolerance of the part (the run's scale keyword stays as given), creation words.
  double model_centre[3] = {0.0, 0.0, 0.0};
  double view_size = 0.0;
  double scale_factor = 1000.0;
  double model_tolerance = 0.0;
  int creation_date = 0;
  int creation_time = 0;
};

// The part every record writer works on; null when none.
extern c4x_part* c4x_current_part;
// 1 single, 2 double: the precision of every record of the part.
extern int c4x_precision;
// Largest absolute x, y or z written; the writer main starts it at 16.
extern double c4x_max_coord;
// Flags of the entity being written: it is (part of) a solid; dimensions refer to it.
extern int wrc4x_sol;
extern int wrc4x_dim;
// No index entry whose number would reach it is written (262140 for a REZUR 5 part).
extern int c4x_index_limit;

// Writes all bytes at the byte offset of the list file in the slot. 0, or -1 when the
// slot is not open or a write is short.
int c4x_write_at(const c4x_part* part, int slot, long long offset, const unsigned char* bytes,
                 long long count);
// Reads exactly count bytes at the offset. 0 or -1.
int c4x_read_at(const c4x_part* part, int slot, long long offset, unsigned char* bytes,
                long long count);

}  // namespace rezur_write
