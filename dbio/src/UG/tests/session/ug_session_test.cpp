// Starting NX, the load options, the target part (new or from a seed) and the search path.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_session.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/ug_fixture.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::write_file;

// A seed part file: units, distance tolerance and two drawings (the first third angle).
std::string seed_text(int units, const char* dtol, int first_angle) {
  // The PART line holds the units and then the distance tolerance, the same two fields that
  // saved() reads back as fields 0 and 1. The tolerance comes in as text so the file holds the
  // exact digits of the test; std::to_string would turn 1e-05 into 0.000010. The two O lines of
  // type 62 are the drawings that drawings_in() counts.
  return std::string("NXKPRT 1\nPART ") + std::to_string(units) + " " + dtol +
         " 0.5 3\nLAYERS 1 0\nDEFAULTS 4 0 0\n"
         "DISPLAY 1 20 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0\n"
         "A 0 5\"TITLE\" s -3 0 4\"SEED\"\n"
         "O 1 62 0 lay=1 col=1 font=0 wid=0 blank=0 name=5\"SHT-1\"\n"
         "G 1 DRAWING 1 1 " + std::to_string(first_angle) + " 210 297 1\n"
         "O 2 62 0 lay=1 col=1 font=0 wid=0 blank=0 name=5\"SHT-2\"\n"
         "G 2 DRAWING 1 1 1 210 297 1\n"
         "END\n";
}

// Tests here set options, environment and seed files first, then call the routine, and judge it by
// its return value, the captured log, the record of NX calls and the part file on disk. The member
// part receives the tag of the opened target.
struct ug_session : ug_fixture {
  tag_t part = 0;
  // The distance tolerance and fit mode of the saved target part.
  void saved(const std::string& file, double* dtol, int* fit_mode, int* units = nullptr) {
    // UF_PART_save takes no tag and writes the current work part, so saved() has to follow the
    // open of the same file. A failed ASSERT leaves this helper but not the calling test, whose
    // outputs then keep their starting values.
    ASSERT_EQ(UF_PART_save(), 0);
    std::vector<nxk_prt_record> records;
    ASSERT_EQ(read_prt(file, &records), 0);
    const nxk_prt_record* p = first(records, "PART");
    const nxk_prt_record* d = first(records, "DISPLAY");
    // Both records must exist before any field is read through their pointers.
    ASSERT_TRUE(p && d);
    *dtol = std::stod(p->fields.at(1));
    if (units) *units = std::stoi(p->fields.at(0));
    *fit_mode = std::stoi(d->fields.at(20));
  }
  static int drawings_in(const std::vector<nxk_prt_record>& records) {
    int n = 0;
    // The comparison adds 0 or 1 per record. The kind is tested first because a line with fewer
    // than two fields, such as END, would make at(1) throw.
    for (const auto& r : records) n += r.kind == "O" && r.fields.at(1) == "62";
    return n;
  }
};

// ---- session start ----

TEST_F(ug_session, start_names_the_program_and_logs_the_release) {
  // Starting at -1 means that the 0 expected below must have been written by the call.
  int status = -1;
  EXPECT_EQ(init_nx_session_ug(&status), 0);
  EXPECT_EQ(status, 0);
  // Index 0 checks the order as well as the call: the program name is set ahead of any other
  // recorded NX routine, UF_initialize included.
  EXPECT_EQ(nxk_calls().at(0).routine, "UF_MISC_set_program_name");
  EXPECT_EQ(nxk_calls().at(0).args, "<!<CORVANE1>!>");
  EXPECT_TRUE(logged("Unigraphics release NX V2506\n"));
  EXPECT_TRUE(logged("INFO : NX syslog '"));
  // nocheck is the default: the kernel's check default is left alone.
  for (const psk_call_record& r : psk_calls()) EXPECT_NE(r.routine, "SEINTP");
  // Both searches give the same position when the first "memory" in the report reads "unfreed 0
  // blocks". With 3 blocks left, the longer text would not be found there and the positions would
  // differ.
  EXPECT_EQ(nxk_session_report().find("memory unfreed 0 blocks"), nxk_session_report().find("memory"));
}

TEST_F(ug_session, check_sets_the_self_intersection_default_and_survives_its_failure) {
  // With nocheck at 0 the start has to set the kernel default through SEINTP, the call that the
  // test above expects to be absent.
  ps_bridge_options.nocheck = 0;
  int status = -1;
  ASSERT_EQ(init_nx_session_ug(&status), 0);
  bool seen = false;
  for (const psk_call_record& r : psk_calls())
    seen = seen || (r.routine == "SEINTP" && r.args == "param 10 value 1 0");
  EXPECT_TRUE(seen);
  EXPECT_FALSE(logged("self-itersection"));

  nxk_reset();
  ASSERT_EQ(psk_start_session(PSK_ENV_NX), 0);  // NX then runs in this kernel session
  psk_fault("SEINTP", 1, 9001, 0, 0);
  // The injected 9001 ends up in the log alone: neither the return value nor status shows it, so a
  // kernel that refuses the default does not stop the session.
  EXPECT_EQ(init_nx_session_ug(&status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(logged("Error 9001 in default setting for self-itersection checks\n"));
}

TEST_F(ug_session, failed_initialisation_is_reported_and_gives_minus_1) {
  nxk_fault("UF_initialize", 1, NXK_ERR_NOT_AVAILABLE, 0);
  int status = 0;
  EXPECT_EQ(init_nx_session_ug(&status), -1);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(logged("Initialization failed because not available in the NX stand-in\n"
                     "Error initialising the UG system\n"));
  // The fault is armed again for the second start. With no message text for 4711, the log has to
  // fall back to the bare number.
  nxk_fault("UF_initialize", 1, 4711, 0);  // a status without text
  EXPECT_EQ(init_nx_session_ug(&status), -1);
  EXPECT_TRUE(logged("Initialization failed for unknown reason 4711\n"));
}

// ---- load options ----

TEST_F(ug_session, load_option_file_problems_are_reported_and_passed_over) {
  start();
  write_file(path("bad.def"), "load_fully 7\n");
  struct row {
    const char* file;
    int injected;
    std::string line;
  } rows[] = {
      {"missing.def", 0, "Warning - The LOAD OPTIONS file missing.def does not exist\n"},
      {"bad.def", 0, "Error - The LOAD OPTIONS file bad.def is invalid\n"},
      {"bad.def", NXK_ERR_INVALID_ARG, "Error 990008 restoring load options - Invalid argument\n"},
  };
  for (const row& r : rows) {
    // A fresh capture for each row keeps a message of one row from satisfying the check of the
    // next. This matters for the two bad.def rows, which differ just in the injected status.
    testsupport::run_log_capture one;
    env("UGII_LOAD_OPTIONS", r.file);
    if (r.injected) nxk_fault("UF_ASSEM_restore_load_options", 1, r.injected, 0);
    // A missing, invalid or refused file still gives 0, so trouble with load options does not end
    // the run.
    EXPECT_EQ(set_load_options_ug(), 0);
    EXPECT_NE(one.str().find(std::string("INFO: Reading load options file '") + r.file + "'\n"),
              std::string::npos);
    EXPECT_NE(one.str().find(r.line), std::string::npos) << one.str();
  }
  nx_assem_options o;
  ASSERT_EQ(UF_ASSEM_ask_assem_options(&o), 0);
  // The sum is 0 when the three switches are off, which shows that loading is switched off even
  // after the file could not be used.
  EXPECT_EQ(o.load_components + o.load_fully + o.load_wave_data, 0);
}

TEST_F(ug_session, assy_close_switches_loading_off_once) {
  start();
  // This test names no file through UGII_LOAD_OPTIONS, so load_options.def is taken. Its
  // load_wave_data 1 is what the call must switch off, while load_latest 1 is outside the three
  // switches and must survive.
  write_file(path("load_options.def"), "load_wave_data 1\nload_latest 1\n");  // the working folder's
  EXPECT_EQ(set_load_options_ug(), 0);
  EXPECT_TRUE(logged("INFO: Reading load options file 'load_options.def'\n"));
  EXPECT_TRUE(logged("INFO: UG load options have been changed to support 'assy_close' option\n"));
  nx_assem_options o;
  ASSERT_EQ(UF_ASSEM_ask_assem_options(&o), 0);
  EXPECT_EQ(o.load_components + o.load_fully + o.load_wave_data, 0);
  EXPECT_EQ(o.load_latest, 1);  // the file's other settings stay

  // Without the file nothing turns loading on again, so the second call finds the switches at 0
  // and has neither a change to make nor a line to log.
  std::filesystem::remove(path("load_options.def"));
  testsupport::run_log_capture quiet;
  // The first call did set the options; its record has to go or the check for no
  // UF_ASSEM_set_assem_options would fail.
  nxk_clear_calls();
  EXPECT_EQ(set_load_options_ug(), 0);  // all three already 0
  EXPECT_EQ(quiet.str(), "");
  EXPECT_FALSE(called("UF_ASSEM_set_assem_options"));

  // Failing to read the current options is treated differently from a bad file: the NX status goes
  // back to the caller unchanged.
  nxk_fault("UF_ASSEM_ask_assem_options", 1, NXK_ERR_INVALID_ARG, 0);
  EXPECT_EQ(set_load_options_ug(), NXK_ERR_INVALID_ARG);
}

// ---- the target part ----

TEST_F(ug_session, new_parts_get_prt_units_and_the_target_tolerance) {
  start();
  double dtol = 0;
  int fit = 0, units = 0;
  ASSERT_EQ(open_target_part_ug(path("metric").c_str(), 0, 1, false, &part), 0);
  EXPECT_NE(part, 0);
  // start() leaves the call record empty, so index 0 is the first NX call of the open itself. The
  // name was given without an ending, and ".prt" is in place by the time NX sees it.
  EXPECT_EQ(nxk_calls().at(0).args, path("metric.prt") + ",1,part1");  // UF_PART_new
  EXPECT_TRUE(logged("INFO : Part " + path("metric.prt") + " successfully opened - Part tag " +
                     std::to_string(part) + " \n"));
  // Two tolerances are in play: ug_write_state keeps 0.0254 for this metric part, while the part
  // file gets the target value 1.001e-05. For the inch part below the pair is 0.001 and 3.94e-07.
  EXPECT_DOUBLE_EQ(ug_write_state.saved_distance_tolerance, 0.0254);
  saved(path("metric.prt"), &dtol, &fit, &units);
  EXPECT_EQ(dtol, 1.001e-05);
  EXPECT_EQ(fit, 2);  // the display fit mode 1 becomes 2
  EXPECT_EQ(units, 1);

  ASSERT_EQ(open_target_part_ug(path("inch.prt").c_str(), 0, 2, false, &part), 0);
  EXPECT_DOUBLE_EQ(ug_write_state.saved_distance_tolerance, 0.001);
  saved(path("inch.prt"), &dtol, &fit, &units);
  EXPECT_EQ(dtol, 3.94e-07);
  EXPECT_EQ(units, 2);

  run_options.units_factor = 25.4;  // units 0: the unit factor decides
  ASSERT_EQ(open_target_part_ug(path("byfactor").c_str(), 0, 0, false, &part), 0);
  saved(path("byfactor.prt"), &dtol, &fit, &units);
  EXPECT_EQ(units, 2);
}

TEST_F(ug_session, units_neither_mm_nor_inch_fail_before_any_nx_call) {
  start();
  // Units 0 leaves the choice to the factor, and 1000 fits neither the metric nor the inch case.
  // The empty call record shows that the refusal comes before a part is created.
  run_options.units_factor = 1000.0;
  EXPECT_EQ(open_target_part_ug(path("m").c_str(), 0, 0, false, &part), -1);
  EXPECT_TRUE(nxk_calls().empty());
  EXPECT_TRUE(logged("ERROR : Error in part units - only Metric or English supported by NX\n"));
}

TEST_F(ug_session, an_existing_target_is_deleted_with_its_warning_first) {
  start();
  // The old target is not even a readable part, which does not matter because it is deleted as a
  // file and not opened in NX.
  write_file(path("old.prt"), "not a part\n");
  ASSERT_EQ(open_target_part_ug(path("old.prt").c_str(), 0, 1, false, &part), 0);
  EXPECT_TRUE(logged("WARNING : Deleting Existing NX part file " + path("old.prt") + " \n"));
  EXPECT_EQ(nxk_calls().at(0).routine, "UF_PART_new");
  EXPECT_EQ(nxk_calls().at(0).status, 0);  // not 990005: the file was gone
  EXPECT_EQ(run_status.write_status, 0);

  // A target that cannot be deleted: reported, write status set, and the new part refused.
  std::filesystem::create_directories(path("stuck.prt/inside"));
  // stuck.prt is a folder with another folder inside, so removing it like a file fails. The open
  // still goes on to NX, which finds the name taken, and that refusal becomes the -1. The write
  // status, 0 after the first target, is now 1.
  EXPECT_EQ(open_target_part_ug(path("stuck.prt").c_str(), 0, 1, false, &part), -1);
  EXPECT_TRUE(logged("ERROR : Error in Deleting Existing NX part file " + path("stuck.prt") + " \n"));
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_TRUE(logged("File already exists\n"));
}

TEST_F(ug_session, seed_part_is_not_the_assembly_seed) {
  start();
  write_file(path("seed.prt"), seed_text(1, "1e-05", 1));
  write_options.seed_part = path("seed.prt");
  // The fourth argument is true here. With false, a seed in write_options.seed_part is saved as
  // the target, as later tests show; with true the same option is passed over and a new part is
  // made.
  ASSERT_EQ(open_target_part_ug(path("t").c_str(), 0, 1, true, &part), 0);
  EXPECT_FALSE(called("UF_PART_save_as"));
  EXPECT_EQ(nxk_calls().at(0).routine, "UF_PART_new");
}

TEST_F(ug_session, seed_of_other_units_is_ignored_for_a_new_part) {
  start();
  // The seed is in units 2 while the open asks for units 1. The part is still made, but through
  // UF_PART_new, and the saved file must show units 1 from the request and not 2 from the seed.
  write_file(path("inchseed.prt"), seed_text(2, "0.001", 1));
  write_options.seed_part = path("inchseed.prt");
  ASSERT_EQ(open_target_part_ug(path("t").c_str(), 0, 1, false, &part), 0);
  EXPECT_TRUE(logged("ERROR : Units mis-match between seed part '" + path("inchseed.prt") +
                     "' and expected\nERROR : Seed part ignored\n"));
  EXPECT_TRUE(called("UF_PART_new"));
  EXPECT_FALSE(called("UF_PART_save_as"));
  double dtol = 0;
  int fit = 0, units = 0;
  saved(path("t.prt"), &dtol, &fit, &units);
  EXPECT_EQ(units, 1);
}

TEST_F(ug_session, unreadable_seed_is_ignored) {
  start();
  write_file(path("junk.prt"), "junk\n");
  write_options.seed_part = path("junk.prt");
  ASSERT_EQ(open_target_part_ug(path("t").c_str(), 0, 1, false, &part), 0);
  // The three lines are matched as one text, so their order and adjacency count too: the failed
  // open, the reason given by NX, then the decision to go on without the seed.
  EXPECT_TRUE(logged("Error - can't open seed part '" + path("junk.prt") +
                     "'\nERROR : Part file is not valid - line 1: not a part file of the stand-in\n"
                     "ERROR : Seed part ignored\n"));
  EXPECT_TRUE(called("UF_PART_new"));
}

TEST_F(ug_session, seed_found_in_the_seed_folder_becomes_the_target) {
  start();
  std::filesystem::create_directories(path("seeds"));
  write_file(path("seeds/base.prt"), seed_text(1, "1e-05", 1));
  // The variable names a folder here. The seed name "base" must be joined to it and given its
  // ending before the file can be found.
  env("KWQ_UGII_SEED_PART", path("seeds").c_str());
  env("QVL_DEBUG", "1");
  write_options.seed_part = "base";  // no ".prt", not in the working folder
  ASSERT_EQ(open_target_part_ug("target", 0, 1, false, &part), 0);
  EXPECT_TRUE(logged("<INFO> - Seed part 'base' specified\n"));
  EXPECT_TRUE(logged("<INFO> - Seed part '" + path("seeds/base.prt") + "', access = 0\n"));
  EXPECT_TRUE(logged("<INFO> - seed part '" + path("seeds/base.prt") +
                     "' successfully saved as 'target.prt'\n"));
  EXPECT_TRUE(logged("<INFO> - drawing_part_attr[0].title = 'TITLE'\n"));
  EXPECT_FALSE(called("UF_PART_new"));
  // The seed's instances are walked (and removed) before it is saved as the target.
  const int cycle = call_index("UF_ASSEM_cycle_inst_of_part");
  // A negative index stands for a routine that was not called. It would also pass the "less than"
  // check below, so it is ruled out first.
  ASSERT_GE(cycle, 0);
  EXPECT_LT(cycle, call_index("UF_PART_save_as"));
  EXPECT_FALSE(called("UF_MODL_set_distance_tolerance"));  // 1e-05 is already fine
  double dtol = 0;
  int fit = 0;
  saved(path("target.prt"), &dtol, &fit);
  // The seed's 1e-05 stays exactly as it was, where a new metric part would get 1.001e-05.
  EXPECT_EQ(dtol, 1e-05);
  std::vector<nxk_prt_record> records;
  ASSERT_EQ(read_prt(path("target.prt"), &records), 0);
  EXPECT_EQ(drawings_in(records), 2);  // kept without kwq and QV_DEL_SEED_DWGS
  // The seed's first drawing has angle 1, yet the state stays 0 because the angle is kept only
  // when the seed drawings are deleted.
  EXPECT_EQ(ug_write_state.seed_proj_angle, 0);
}

TEST_F(ug_session, kwq_deletes_seed_drawings_keeping_the_first_projection_angle) {
  start();
  // The first drawing gets angle 2 and the second has 1, so a kept value of 2 can come from the
  // first alone.
  write_file(path("seed.prt"), seed_text(1, "0.0254", 2));
  write_options.seed_part = path("seed.prt");
  // Deletion needs kwq and QV_DEL_SEED_DWGS together; the test above has neither and keeps both
  // drawings.
  read_options.kwq = 1;
  env("QV_DEL_SEED_DWGS", "1");
  ASSERT_EQ(open_target_part_ug(path("t.prt").c_str(), 0, 1, false, &part), 0);
  EXPECT_EQ(ug_write_state.seed_proj_angle, 2);
  std::vector<nxk_prt_record> records;
  ASSERT_EQ(read_prt(path("t.prt"), &records), 0);  // saved by the open itself
  EXPECT_EQ(drawings_in(records), 0);
  EXPECT_EQ(nxk_session_report().find("memory unfreed 0"), nxk_session_report().find("memory unfreed"));
}

TEST_F(ug_session, master_parts_take_the_master_seed_variable) {
  start();
  write_file(path("master.prt"), seed_text(1, "0.0254", 1));
  env("QV_MASTER_SEED_PART", path("master.prt").c_str());
  // With UG_MASTER_PART the seed comes from QV_MASTER_SEED_PART, and the true in fourth place does
  // not hold it back as it does for write_options.seed_part.
  ASSERT_EQ(open_target_part_ug(path("t").c_str(), UG_MASTER_PART, 1, true, &part), 0);
  EXPECT_TRUE(called("UF_PART_save_as"));
}

// ---- search path ----

TEST_F(ug_session, search_path_gives_the_first_folder_holding_the_part) {
  for (const char* d : {"d1", "d2", "d3"}) std::filesystem::create_directories(path(d));
  write_file(path("d2/wheel.prt"), "x");
  write_file(path("d3/wheel.prt"), "x");
  env("QV_UG_SEARCH_PATH", (path("d1") + ";" + path("d2") + ";" + path("d3")).c_str());
  std::string found;
  // The leading "parts/" is dropped before the folders are tried. d1 exists but lacks the file,
  // and d2 wins over d3 by its place in the list.
  EXPECT_EQ(find_part_in_search_path_ug("parts/wheel.prt", &found), 1);
  EXPECT_EQ(found, path("d2/wheel.prt"));
  EXPECT_EQ(find_part_in_search_path_ug("axle.prt", &found), 0);
  // On a miss the result still gets the bare name, so a caller can go on to try the working
  // folder.
  EXPECT_EQ(found, "axle.prt");
  EXPECT_TRUE(logged("INFO : Cannot find Unigraphics Part axle.prt in Search Path\n"
                     "        Looking in Current directory\n"));
}

TEST_F(ug_session, empty_search_path_looks_at_the_name_only_silently) {
  write_file(path("here.prt"), "x");
  std::string found;
  // No search path is set, so the name is tested as given. A miss gives 0 as before but without
  // the search path message.
  EXPECT_EQ(find_part_in_search_path_ug("here.prt", &found), 1);
  EXPECT_EQ(found, "here.prt");
  EXPECT_EQ(find_part_in_search_path_ug("gone.prt", &found), 0);
  EXPECT_FALSE(logged("Cannot find"));
}

}  // namespace

namespace {

// A seed holding two instances: both are removed before the seed is saved as the target,
// and the seed's own file keeps them.
TEST_F(ug_session, a_seeds_instances_are_removed_before_it_becomes_the_target) {
  start();
  tag_t leaf = 0, seed = 0, inst = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_metric, &leaf), 0);
  // A new part becomes the work part, so each save writes the part just created. The leaf has to
  // be on disk before the seed can take it as a component.
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(path("seed.prt").c_str(), UF_PART_metric, &seed), 0);
  const double o[3] = {0, 0, 0}, ident[6] = {1, 0, 0, 0, 1, 0};
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(seed, path("leaf.prt").c_str(), "", "A", o, ident, 0, &inst, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(seed, path("leaf.prt").c_str(), "", "B", o, ident, 0, &inst, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  // Closing everything makes the open below read the seed from its file instead of meeting it
  // already loaded.
  ASSERT_EQ(UF_PART_close_all(), 0);
  auto instances_in = [](const std::string& file) {
    std::vector<nxk_prt_record> records;
    // EXPECT is used because ASSERT returns without a value and cannot stand in a lambda that
    // returns a count.
    EXPECT_EQ(read_prt(file, &records), 0);
    return std::count_if(records.begin(), records.end(), [](const nxk_prt_record& r) { return r.kind == "C"; });
  };
  // This baseline of 2 gives the later 0 its meaning: the target is empty because instances were
  // removed, not because the seed had none.
  ASSERT_EQ(instances_in(path("seed.prt")), 2);
  nxk_clear_calls();
  write_options.seed_part = path("seed.prt");
  ASSERT_EQ(open_target_part_ug(path("t").c_str(), 0, 1, false, &part), 0);
  const std::vector<std::string> calls = routines();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "UF_ASSEM_remove_instance"), 2);
  const auto last_removal = std::find(calls.rbegin(), calls.rend(), "UF_ASSEM_remove_instance");
  // The distance to rend() minus 1 turns the reverse position into a forward index. With 10 calls
  // and the last removal at index 6, rend() is 7 steps away, and 7 - 1 = 6.
  EXPECT_LT(static_cast<int>(calls.rend() - last_removal) - 1, call_index("UF_PART_save_as"));
  ASSERT_EQ(UF_PART_save(), 0);
  EXPECT_EQ(instances_in(path("t.prt")), 0);
  EXPECT_EQ(instances_in(path("seed.prt")), 2);
}

}  // namespace
