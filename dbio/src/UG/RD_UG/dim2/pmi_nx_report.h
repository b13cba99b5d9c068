#pragma once
// How the PMI readers report an NX Open exception: one line on standard output (not the run
// log), after which the exception's code is acknowledged.

#include "platform/nxopen/nxopen_core.h"

// "<text><id> Message : <NX's message> Code : <code>\n", then AssertErrorCode of its code.
void pmi_report_nx_exception(const char* text, long long id, const NXOpen::NXException& e);
// "<text><id>\n" for any other exception.
void pmi_report_unknown_exception(const char* text, long long id);
