/*
 * Prints one line per exception and flushes it at once, so it is out before any later failure can
 * lose it.
 */
#include "dbio/src/UG/RD_UG/dim2/pmi_nx_report.h"

#include <cstdio>

void pmi_report_nx_exception(const char* text, long long id, const NXOpen::NXException& e) {
  std::printf("%s%lld Message : %s Code : %d\n", text, id, e.Message(), e.ErrorCode());
  std::fflush(stdout);
  e.AssertErrorCode(e.ErrorCode());
}

void pmi_report_unknown_exception(const char* text, long long id) {
  std::printf("%s%lld\n", text, id);
  std::fflush(stdout);
}
