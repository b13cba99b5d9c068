#include "dbio/src/rezur/write/part_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/gcf_data.h"
#include "gco/entity_header.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

using namespace rezur_write;
using namespace testsupport;
namespace fs = std::filesystem;

using bytes = std::vector<unsigned char>;

bytes file_bytes(const std::string& path) {
  const std::string s = read_file(path);
  return bytes(s.begin(), s.end());
}

// Every entry below the folder (links not followed) with its content or link target.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string rel = fs::relative(e.path(), folder).string();
    if (e.is_symlink())
      m[rel] = "link:" + fs::read_symlink(e.path()).string();
    else if (e.is_directory())
      m[rel] = "dir";
    else
      m[rel] = read_file(e.path().string());
  }
  return m;
}

std::vector<std::string> list_files_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("_TMP4", 0) == 0) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

int mode_of(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// The writer state a run of the writer main starts from.
struct writer_run {
  explicit writer_run(int precision, int overwrite = 0) {
    c4x_part_counter = 0;
    c4x_delete_parts = overwrite;
    c4x_precision = precision;
    c4x_index_limit = 65530;
    wrc4x_sol = 0;
    wrc4x_dim = 0;
    c4x_current_part = nullptr;
    c4x_current_gcf_data = nullptr;
    csg_history_state = kCsgNoFile;
    progress_log.info = progress_log.errors = 1;
  }
  ~writer_run() {
    c4x_close_csg_history_file();
    if (part) {
      c4x_close_list_files(part);
      c4x_free_part(&part);
    }
    c4x_current_part = nullptr;
    c4x_delete_parts = 0;
  }
  // The close of a written part as the part-file assembly does it, less the assembly.
  void close_and_clean() {
    c4x_close_list_files(part);
    c4x_close_csg_history_file();
    c4x_remove_list_files(part);
    c4x_free_part(&part);
  }
  testsupport::run_log_capture log;
  c4x_part* part = nullptr;
};

// One entity of ten body words: a sub-record of nine data words behind its one-word frame.
int write_ten_word_entity() {
  c4x_record_buffer& sub = c4x_current_part->subrecord_buffer;
  c4x_buffer_clear(&sub);
  const int words[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  if (c4x_put_shorts(words, 9, &sub) != 0) return -1;
  dw_open_entity_4x();
  if (dw_add_srec(1056) != 0) return -1;
  entity_header h;
  h.type = 1;
  h.layer = 7;
  h.realm = 'm';
  return dw_close_entity_4x(2, &h, 1, nullptr);
}

struct precision_case {
  int precision;
  bytes first_record;
  int matrix_bytes;
};

class PartFolderOpen : public ::testing::TestWithParam<precision_case> {};

// A new folder gets its five list files (0600), the first records and the CSG history
// file in a "_bcd" made for it; the first entity lands behind the first record with index
// number 2 and its entry at byte 16 of the index. After the close nothing temporary is left.
TEST_P(PartFolderOpen, ListFilesFirstRecordsFirstEntityAndCleanup) {
  const precision_case& c = GetParam();
  scratch_dir dir;
  const std::string folder = dir.file("part");
  writer_run run(c.precision);
  ASSERT_EQ(c4x_open_part(folder, &run.part), 0) << run.log.str();
  ASSERT_NE(run.part, nullptr);
  EXPECT_EQ(c4x_current_part, run.part);
  EXPECT_EQ(run.part->list_number, 1);
  EXPECT_EQ(run.part->folder, folder);
  EXPECT_EQ(run.part->mode, 'W');
  EXPECT_EQ(run.part->index_count, 2);
  EXPECT_EQ(run.part->matrix_count, 7);
  EXPECT_EQ(run.part->record_words, c.precision == 2 ? 8 : 6);
  EXPECT_EQ(run.part->record_buffer.capacity, 8192);
  EXPECT_EQ(run.part->subrecord_buffer.capacity, 8192);
  EXPECT_EQ(list_files_in(folder), (std::vector<std::string>{"_TMP41_LF1", "_TMP41_LF2", "_TMP41_LF3",
                                                             "_TMP41_LF4", "_TMP41_LF5"}));
  for (int slot = 1; slot <= 5; ++slot) {
    const std::string p = c4x_part_path(folder, c4x_list_file_name(1, slot));
    EXPECT_EQ(mode_of(p), 0600) << p;
    EXPECT_GE(run.part->handles[slot], 0);
  }
  EXPECT_EQ(run.part->handles[0], -2);
  EXPECT_EQ(run.part->handles[6], -2);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(mode_of(folder + "/_bcd"), static_cast<int>(0777 & ~mask));
  EXPECT_EQ(csg_history_state, kCsgBcdCreated);
  ASSERT_NE(csg_history_file, nullptr);
  EXPECT_TRUE(file_exists(folder + "/_bcd/csghist"));

  EXPECT_EQ(file_bytes(folder + "/_TMP41_LF1"), bytes(16, 0));
  EXPECT_EQ(file_bytes(folder + "/_TMP41_LF2"), c.first_record);
  EXPECT_EQ(file_bytes(folder + "/_TMP41_LF3").size(), static_cast<size_t>(6 * c.matrix_bytes));
  EXPECT_TRUE(file_bytes(folder + "/_TMP41_LF4").empty());
  EXPECT_TRUE(file_bytes(folder + "/_TMP41_LF5").empty());

  ASSERT_EQ(write_ten_word_entity(), 2);
  const bytes lf2 = file_bytes(folder + "/_TMP41_LF2");
  const size_t first = c.first_record.size();
  ASSERT_EQ(lf2.size(), first + (c.precision == 2 ? 8 : 4) + 20);
  if (c.precision == 1) {
    // Word 6: the header words 12 and 2.
    EXPECT_EQ(bytes(lf2.begin() + 12, lf2.begin() + 16), (bytes{0x00, 0x0C, 0x00, 0x02}));
  } else {
    EXPECT_EQ(bytes(lf2.begin() + 16, lf2.begin() + 24), (bytes{0, 0, 0, 14, 0, 0, 0, 2}));
  }
  const bytes lf1 = file_bytes(folder + "/_TMP41_LF1");
  ASSERT_EQ(lf1.size(), 32u);
  // Entry 2: layer 7, kind 2, form 1, the record position, matrix record 1, no realm, no tag.
  const unsigned char position = c.precision == 2 ? 8 : 6;
  EXPECT_EQ(bytes(lf1.begin() + 16, lf1.end()),
            (bytes{7, 2, 0x00, 0x80, 0, 0, 0, position, 0, 1, 0, 0, 0, 0, 0, 0}));

  run.close_and_clean();
  EXPECT_TRUE(list_files_in(folder).empty());
  EXPECT_FALSE(file_exists(folder + "/_bcd"));
  EXPECT_EQ(c4x_current_part, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    BothPrecisions, PartFolderOpen,
    ::testing::Values(precision_case{1, {0x00, 0x06, 0x00, 0x00, 0x0F, 0xA3, 0x0C, 0x1C, 0x00, 0x00, 0x00, 0x01}, 56},
                      precision_case{2,
                                     {0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x0F, 0xA3, 0x0C, 0x1C,
                                      0x00, 0x00, 0x00, 0x01},
                                     112}),
    [](const ::testing::TestParamInfo<precision_case>& i) { return i.param.precision == 1 ? "single" : "double"; });

// A folder that holds a part and the files around it.
void lay_out_old_part(const std::string& folder) {
  fs::create_directories(folder + "/_bcd");
  for (const char* n : {"/_pd", "/_fd", "/_pd.attr", "/layexec", "/_TMP47_LF3", "/_TMP41_LF12", "/_bcd/csghist"})
    write_file(folder + n, std::string("old ") + n);
  write_file(folder + "/notes.txt", "keep me");
  write_file(folder + "/_TMP4x_LF1", "not a list file name");
}

TEST(PartFolder, ExistingPartWithoutOverwriteLeavesEverythingAsItWas) {
  scratch_dir dir;
  const std::string folder = dir.file("part");
  lay_out_old_part(folder);
  const auto before = snapshot(folder);
  writer_run run(1);
  EXPECT_EQ(c4x_open_part(folder, &run.part), -1);
  EXPECT_EQ(run.part, nullptr);
  EXPECT_EQ(c4x_current_part, nullptr);
  EXPECT_EQ(snapshot(folder), before);
  EXPECT_TRUE(run.log.has("  Specified part '" + folder + "' already exists\n"));
  EXPECT_TRUE(run.log.has("  rerun translation with overwrite flag to replace\n"));
}

// Overwriting removes only the part's own files: a stray file stays, and a link named as a
// part file goes while what it points at (a file, a "_bcd" folder elsewhere) is untouched.
TEST(PartFolder, OverwriteRemovesOnlyPartFilesAndFollowsNoLink) {
  scratch_dir dir;
  scratch_dir outside;
  const std::string folder = dir.file("part");
  lay_out_old_part(folder);
  // _fd and _pd.attr as links to files elsewhere.
  write_file(outside.file("fd_target"), "target of _fd");
  fs::remove(folder + "/_fd");
  fs::create_symlink(outside.file("fd_target"), folder + "/_fd");
  {
    writer_run run(1, 1);
    ASSERT_EQ(c4x_open_part(folder, &run.part), 0) << run.log.str();
    EXPECT_TRUE(run.log.has("  Specified part '" + folder + "'  already exists - Overwriting\n"));
    for (const char* gone : {"/_pd", "/_fd", "/_pd.attr", "/layexec", "/_TMP47_LF3", "/_TMP41_LF12"})
      EXPECT_FALSE(fs::exists(fs::symlink_status(folder + gone))) << gone;
    EXPECT_EQ(read_file(folder + "/notes.txt"), "keep me");
    EXPECT_EQ(read_file(folder + "/_TMP4x_LF1"), "not a list file name");
    EXPECT_EQ(read_file(outside.file("fd_target")), "target of _fd");
    // The old history went with the "_bcd" that held nothing else; the new part made it anew.
    EXPECT_EQ(csg_history_state, kCsgBcdCreated);
    EXPECT_EQ(read_file(folder + "/_bcd/csghist"), "");
    EXPECT_EQ(list_files_in(folder).size(), 5u + 1u);  // the new five and "_TMP4x_LF1"
  }

  // A "_bcd" that is a link to a folder elsewhere: the history there is not touched, and
  // the new history file goes into the part folder.
  scratch_dir other;
  const std::string folder2 = other.file("part");
  lay_out_old_part(folder2);
  fs::remove_all(folder2 + "/_bcd");
  fs::create_directories(outside.file("bcd"));
  write_file(outside.file("bcd/csghist"), "history elsewhere");
  fs::create_symlink(outside.file("bcd"), folder2 + "/_bcd");
  writer_run run(1, 1);
  ASSERT_EQ(c4x_open_part(folder2, &run.part), 0) << run.log.str();
  EXPECT_EQ(read_file(outside.file("bcd/csghist")), "history elsewhere");
  EXPECT_TRUE(fs::is_symlink(folder2 + "/_bcd"));
  EXPECT_EQ(csg_history_state, kCsgInPartFolder);
  EXPECT_TRUE(file_exists(folder2 + "/csghist"));
  run.close_and_clean();
  EXPECT_EQ(read_file(outside.file("bcd/csghist")), "history elsewhere");
  EXPECT_FALSE(file_exists(folder2 + "/csghist"));
}

// A "_bcd" that keeps other files stays after the overwrite, with only its csghist gone.
TEST(PartFolder, OverwriteKeepsABcdFolderThatHoldsMore) {
  scratch_dir dir;
  const std::string folder = dir.file("part");
  lay_out_old_part(folder);
  write_file(folder + "/_bcd/other", "other history data");
  writer_run run(2, 1);
  ASSERT_EQ(c4x_open_part(folder, &run.part), 0) << run.log.str();
  EXPECT_EQ(read_file(folder + "/_bcd/other"), "other history data");
  EXPECT_EQ(csg_history_state, kCsgBcdExisted);
  run.close_and_clean();
  EXPECT_EQ(read_file(folder + "/_bcd/other"), "other history data");
  EXPECT_FALSE(file_exists(folder + "/_bcd/csghist"));
}

TEST(PartFolder, OverwriteThatCannotRemoveAPartFileAborts) {
  scratch_dir dir;
  const std::string folder = dir.file("part");
  lay_out_old_part(folder);
  fs::remove(folder + "/layexec");
  fs::create_directories(folder + "/layexec/inside");  // a folder where a part file is expected
  writer_run run(1, 1);
  EXPECT_EQ(c4x_open_part(folder, &run.part), -1);
  EXPECT_TRUE(run.log.has("  Unable to overwrite part - aborting REZUR Write\n"));
  EXPECT_TRUE(fs::is_directory(folder + "/layexec/inside"));
  EXPECT_TRUE(list_files_in(folder) == (std::vector<std::string>{"_TMP4x_LF1"}));
}

// "_bcd" as a plain file: two errors, the history file lies in the part folder, the part
// is still written, and the clean-up removes that history file but keeps "_bcd".
TEST(PartFolder, BcdPlainFilePutsHistoryInPartFolder) {
  scratch_dir dir;
  write_file(dir.file("_bcd"), "a plain file");
  writer_run run(1);
  ASSERT_EQ(c4x_open_part(dir.path, &run.part), 0);
  EXPECT_TRUE(run.log.has("Error - _bcd file exists and is not directory\n"));
  EXPECT_TRUE(run.log.has("        no _bcd directory level for csghist\n"));
  EXPECT_EQ(csg_history_state, kCsgInPartFolder);
  ASSERT_NE(csg_history_file, nullptr);
  EXPECT_TRUE(file_exists(dir.file("csghist")));
  EXPECT_EQ(list_files_in(dir.path).size(), 5u);
  run.close_and_clean();
  EXPECT_FALSE(file_exists(dir.file("csghist")));
  EXPECT_EQ(read_file(dir.file("_bcd")), "a plain file");
  EXPECT_TRUE(list_files_in(dir.path).empty());
}

// An older "_bcd" stays after the clean-up, without the unused history file; a history
// file that received a history stays, in a "_bcd" made for it too.
TEST(PartFolder, HistoryCleanupByHowTheFileWasMade) {
  {
    scratch_dir dir;
    fs::create_directories(dir.file("_bcd"));
    writer_run run(1);
    ASSERT_EQ(c4x_open_part(dir.path, &run.part), 0);
    EXPECT_EQ(csg_history_state, kCsgBcdExisted);
    run.close_and_clean();
    EXPECT_TRUE(fs::is_directory(dir.file("_bcd")));
    EXPECT_FALSE(file_exists(dir.file("_bcd/csghist")));
  }
  {
    scratch_dir dir;
    writer_run run(1);
    ASSERT_EQ(c4x_open_part(dir.path, &run.part), 0);
    std::fputs("SOLID 1\n", csg_history_file);
    csg_history_state = kCsgWritten;
    run.close_and_clean();
    EXPECT_EQ(read_file(dir.file("_bcd/csghist")), "SOLID 1\n");
  }
}

// A folder without a part is used as it is: other files stay; a link under a list file's
// name is not followed, so its target is not truncated.
TEST(PartFolder, FolderWithoutPartKeepsItsFilesAndLinkTargets) {
  scratch_dir dir;
  scratch_dir outside;
  write_file(dir.file("readme"), "hello");
  write_file(dir.file("_TMP41_LF3"), "stale list file");
  write_file(outside.file("precious"), "precious data");
  fs::create_symlink(outside.file("precious"), dir.file("_TMP41_LF2"));
  writer_run run(1);
  ASSERT_EQ(c4x_open_part(dir.path, &run.part), 0);
  EXPECT_EQ(read_file(dir.file("readme")), "hello");
  EXPECT_EQ(read_file(outside.file("precious")), "precious data");
  EXPECT_EQ(run.part->handles[2], -1);
  EXPECT_EQ(file_bytes(dir.file("_TMP41_LF3")).size(), 6u * 56u);  // truncated and rewritten
}

TEST(PartFolder, FolderNamesTooLongOrNotFoldersAreRefused) {
  scratch_dir dir;
  // Exactly 242 characters is accepted, 243 refused before anything is made.
  std::string ok = dir.path + "/";
  ok += std::string(kMaxPartFolderLength - ok.size(), 'a');
  ASSERT_EQ(ok.size(), 242u);
  {
    writer_run run(1);
    EXPECT_EQ(c4x_open_part(ok, &run.part), 0) << run.log.str();
  }
  const std::string too_long = ok + "b";
  {
    writer_run run(1);
    EXPECT_EQ(c4x_open_part(too_long, &run.part), -1);
    EXPECT_TRUE(run.log.has("  Part folder name longer than 242 characters: " + too_long + "\n"));
    EXPECT_FALSE(fs::exists(too_long));
  }
  write_file(dir.file("plain"), "x");
  writer_run run(1);
  EXPECT_EQ(c4x_open_part(dir.file("plain"), &run.part), -1);
  EXPECT_TRUE(run.log.has("  User does not have access to the specified directory\n"));
  EXPECT_TRUE(run.log.has("  Check directory permissions\n"));
  EXPECT_EQ(read_file(dir.file("plain")), "x");
}

// Switching the current part closes the list files of the one before and reopens those of
// the new one; a second part of one run takes list number 2.
TEST(PartFolder, CurrentPartSwitchClosesAndReopens) {
  scratch_dir a_dir;
  scratch_dir b_dir;
  writer_run run(1);
  c4x_part* a = nullptr;
  c4x_part* b = nullptr;
  ASSERT_EQ(c4x_open_part(a_dir.path, &a), 0);
  c4x_close_csg_history_file();
  ASSERT_EQ(c4x_open_part(b_dir.path, &b), 0);
  EXPECT_EQ(b->list_number, 2);
  EXPECT_TRUE(file_exists(b_dir.file("_TMP42_LF1")));
  EXPECT_EQ(c4x_current_part, b);
  for (int slot = 1; slot <= 5; ++slot) EXPECT_EQ(a->handles[slot], -1);
  EXPECT_EQ(c4x_set_current_part(a), 0);
  for (int slot = 1; slot <= 5; ++slot) {
    EXPECT_GE(a->handles[slot], 0);
    EXPECT_EQ(b->handles[slot], -1);
  }
  // The reopened files keep what they held.
  ASSERT_EQ(write_ten_word_entity(), 2);
  EXPECT_EQ(file_bytes(a_dir.file("_TMP41_LF2")).size(), 12u + 24u);
  c4x_close_list_files(a);
  c4x_free_part(&a);
  c4x_close_list_files(b);
  c4x_free_part(&b);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(c4x_current_part, nullptr);
}

}  // namespace
