#pragma once
// The matrix table of the current part: fixed-size records of fourteen reals (nine matrix
// values in column order, four zeros, a use count), numbered from 1, shared by every entity
// with the same orientation.

namespace rezur_write {

// Bytes of one record: 56 single, 112 double.
int matrix_record_bytes(int precision);

// Searches the table for the orientation array (nine reals by rows). 0 and *number the
// lowest-numbered record whose nine values all lie within 1e-5 (single: stored / 4) or 1e-7
// (double) of the matrix; -1 and *number the last record number when none matches, or -1
// when the table is not open. An index keeps the time per search flat in the table's size.
int find_matrix_record_4x(const double orient[9], int* number);
// The same search as a scan of the file, record by record (a short read gives -1).
int find_matrix_record_scan_4x(const double orient[9], int* number);
// Appends a record at the next number and advances it. 0, or -1 on a failed write or when
// the number would pass 65535 (the word that refers to it): nothing is appended then.
int add_matrix_record_4x(const double orient[9]);
// Adds 1 to the use count of a record from 7 up; silent on failures.
void count_matrix_use_4x(int number);

}  // namespace rezur_write
