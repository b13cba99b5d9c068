/*
 * Saves a finished assembly through the kernel's transmit call and reports how the run went.
 * Filing replaces an assembly that holds a single instance of a single body by that body, moved
 * into place, and closes the kernel after a successful save. Mass properties must therefore be
 * printed before filing, while the assembly's tag is still valid. The filing result then goes,
 * with the instance and error counts, into a result code that the closing report prints. Kernel
 * lists fetched on the way are deleted where they are read.
 */
#include "programs/kestrow/filing.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/options.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/solid_summary.h"
#include "parasolid/bridge/signal_ps.h"
#include "parasolid/builder/issue_report.h"
#include "programs/kestrow/ps_frustrum.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"

namespace {

// The only component of `cls` of entity, when it has exactly one. [out] *only (0 when not
// one). 0, or the kernel code of a failed call (its message printed).
int lone_component(int entity, int cls, const char* count_message, const char* tag_message,
                   int* only) {
  *only = 0;
  int list = 0, count = 0, ifail = 0;
  // Yields a new list that this function owns, along with the number of components in it.
  IDCOEN(&entity, &cls, &list, &count, &ifail);
  if (ifail != 0) {
    progress_error(count_message, ifail);
    return ifail;
  }
  // None or several components are not an error: *only stays 0 and the return is 0. Callers
  // therefore have to look at *only to learn whether there was a single one.
  if (count == 1) {
    const int first = 1, one = 1;
    GTTGLI(&list, &first, &one, only, &ifail);
    if (ifail != 0) {
      progress_error(tag_message, ifail);
      *only = 0;
    }
  }
  if (list != 0) {
    // A separate error variable, so that a clean deletion does not wipe out the failure of the
    // read above.
    int dfail = 0;
    DELENT(&list, &dfail);
  }
  return ifail;
}

}  // namespace

// Cuts a known Parasolid suffix off the name, because the kernel works with a key rather than a
// full file name. Only the text from the last dot is looked at: "out.v2.x_t" becomes "out.v2",
// while "out.v2" stays whole.
void ps_part_key(const char* file_name, char* key, int key_size) {
  if (key_size < 1) return;
  // A name longer than the buffer is cut to fit and still ends in a null.
  std::snprintf(key, key_size, "%s", file_name);
  char* dot = std::strrchr(key, '.');
  if (dot == nullptr) return;
  static const char* const suffixes[] = {".xmt_txt", ".XMT_TXT", ".xmt_bin", ".XMT_BIN",
                                         ".x_t",     ".X_T",     ".x_b",     ".X_B"};
  for (const char* s : suffixes) {
    if (std::strstr(dot, s) != nullptr) {
      *dot = '\0';
      return;
    }
  }
}

int file_ps_part(const char* file_name, int assembly) {
  // The assembly is what gets filed unless each step below finds exactly one component. A failed
  // or ambiguous lookup only prints its message and leaves this choice standing.
  int part = assembly;
  int instance = 0;
  lone_component(assembly, 5007, "ERROR : %d in IDCOEN call for assembly instances\n",
                 "ERROR : %d in GTTGLI call for assembly instance\n", &instance);
  if (instance != 0) {
    int body = 0;
    lone_component(instance, 5006, "ERROR : %d in IDCOEN call for instance bodies\n",
                   "ERROR : %d in GTTGLI call for assembly instance\n", &body);
    if (body != 0) {
      int transform = 0;
      // The body is stored in its own position and the instance places it. Filed alone it would
      // lose that placement, so the instance's transform is applied to the body itself; an
      // instance without one needs no move.
      lone_component(instance, 2004, "ERROR : %d in IDCOEN call for instance transform\n",
                     "ERROR : %d in GTTGLI call for instance transform\n", &transform);
      if (transform != 0) {
        int ifail = 0;
        APPTRA(&body, &transform, &ifail);
        if (ifail != 0) progress_error("ERROR : %d in APPTRA call for body transform\n", ifail);
      }
      progress_info("INFO : Single body tag %d to be filed instead of assembly tag %d\n", body,
                    assembly);
      part = body;
    }
  }

  char key[1024];
  ps_part_key(file_name, key, sizeof key);
  PK_PART_transmit_options options;
  options.version = 4;
  options.format = 18220;
  options.flag1 = 1;
  const int psver = ps_bridge_options.psversion;
  // A requested version outside 1 to 370 is passed as 0 instead of being handed to the kernel.
  options.transmit_version = (psver >= 1 && psver <= 370) ? psver : 0;
  options.flag2 = 0;
  options.pointer = nullptr;
  options.token = 26130;
  // An interrupt taken while the part was made ready (a call it ended) files nothing; one
  // during the transmit ends it with the earlier file kept.
  ps_end_interrupted_run();
  int code = PK_PART_transmit(1, &part, key, &options);
  // Tested again before the error is printed, so that an interrupted transmit is treated as an
  // interruption and not as a failed save.
  if (code != 0) ps_end_interrupted_run();
  if (code != 0) {
    progress_error("Error in save of ParaSolids data %d\n", code);
    switch (code) {
      case 928: {
        progress_error("Error opening the transmit file\n");
        // The reason is optional: an empty text prints no second line.
        const std::string why = ps_write_open_failure();
        if (!why.empty()) progress_error("Cannot write %s\n", why.c_str());
        break;
      }
      case 530: progress_error("The Parasolid file or schema is not valid\n"); break;
      case 565: progress_error("The Parasolid file name is not valid\n"); break;
      case 923: progress_error("The Parasolid File cannot be written as version %d\n", psver); break;
      case 970: progress_error("Error opening,writing or closing the schema file\n"); break;
      case 973: progress_error("Error writing or closing the Parasolid file\n"); break;
      case 1052: progress_error("The Disk being written to is full\n"); break;
      default: break;
    }
    return code;
  }
  int ifail = 0;
  // Stops the modeller, so after a successful save no tag may be used and no kernel call made. A
  // failed transmit returns earlier and leaves it running. A failure here is returned like a
  // filing failure.
  STOMOD(&ifail);
  if (ifail != 0) progress_error("Error in close ParaSolids function %d\n", ifail);
  return ifail;
}

// Reads area, volume, centre and inertia from separate result lists. A failure is only reported
// and the return is still 0, so mass properties never stop the run.
int print_assembly_mprops_ps(int assembly) {
  const int one = 1, selector = 14004;
  const double accuracy = 0.99;
  int lists[5] = {0, 0, 0, 0, 0};
  int ifail = 0;
  MASSPR(&one, &assembly, &selector, &accuracy, &lists[0], &lists[1], &lists[2], &lists[3],
         &lists[4], &ifail);
  double area = 0.0, volume = 0.0, centre[3] = {0, 0, 0}, inertia[9] = {0};
  if (ifail == 0) {
    const int first = 1, three = 3, nine = 9;
    // Each read runs only if the one before it worked, which keeps the first error. The third list
    // is not read, but is deleted with the others.
    GTRLLI(&lists[0], &first, &one, &area, &ifail);
    if (ifail == 0) GTRLLI(&lists[1], &first, &one, &volume, &ifail);
    if (ifail == 0) GTRLLI(&lists[3], &first, &three, centre, &ifail);
    if (ifail == 0) GTRLLI(&lists[4], &first, &nine, inertia, &ifail);
  }
  // Runs before the error test, so the lists are released on failure too; entries that were never
  // filled are 0 and skipped.
  for (int list : lists) {
    if (list == 0) continue;
    int dfail = 0;
    DELENT(&list, &dfail);
  }
  if (ifail != 0) {
    progress_error("Error %d in mass properties calculations for assembly tag %d\n", ifail,
                   assembly);
    if (ifail == 505) progress_error("Error 505 = Cannot process mixed types of data\n");
    return 0;
  }
  // Small parts are printed in millimetres so that the digits do not vanish, but only when both
  // limits hold. A 4 mm cube (9.6e-5 m**2, 6.4e-8 m**3) prints as 96 mm**2 and 64 mm**3; a 10 mm
  // cube has 6e-4 m**2 and stays in metres.
  if (area < 1e-4 && volume < 1e-6) {
    progress_info("Assembly mass properties surface area %.10f mm**2 volume %.10f mm**3\n",
                  area * 1e6, volume * 1e9);
    progress_info("Assembly centre of gravity  %.10f, %.10f, %.10f (mm)\n", centre[0] * 1000.0,
                  centre[1] * 1000.0, centre[2] * 1000.0);
    for (double& v : inertia) v *= 1e15;
    progress_info("Assembly moments of inertia  %f, %f, %f\n", inertia[0], inertia[1],
                  inertia[2]);
    progress_info("                             %f, %f, %f\n", inertia[3], inertia[4],
                  inertia[5]);
    progress_info("                             %f, %f, %f\n", inertia[6], inertia[7],
                  inertia[8]);
  } else {
    progress_info("Assembly mass properties surface area %.10f m**2 volume %.10f m**3\n", area,
                  volume);
    progress_info("Assembly centre of gravity  %.10f, %.10f, %.10f (m)\n", centre[0], centre[1],
                  centre[2]);
    progress_info("Assembly moments of inertia  %.10f, %.10f, %.10f\n", inertia[0], inertia[1],
                  inertia[2]);
    progress_info("                             %.10f, %.10f, %.10f\n", inertia[3], inertia[4],
                  inertia[5]);
    progress_info("                             %.10f, %.10f, %.10f\n", inertia[6], inertia[7],
                  inertia[8]);
  }
  return 0;
}

// The order of the tests sets the priority: a failed filing (3) outranks an empty output (2),
// which outranks a partial one (0); 1 means complete. Five instances with two failed entities and
// a good filing give 0.
int ps_write_result_code(int instances, int last_status, int filing_result,
                         int failed_entities) {
  if (filing_result != 0) return 3;
  if (instances == 0) return 2;
  if (last_status != 0 || failed_entities != 0) return 0;
  return 1;
}

void report_ps_write_outcome(const char* output_name, int instances, int last_status,
                             int filing_result, int failed_entities, int end_index,
                             int file_count) {
  report_ps_issues();
  print_solid_summary();
  if (run_status.write_status != 0)
    screen_message(" \n  Write errors found - see progress file\n \n");
  if (end_index < 0) {
    std::printf(" \n  Processing terminated due to file size - see progress file\n \n");
    std::fflush(stdout);
  }
  if (last_status != 0) {
    // With nothing written there is no output file to describe, so the report ends here without
    // the result line. With some instances written it goes on to that line after the warnings.
    if (instances == 0) {
      screen_message("  Failure to write entities to ParaSolids file  \n");
      screen_message(" \n");
      progress_error("  Failure to write entities to ParaSolids file  \n");
      progress_error(" \n");
      return;
    }
    screen_message("  ParaSolids write failure during part conversion\n");
    progress_error("  ParaSolids write failure during part conversion\n");
    if (failed_entities >= 100) {
      screen_message("  Too many errors encountered\n");
      progress_error("  Too many errors encountered\n");
    }
    screen_message("  Not all of part has been converted\n");
    screen_message(" \n");
    progress_error("  Not all of part has been converted\n");
    progress_error(" \n");
  }
  const int code = ps_write_result_code(instances, last_status, filing_result, failed_entities);
  const int psver = ps_bridge_options.psversion;
  char version[32];
  // The version is held as ten times its value: 285 prints as 28.5. Without a requested version
  // the text is 37.1.
  if (psver > 0)
    std::snprintf(version, sizeof version, "%3d.%1d", psver / 10, psver % 10);
  else
    std::snprintf(version, sizeof version, "%3d.%1d", 37, 1);
  print_output_file_result("Parasolid", version, output_name, file_count, code);
}
