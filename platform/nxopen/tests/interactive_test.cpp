// The interactive session NX runs a module in: the session NX holds, managed part names,
// message dialogs, NX Manager's table and UndoToMark.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

// A saved part with a point, then no session: each test starts the one it needs.
struct interactive : nx_fixture {
  // A failed ASSERT here skips the test body, so every test can count on the saved file being
  // there.
  void SetUp() override {
    nx_fixture::SetUp();
    file = path("shown.prt");
    other = path("other.prt");
    tag_t part = 0, point = 0;
    ASSERT_EQ(UF_PART_new(file.c_str(), UF_PART_metric, &part), 0);
    ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &point), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    // Tags taken before this reset belong to the ended session, which is why part and point stay
    // local. Tests ask for their tags again after starting a session of their own.
    nxk_reset();
  }
  // After SetUp, file names a part on disk, while other is just a path: no part exists there until
  // a test calls UF_PART_new with it.
  std::string file, other;
};

TEST_F(interactive, the_session_nx_holds_survives_every_terminate) {
  ASSERT_EQ(nxk_start_interactive(file.c_str()), 0);
  EXPECT_EQ(nxk_is_interactive(), 1);
  const tag_t shown = UF_PART_ask_display_part();
  ASSERT_NE(shown, 0);
  char name[NXK_PART_NAME_BUFSIZE];
  ASSERT_EQ(UF_PART_ask_part_name(shown, name), 0);
  EXPECT_EQ(std::string(name), file);
  // A module's initialize and terminate, then one terminate too many: nothing ends.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(UF_initialize(), 0);
    EXPECT_EQ(UF_terminate(), 0);
  }
  // This is the third terminate against two initializes. It still answers 0, and the checks below
  // find the same session, display part and loaded file.
  EXPECT_EQ(UF_terminate(), 0);
  EXPECT_EQ(UF_is_initialized(), 1);
  EXPECT_EQ(UF_PART_ask_display_part(), shown);
  EXPECT_EQ(UF_PART_is_loaded(file.c_str()), 1);
  // rfind with position 0 can match only at index 0, so this is a prefix test: the report must
  // begin with these two lines, whatever follows the file name.
  EXPECT_EQ(nxk_session_report().rfind("session 1 interactive\npart1 " + file + " ", 0), 0u)
      << nxk_session_report();
  // One interactive session at a time; a reset ends it.
  EXPECT_EQ(nxk_start_interactive(nullptr), NXK_ERR_INVALID_ARG);
  // The reset is what lets the start at the next step succeed, since a second start was refused
  // while the session ran.
  nxk_reset();
  EXPECT_EQ(nxk_is_interactive(), 0);
  EXPECT_EQ(UF_is_initialized(), 0);
  // Without a part; a part that cannot be opened leaves no session.
  ASSERT_EQ(nxk_start_interactive(""), 0);
  EXPECT_EQ(UF_PART_ask_display_part(), 0);
  nxk_reset();
  // The path is under the test's directory but nothing was saved there, so the start fails on
  // opening the part. Both flags must then read 0, not a session without a part.
  EXPECT_EQ(nxk_start_interactive(path("missing.prt").c_str()), NXK_ERR_NO_FILE);
  EXPECT_EQ(UF_is_initialized(), 0);
  EXPECT_EQ(nxk_is_interactive(), 0);
}

TEST_F(interactive, in_batch_the_last_terminate_closes_every_part) {
  ASSERT_EQ(UF_initialize(), 0);
  tag_t part = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(file.c_str(), &part, &st), 0);
  // The second initialize nests in the first, making the count 2. The terminate after it brings
  // the count to 1 and the part stays in the report; the next one reaches 0 and closes it.
  ASSERT_EQ(UF_initialize(), 0);
  EXPECT_EQ(UF_terminate(), 0);
  EXPECT_NE(nxk_session_report().find("part1 " + file), std::string::npos);
  // Emptying the log here makes the numbering start at 1 again, so the exact text below covers the
  // last terminate alone.
  nxk_clear_calls();
  EXPECT_EQ(UF_terminate(), 0);
  EXPECT_EQ(UF_is_initialized(), 0);
  // The close of the parts is logged as a call of its own, after the terminate that caused it.
  EXPECT_EQ(nxk_call_log_text(), "1 UF_terminate() -> 0\n2 UF_PART_close_all() -> 0\n");
  EXPECT_EQ(nxk_session_report().find("part1 "), std::string::npos) << nxk_session_report();
}

TEST_F(interactive, a_managed_name_is_the_name_asked_and_finds_the_part) {
  ASSERT_EQ(nxk_start_interactive(file.c_str()), 0);
  const tag_t shown = UF_PART_ask_display_part();
  tag_t second = 0;
  ASSERT_EQ(UF_PART_new(other.c_str(), UF_PART_metric, &second), 0);
  struct row {
    tag_t part;
    const char* name;
    int status;
  } rows[] = {
      {shown, "%UGMGR=V3.2 PH=101 RH=7", 0},
      {shown, "@DB/101/A", 0},
      {shown, "plain.prt", NXK_ERR_INVALID_ARG},
      {shown, "%", NXK_ERR_INVALID_ARG},
      {second, "@DB/101/A", NXK_ERR_NAME_IN_USE},  // the shown part has it
      {shown + 999, "%x", NXK_ERR_BAD_TAG},
      {second, other.c_str(), NXK_ERR_INVALID_ARG},
  };
  // The order of the rows matters. The second renames the shown part from its %UGMGR name to
  // @DB/101/A, the fifth is refused because that name is then taken, and the refused rows leave it
  // in place for the checks below.
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(nxk_set_managed_name(r.part, r.name), r.status);
  }
  // This is the last name the table above set with status 0, so it must equal that row's text.
  const char* managed = "@DB/101/A";
  char name[NXK_PART_NAME_BUFSIZE];
  ASSERT_EQ(UF_PART_ask_part_name(shown, name), 0);
  EXPECT_EQ(std::string(name), managed);
  // Both the managed name and the file name must lead to the one loaded part. Opening by either
  // gives back the tag it already has, not a second copy.
  for (const std::string& n : {std::string(managed), file}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(UF_PART_is_loaded(n.c_str()), 1);
    EXPECT_EQ(UF_PART_ask_part_tag(n.c_str()), shown);
    tag_t opened = 0;
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(n.c_str(), &opened, &st), 0);
    EXPECT_EQ(opened, shown);
  }
  // A part new under the managed name is refused; the part still saves to its file.
  tag_t clash = 0;
  EXPECT_EQ(UF_PART_new(managed, UF_PART_metric, &clash), NXK_ERR_NAME_IN_USE);
  // UF_PART_save takes no tag, and second was created after shown, so shown is put back on display
  // before the save. The modified flag is then read from shown itself.
  ASSERT_EQ(UF_PART_set_display_part(shown), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  EXPECT_EQ(UF_PART_is_modified(shown), 0);
  // Cleared: the file name again.
  ASSERT_EQ(nxk_set_managed_name(shown, nullptr), 0);
  ASSERT_EQ(UF_PART_ask_part_name(shown, name), 0);
  EXPECT_EQ(std::string(name), file);
  EXPECT_EQ(UF_PART_is_loaded(managed), 0);
  EXPECT_EQ(UF_PART_ask_part_tag(managed), 0);
}

TEST_F(interactive, dialogs_are_recorded_in_order_with_their_null_lines) {
  char a[] = "Error: Unrecognised parameter 'X'";
  char b[] = "      - Set this env and restart NX";
  // The null pointer sits between two real lines, so a count of 3 must carry it through as a line
  // of its own and not stop there.
  char* two[] = {a, nullptr, b};
  // Starting at -1 shows that the refused call writes 0 to the response and does not just leave it
  // alone.
  int response = -1;
  // No dialog in a batch session.
  ASSERT_EQ(UF_initialize(), 0);
  EXPECT_EQ(UF_UI_message_dialog("Translation Error", UF_UI_MESSAGE_ERROR, two, 3, 0, nullptr,
                                 &response),
            NXK_ERR_NOT_AVAILABLE);
  EXPECT_EQ(response, 0);
  EXPECT_TRUE(nxk_dialogs().empty());
  nxk_reset();

  ASSERT_EQ(nxk_start_interactive(file.c_str()), 0);
  ASSERT_EQ(UF_UI_message_dialog("Translation Error", UF_UI_MESSAGE_ERROR, two, 3, 0, nullptr,
                                 &response),
            0);
  EXPECT_EQ(response, UF_UI_OK);
  // A list of one null line, together with a null title, checks that both are recorded as null.
  char* none[] = {nullptr};
  ASSERT_EQ(UF_UI_message_dialog(nullptr, UF_UI_MESSAGE_INFORMATION, none, 1, 1, nullptr,
                                 &response),
            0);
  // The caller's buttons: the first shown answers, unless an answer is armed.
  nx_ui_message_buttons buttons;
  // Button 1 is not set here and stays hidden, so button 2 is the first one shown and its
  // response, 20, is the default answer.
  buttons.button2 = buttons.button3 = 1;
  buttons.label2 = "Yes";
  buttons.label3 = "No";
  buttons.response2 = 20;
  buttons.response3 = 30;
  // With a count of 1 only the first entry of two is used, so the null line and b are absent from
  // dialogs 3 and 4.
  ASSERT_EQ(UF_UI_message_dialog("Question", UF_UI_MESSAGE_QUESTION, two, 1, 0, &buttons, &response), 0);
  EXPECT_EQ(response, 20);
  // The armed value 30 is the response of button 3, so the same dialog that just answered 20 now
  // answers as if "No" had been pressed.
  ASSERT_EQ(nxk_answer("UF_UI_message_dialog", {30}), 0);
  ASSERT_EQ(UF_UI_message_dialog("Question", UF_UI_MESSAGE_QUESTION, two, 1, 0, &buttons, &response), 0);
  EXPECT_EQ(response, 30);
  // The logged arguments are title, type 3, count 1, translate 0 and the response 30. The word
  // "answered" marks a reply that was armed.
  EXPECT_NE(nxk_call_log_text().find("UF_UI_message_dialog(Question,3,1,0,30) -> 0 answered"),
            std::string::npos)
      << nxk_call_log_text();

  const auto& d = nxk_dialogs();
  // Four calls were shown: the error, the one without a title and the two questions. The call
  // refused in batch left no record.
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].title, "Translation Error");
  EXPECT_EQ(d[0].type, UF_UI_MESSAGE_ERROR);
  EXPECT_EQ(d[0].count, 3);
  EXPECT_EQ(d[0].lines, (std::vector<std::string>{a, "", b}));
  // A null line is stored as empty text in lines, so this parallel list of flags is what tells it
  // from a line that really was empty.
  EXPECT_EQ(d[0].null_lines, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(d[0].translate, 0);
  EXPECT_EQ(d[0].has_buttons, 0);
  EXPECT_EQ(d[1].title_null, 1);
  EXPECT_EQ(d[1].null_lines, (std::vector<int>{1}));
  EXPECT_EQ(d[1].translate, 1);
  EXPECT_EQ(d[2].has_buttons, 1);
  EXPECT_EQ(d[2].shown[0], 0);
  // The arrays count from 0 and the buttons from 1: labels[1] belongs to button 2, and shown[0]
  // above is the hidden button 1.
  EXPECT_EQ(d[2].labels[1], "Yes");
  EXPECT_EQ(d[3].response, 30);
  // The text writes nulls as "(null)", numbers lines and buttons from 1, and leaves out hidden
  // buttons as well as the button lines of a dialog that was given none.
  EXPECT_EQ(nxk_dialogs_text(),
            std::string("dialog 1 type 0 count 3 translate 0 response 1\n"
                        "title Translation Error\n"
                        "line 1 ") + a + "\nline 2 (null)\nline 3 " + b + "\n"
                "dialog 2 type 2 count 1 translate 1 response 1\ntitle (null)\nline 1 (null)\n"
                "dialog 3 type 3 count 1 translate 0 response 20\ntitle Question\nline 1 " + a +
                "\nbutton 2 Yes 20\nbutton 3 No 30\n"
                "dialog 4 type 3 count 1 translate 0 response 30\ntitle Question\nline 1 " + a +
                "\nbutton 2 Yes 20\nbutton 3 No 30\n");
  nxk_clear_dialogs();
  EXPECT_TRUE(nxk_dialogs().empty());
}

TEST_F(interactive, refused_and_faulted_dialogs_show_nothing) {
  ASSERT_EQ(nxk_start_interactive(file.c_str()), 0);
  char line[] = "x";
  char* lines[] = {line};
  // Passing this struct is not the same as passing null: null gets the standard OK, while a struct
  // that shows no button is refused.
  nx_ui_message_buttons hidden;  // no button shown
  struct row {
    const char* name;
    int type, count, translate;
    char** lines;
    const nx_ui_message_buttons* buttons;
  } rows[] = {
      {"type below", -1, 1, 0, lines, nullptr},
      {"type above", 4, 1, 0, lines, nullptr},
      {"negative count", 0, -1, 0, lines, nullptr},
      {"no lines", 0, 1, 0, nullptr, nullptr},
      {"translation flag", 0, 1, 2, lines, nullptr},
      {"no button shown", 0, 1, 0, lines, &hidden},
  };
  // Each row has one wrong value and is otherwise valid, so the status can be put down to that
  // value alone.
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    int response = -1;
    EXPECT_EQ(UF_UI_message_dialog("T", r.type, r.lines, r.count, r.translate, r.buttons, &response),
              NXK_ERR_INVALID_ARG);
    EXPECT_EQ(response, 0);
  }
  // No lines at all is a dialog of its title.
  int response = -1;
  // The null list is accepted because the count is 0. The "no lines" row above has the same null
  // list with a count of 1 and is refused.
  EXPECT_EQ(UF_UI_message_dialog("T", 0, nullptr, 0, 0, nullptr, &response), 0);
  ASSERT_EQ(nxk_fault("UF_UI_message_dialog", 1, 650004, 0), 0);
  EXPECT_EQ(UF_UI_message_dialog("T", 0, lines, 1, 0, nullptr, &response), 650004);
  EXPECT_EQ(response, 0);
  // Only the dialog with just a title is on record. The six refused calls and the faulted one
  // added nothing.
  ASSERT_EQ(nxk_dialogs().size(), 1u);
  EXPECT_EQ(nxk_dialogs()[0].count, 0);
}

// The NX Manager table of a test: two parts NX Manager knows, one of them loaded.
std::vector<nxk_ugmgr_entry> ugmgr_rows(const std::string& loaded) {
  // The first field is the key that the name routines look up, and the second is the name they
  // convert it to. The third to sixth are what decoding gives back, the next two the name and
  // description, and the last names the loaded part, empty when none is loaded.
  return {
      {"%UGMGR=V3.2 PH=101 RH=7", "@DB/101/A", "101", "A", "master", "101_A.prt", "bracket",
       "the bracket", loaded},
      {"%UGMGR=V3.2 PH=202 RH=9", "@DB/202/B", "202", "B", "spec", "202_B.prt", "cover", "",
       ""},
  };
}

TEST_F(interactive, nx_manager_answers_from_its_table) {
  ASSERT_EQ(nxk_start_interactive(file.c_str()), 0);
  const tag_t shown = UF_PART_ask_display_part();
  char a[NXK_PART_NAME_BUFSIZE], b[NXK_PART_NAME_BUFSIZE], c[NXK_PART_NAME_BUFSIZE],
      d[NXK_PART_NAME_BUFSIZE];
  // The odd starting values 7 and -1 show that the calls write their outputs even when no table is
  // set.
  tag_t db = 7;
  int active = -1;
  // No table: inactive, every routine not available.
  ASSERT_EQ(UF_is_ugmanager_active(&active), 0);
  EXPECT_EQ(active, 0);
  const char* spec = "%UGMGR=V3.2 PH=101 RH=7";
  EXPECT_EQ(UF_UGMGR_convert_name_to_cli(spec, a), NXK_ERR_NOT_AVAILABLE);
  EXPECT_EQ(UF_UGMGR_decode_part_filename(spec, a, b, c, d), NXK_ERR_NOT_AVAILABLE);
  EXPECT_EQ(UF_UGMGR_ask_part_tag("101", &db), NXK_ERR_NOT_AVAILABLE);
  EXPECT_EQ(db, 0);
  EXPECT_EQ(UF_UGMGR_ask_part_name_desc(shown, a, b), NXK_ERR_NOT_AVAILABLE);

  // The table names the shown part by its managed name.
  ASSERT_EQ(nxk_set_managed_name(shown, "@DB/101/A"), 0);
  const std::vector<nxk_ugmgr_entry> rows = ugmgr_rows("@DB/101/A");
  ASSERT_EQ(nxk_ugmgr_table(&rows), 0);
  ASSERT_EQ(UF_is_ugmanager_active(&active), 0);
  EXPECT_EQ(active, 1);
  ASSERT_EQ(UF_UGMGR_convert_name_to_cli(spec, a), 0);
  EXPECT_STREQ(a, "@DB/101/A");
  ASSERT_EQ(UF_UGMGR_decode_part_filename(spec, a, b, c, d), 0);
  EXPECT_STREQ(a, "101");
  EXPECT_STREQ(b, "A");
  EXPECT_STREQ(c, "master");
  EXPECT_STREQ(d, "101_A.prt");
  ASSERT_EQ(UF_UGMGR_ask_part_tag("101", &db), 0);
  EXPECT_EQ(db, shown);
  ASSERT_EQ(UF_UGMGR_ask_part_name_desc(db, a, b), 0);
  EXPECT_STREQ(a, "bracket");
  EXPECT_STREQ(b, "the bracket");
  // A part number without a loaded part gives no tag; what the table lacks is not found.
  ASSERT_EQ(UF_UGMGR_ask_part_tag("202", &db), 0);
  EXPECT_EQ(db, 0);
  EXPECT_EQ(UF_UGMGR_ask_part_tag("303", &db), NXK_ERR_NO_FILE);
  EXPECT_EQ(UF_UGMGR_convert_name_to_cli("%UGMGR=V3.2 PH=303", a), NXK_ERR_NO_FILE);
  // The buffer still held "bracket" from the earlier call, so an empty string here means the
  // failed call cleared it.
  EXPECT_STREQ(a, "");
  tag_t second = 0;
  // This part is loaded but no row names it, so it is not found, whereas tag 0 is no part at all
  // and gives a bad tag.
  ASSERT_EQ(UF_PART_new(other.c_str(), UF_PART_metric, &second), 0);
  EXPECT_EQ(UF_UGMGR_ask_part_name_desc(second, a, b), NXK_ERR_NO_FILE);
  EXPECT_EQ(UF_UGMGR_ask_part_name_desc(0, a, b), NXK_ERR_BAD_TAG);
  EXPECT_EQ(UF_UGMGR_convert_name_to_cli(nullptr, a), NXK_ERR_INVALID_ARG);

  // Tables refused whole.
  std::vector<nxk_ugmgr_entry> bad = ugmgr_rows("");
  // The first table breaks the form of the spec, which has to be a %UGMGR text. The second repeats
  // the spec of the first row, which would leave two answers for one key.
  bad[1].spec = "@DB/202/B";
  EXPECT_EQ(nxk_ugmgr_table(&bad), NXK_ERR_INVALID_ARG);
  bad[1].spec = bad[0].spec;
  EXPECT_EQ(nxk_ugmgr_table(&bad), NXK_ERR_INVALID_ARG);
  // A loaded name of exactly NXK_PART_NAME_BUFSIZE characters leaves no room for the closing zero
  // in a name buffer.
  bad = ugmgr_rows(std::string(NXK_PART_NAME_BUFSIZE, 'x'));
  EXPECT_EQ(nxk_ugmgr_table(&bad), NXK_ERR_INVALID_ARG);
  ASSERT_EQ(UF_UGMGR_ask_part_tag("101", &db), 0);  // the table as it was
  EXPECT_EQ(db, shown);

  // A fault per routine: its status, outputs empty.
  struct row {
    const char* routine;
    // The lambdas capture by reference and share the buffers a to d, so empty() judges whatever
    // the latest call left there and must run straight after it.
    std::function<int()> call;
    std::function<bool()> empty;  // its outputs
  } calls[] = {
      {"UF_is_ugmanager_active", [&] { return UF_is_ugmanager_active(&active); },
       [&] { return active == 0; }},
      {"UF_UGMGR_convert_name_to_cli", [&] { return UF_UGMGR_convert_name_to_cli(spec, a); },
       [&] { return !*a; }},
      {"UF_UGMGR_decode_part_filename", [&] { return UF_UGMGR_decode_part_filename(spec, a, b, c, d); },
       [&] { return !*a && !*b && !*c && !*d; }},
      {"UF_UGMGR_ask_part_tag", [&] { return UF_UGMGR_ask_part_tag("101", &db); },
       [&] { return db == 0; }},
      {"UF_UGMGR_ask_part_name_desc", [&] { return UF_UGMGR_ask_part_name_desc(shown, a, b); },
       [&] { return !*a && !*b; }},
  };
  for (const row& r : calls) {
    SCOPED_TRACE(r.routine);
    // The good call comes first to fill the outputs. Without it, finding them empty after the
    // fault would not show that the fault cleared them.
    ASSERT_EQ(r.call(), 0);
    EXPECT_FALSE(r.empty());
    ASSERT_EQ(nxk_fault(r.routine, 1, 875283, 0), 0);
    EXPECT_EQ(r.call(), 875283);
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(r.call(), 0);  // the next call answers again
  }
  // Off again.
  ASSERT_EQ(nxk_ugmgr_table(nullptr), 0);
  EXPECT_EQ(UF_UGMGR_ask_part_tag("101", &db), NXK_ERR_NOT_AVAILABLE);
}

TEST_F(interactive, undo_to_mark_saves_the_part_as_before) {
  ASSERT_EQ(nxk_start_interactive(file.c_str()), 0);
  // The bytes on disk before any change are the yardstick: a save after a full undo must reproduce
  // them exactly.
  const std::string saved = read(file);
  const tag_t shown = UF_PART_ask_display_part();
  NXOpen::Session* s = NXOpen::Session::GetSession();
  const auto mark = s->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Start");
  const double at[3] = {4, 5, 6};
  tag_t made = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &made), 0);
  tag_t point = 0;
  // Starting from 0 the cycle gives the part's first point, the one saved by SetUp and not the one
  // just made. The undo thus has both a new object to remove and an old one to restore.
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(shown, UF_point_type, &point), 0);
  ASSERT_EQ(UF_OBJ_set_color(point, 9), 0);
  s->UndoToMark(mark, "Start");
  EXPECT_EQ(UF_OBJ_ask_status(made), 0);  // made after the mark: names nothing
  ASSERT_EQ(UF_PART_save(), 0);
  EXPECT_EQ(read(file), saved);
  // The mark stays until deleted; a wrong name or mark throws 990008 and undoes nothing.
  ASSERT_EQ(UF_OBJ_set_color(point, 11), 0);
  // The first pair has the right mark with a wrong name, the second a mark that was never set. An
  // empty name fits any existing mark, as the undo further down shows, so the second pair fails on
  // its number alone.
  for (auto [id, name] : {std::pair<unsigned, const char*>{mark, "Other"}, {mark + 1, ""}}) {
    try {
      s->UndoToMark(id, name);
      ADD_FAILURE() << "undone to a mark that is not there";
    } catch (const NXOpen::NXException& e) {
      EXPECT_EQ(e.ErrorCode(), NXK_ERR_INVALID_ARG);
    }
  }
  // A faulted undo throws its code and changes nothing.
  ASSERT_EQ(nxk_fault("Session::UndoToMark", 1, 650004, 0), 0);
  try {
    s->UndoToMark(mark, "Start");
    ADD_FAILURE() << "the fault did not throw";
  } catch (const NXOpen::NXException& e) {
    EXPECT_EQ(e.ErrorCode(), 650004);
  }
  nx_obj_disp_props p;
  ASSERT_EQ(UF_OBJ_ask_display_properties(point, &p), 0);
  EXPECT_EQ(p.color, 11);
  // The mark still works after one successful undo and three failed ones, and this call takes the
  // colour back from 11 to the saved one.
  s->UndoToMark(mark, "");
  s->DeleteUndoMark(mark, "Start");
  ASSERT_EQ(UF_PART_save(), 0);
  EXPECT_EQ(read(file), saved);
  EXPECT_NE(nxk_call_log_text().find("Session::UndoToMark(" + std::to_string(mark) +
                                     ",Start) -> 650004 injected"),
            std::string::npos)
      << nxk_call_log_text();
  // The count falls to 0 only through DeleteUndoMark, since undoing to a mark keeps it.
  EXPECT_NE(nxk_session_report().find("undo marks 0\n"), std::string::npos);
}

TEST_F(interactive, release_variables_come_from_the_environment) {
  ASSERT_EQ(nxk_start_interactive(file.c_str()), 0);
  // The machine running the test may define this variable, so it is removed before its absence is
  // checked.
  unsetenv("NX_COMPATIBLE_BASE_RELEASE_VERSION");
  setenv("UGII_VERSION", "v2506", 1);
  char* value = nullptr;
  // A variable that is not set is no error: the status is 0 and the value is null, so callers must
  // test the pointer.
  ASSERT_EQ(UF_translate_variable("NX_COMPATIBLE_BASE_RELEASE_VERSION", &value), 0);
  EXPECT_EQ(value, nullptr);
  ASSERT_EQ(UF_translate_variable("UGII_VERSION", &value), 0);
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "v2506");
  setenv("NX_COMPATIBLE_BASE_RELEASE_VERSION", "2412", 1);
  ASSERT_EQ(UF_translate_variable("NX_COMPATIBLE_BASE_RELEASE_VERSION", &value), 0);
  EXPECT_STREQ(value, "2412");
  // The environment belongs to the whole process, so both variables are removed again before later
  // tests run.
  unsetenv("NX_COMPATIBLE_BASE_RELEASE_VERSION");
  unsetenv("UGII_VERSION");
  // NX defines its version whatever the environment holds: "v" and the major release.
  ASSERT_EQ(UF_translate_variable("UGII_VERSION", &value), 0);
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "v2506");
  // With UGII_VERSION unset, the value follows the release: major 2412 gives "v2412".
  nxk_set_release("NX V2412", 2412, 1, 0);
  ASSERT_EQ(UF_translate_variable("UGII_VERSION", &value), 0);
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "v2412");
  // A status without a text of its own.
  char message[NXK_TEXT_BUFSIZE];
  EXPECT_EQ(UF_get_fail_message(123456, message), NXK_ERR_NO_TEXT);
  EXPECT_STREQ(message, "");
}

}  // namespace
