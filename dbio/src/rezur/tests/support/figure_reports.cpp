/*
 * Puts process-wide reading state back after a test and reads report files through their open
 * handles.
 */
#include "figure_reports.h"

#include <unistd.h>

#include "dbio/src/rezur/figures/nfig_reports.h"

namespace rezur_test {

void close_current_part(rezur_part** opened) {
  // Done before the part is freed, and even when *opened is null, so no freed part stays current.
  set_current_rezur_part(nullptr);
  if (!*opened) return;
  ::close((*opened)->fd);
  free_rezur_part(opened);
}

void close_figure_reports() {
  if (nfig_report_file) std::fclose(nfig_report_file);
  if (relation_report_file) std::fclose(relation_report_file);
  nfig_report_file = relation_report_file = nullptr;
}

std::string contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

}  // namespace rezur_test
