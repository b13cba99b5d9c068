/*
 * Holds the state shared by the record writers and gives positioned access to the part's list
 * files. Each transfer names a slot, which handle_of turns into a descriptor, and an absolute byte
 * offset, so the descriptor's own file position plays no part.
 */
#include "dbio/src/rezur/write/c4x_part.h"

#include <unistd.h>

#include "dbio/src/rezur/write/gcf_data.h"

namespace rezur_write {

c4x_part* c4x_current_part = nullptr;
int c4x_precision = 1;
double c4x_max_coord = 16.0;
int wrc4x_sol = 0;
int wrc4x_dim = 0;
int c4x_index_limit = 65530;
c4x_gcf_data* c4x_current_gcf_data = nullptr;

namespace {
int handle_of(const c4x_part* part, int slot) {
  if (!part || slot < 0 || slot >= 20) return -1;
  return part->handles[slot];
}
}  // namespace

int c4x_write_at(const c4x_part* part, int slot, long long offset, const unsigned char* bytes,
                 long long count) {
  const int fd = handle_of(part, slot);
  if (fd < 0 || offset < 0 || count < 0) return -1;
  // pwrite may take fewer bytes than asked, so the loop resumes after them; a later failure leaves
  // the earlier bytes in the file.
  while (count > 0) {
    const ssize_t n = ::pwrite(fd, bytes, static_cast<size_t>(count), static_cast<off_t>(offset));
    if (n <= 0) return -1;
    bytes += n;
    offset += n;
    count -= n;
  }
  return 0;
}

int c4x_read_at(const c4x_part* part, int slot, long long offset, unsigned char* bytes,
                long long count) {
  const int fd = handle_of(part, slot);
  if (fd < 0 || offset < 0 || count < 0) return -1;
  while (count > 0) {
    const ssize_t n = ::pread(fd, bytes, static_cast<size_t>(count), static_cast<off_t>(offset));
    // Zero means end of file, so a range reaching past it fails.
    if (n <= 0) return -1;
    bytes += n;
    offset += n;
    count -= n;
  }
  return 0;
}

}  // namespace rezur_write
