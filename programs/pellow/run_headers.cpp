/*
 * Prints the run headers for translations out of NX. Each public function fixes its target's name
 * and value labels, and a shared helper adds NX with its release as the read system and passes
 * everything to print_run_header.
 */
#include "programs/pellow/run_headers.h"

#include <cstdio>

#include "framework/run_header.h"

namespace {

// The NX release the suite targets, shown as the read version.
constexpr int kNxRelease = 2506;

void print_nx_header(const char* write_system, int count, const char* const* labels,
                     char** argv, const char* version) {
  char release[16];
  std::snprintf(release, sizeof release, "(%d)", kNxRelease);
  // Skipping the program slot lines up labels[0] with argv[1], so argv needs at least count + 1
  // entries.
  print_run_header("Siemens NX", release, write_system, "", version, count, labels, argv + 1);
}

}  // namespace

void print_catia_header(char** argv, const char* version) {
  const char* labels[] = {"NX Part", "CATIA Model", "CATIA Title"};
  print_nx_header("CATIA", 3, labels, argv, version);
}

void print_3dpdf_header(char** argv, const char* version) {
  const char* labels[] = {"NX Part", "3DPDF File"};
  print_nx_header("3DPDF", 2, labels, argv, version);
}

void print_catia5i_header(char** argv, const char* version) {
  const char* labels[] = {"NX Part", "CATIA5      Part"};
  print_nx_header("Catia5i", 2, labels, argv, version);
}

void print_catia5_header(char** argv, const char* version) {
  const char* labels[] = {"NX Part", "CATIA5      Part"};
  print_nx_header("CATIA5", 2, labels, argv, version);
}
