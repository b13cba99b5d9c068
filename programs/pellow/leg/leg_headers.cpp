// The run header by write-leg code; apart from the read leg, so a module that runs only the
// read leg does not take in the REZUR write leg with mavrin's header.

#include "programs/mavrin/mavrin.h"
#include "programs/pellow/leg/in_session_leg.h"
#include "programs/pellow/run_headers.h"
#include "programs/quillon/quillon.h"

int print_leg_header(int code, char** argv, const char* version) {
  switch (code) {
    case 1: print_catia_header(argv, version); return 0;
    case 65: print_3dpdf_header(argv, version); return 0;
    case 98: print_catia5i_header(argv, version); return 0;
    case 121: print_catia5_header(argv, version); return 0;
    case 0: print_header_ug4x(argv, version); return 0;
    case 97: print_nx_read_header(argv, version); return 0;
    default: return -1;
  }
}
