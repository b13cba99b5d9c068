// Solids through kestrow.
#include "dbio/src/UG/solids/wr_solid_ug.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "dbio/src/UG/solids/ug_body_topology.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/solids/ug_mass_props.h"
#include "dbio/src/UG/solids/ug_open_solid.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/child_process.h"
#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/output_temporaries.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/brep_ops.h"
#include "gco/entity_header.h"
#include "gco/file_writer.h"
#include "gco/solid_summary.h"
#include "gco/typed_attributes.h"
#include "parasolid/bridge/signal_ps.h"
#include "platform/nxopen/uf.h"

// Base path, without an ending, of the GCO file that holds the whole block for the solids that are
// not B-reps. Empty means that there is none: the first such solid writes it and later ones reuse
// it, until clear_shared_solid_file deletes the files and empties the name.
std::string shared_solid_file_name;
// Path of the GCO file written last. Each B-rep solid moves it to its own file, so it need not
// belong to the shared base.
std::string solid_gco_path;
// Path of the Parasolid file chosen last for the user's processor or for the import; it moves with
// each solid.
std::string solid_ps_path;

namespace {

// Used for both the program's name (kestrow371) and its psver argument, so the two stay in step.
constexpr int kParasolidVersion = 371;
constexpr int kSolidBody = 5601;
// UF_OBJ_ask_status of a living object. Bodies deleted as superfluous are not taken out of the
// import list, so later passes over the list need this test.
constexpr int kAlive = 3;
constexpr int kDensityCode = 80002;
// Compared exactly, so an attribute that holds -1 is treated like a missing one.
constexpr double kMissingDensity = -1.0;

// A factor of 0 or less counts as 1, which keeps the division of the healing tolerance from
// dividing by 0.
double unit_factor() {
  const double f = run_options.units_factor;
  return f > 0.0 ? f : 1.0;
}

// The first value of the solid's DENSITY attribute, kMissingDensity when it has none.
double solid_density(gco_block* block, int gco_id) {
  int index = -1;
  if (find_attr_by_code(block, gco_id, kDensityCode, &index) != 0 || index < 0)
    return kMissingDensity;
  double values[8];
  // Goes in as the room in values and is read afterwards as the number of values delivered; an
  // empty attribute counts as no density.
  int n = 8;
  get_attr_doubles(block, gco_id, index, &n, values);
  return n >= 1 ? values[0] : kMissingDensity;
}

// The imported bodies of one solid: judged, tied back, healed, coloured, given density,
// named and listed. [out] out_tag: the first live body. 0 or the failing NX status.
int take_imported_bodies(nx_list_p list, int count, gco_block* block, int gco_id, bool brep,
                         const char* kind, int colour, double density,
                         const std::string& name, int low, int high, int* out_tag) {
  int status = 0;
  // Judging needs all the bodies at once, because the limit for a small area comes from the
  // largest one. A single body is not judged, nor are the bodies of other solid types.
  if (count > 1 && brep && !write_options.keep_all_bodies) {
    std::vector<body_keep_record> judged;
    if (flag_superfluous_bodies_ug(count, list, &judged) == 0) {
      for (const body_keep_record& r : judged) {
        if (r.keep != 0) continue;
        if (report_uf_error("UF_OBJ_delete_object", UF_OBJ_delete_object(r.tag)) == 0)
          progress_info("INFO : Deleted (tiny + superfluous) sheet body (tag %d)\n", r.tag);
      }
    }
  }
  // Only a B-rep's faces and edges carry their GCO ids back from kestrow.
  const bool tie_back = brep && (brep_options.surf_check || write_options.assoc_code == 0 ||
                                 write_options.write_names);
  int attdef = 0;
  if (tie_back && find_ps_attribute_def("QVL/HE_ID", &attdef) == 0) {
    for (int i = 0; i < count; ++i) {
      tag_t body = 0;
      if (UF_MODL_ask_list_item(list, i, &body) != 0) continue;
      // With keep_all_bodies nothing was deleted above, so the status need not be asked.
      if (!write_options.keep_all_bodies && UF_OBJ_ask_status(body) != kAlive) continue;
      track_body_topology_ug(body, attdef, gco_id, block, low, high);
      if (brep_options.surf_check) check_body_surfaces_ug(body, block, gco_id, block->count);
      copy_topology_attrs_ug(body, gco_id, block, low, high);
    }
  }
  // The same test adds "mprops" to kestrow's arguments, so the child and this side measure in the
  // same runs.
  const bool mprops = ps_bridge_options.mprops_code == 11295;
  std::vector<tag_t> solids;
  if (mprops) solids.reserve(static_cast<size_t>(count));
  const double uf = unit_factor();
  int uncoloured = 0;
  progress_info("INFO : The following bodies have been imported to NX:-\n");
  // The index runs over the whole list, deleted bodies included, and goes into both the printed
  // number and the name. If body 0 of three was deleted, the others are listed as 2 and 3 and
  // named with #1 and #2.
  for (int i = 0; i < count; ++i) {
    tag_t body = 0;
    status = UF_MODL_ask_list_item(list, i, &body);
    // A failed question ends the pass: the bodies after this one are not healed, coloured, named
    // or listed.
    if (status != 0) {
      progress_error("ERROR : in Printing bodies in %s solid for NX\n", kind);
      return status;
    }
    if (UF_OBJ_ask_status(body) != kAlive) continue;
    // Set before the steps that can return early, so the caller learns of a body that is already
    // in the part even when the status is a failure.
    if (*out_tag == 0) *out_tag = body;
    if (ps_bridge_options.nocheck && write_options.heal_ug)
      check_and_heal_body_ug(body, write_options.heal_ug_tol / uf);
    // Faces that do not share one colour keep their own, which kestrow put on them.
    if (colour >= 0)
      UF_OBJ_set_color(body, colour);
    else if (brep)
      colour_faces_from_attrs_ug(body, &uncoloured);
    if (brep && density != kMissingDensity) {
      // An inch part takes the density as it is with units code 1; any other part takes it times
      // 1000 with code 3, so 0.00785 becomes 7.85. A failure is reported and the body is kept.
      const bool inch = std::fabs(uf - 25.4) < 0.001;
      const double value = inch ? density : density * 1000.0;
      const int units = inch ? 1 : 3;
      int ds = 0;
      uf6548(&body, &value, &units, &ds);
      if (ds != 0) report_uf_error("uf6548", ds);
    }
    name_body_ug(body, name, i);
    int type = 0;
    status = UF_MODL_ask_body_type(body, &type);
    if (status != 0) {
      progress_error("ERROR : in getting body type in %s solid for NX\n", kind);
      return status;
    }
    char ident[NXK_TEXT_BUFSIZE];
    int length = 0;
    get_ug_object_name(body, ident, &length);
    nx_obj_disp_props props;
    UF_OBJ_ask_display_properties(body, &props);
    if (type == kSolidBody) {
      progress_write("INFO : Body %d : Tag %d : Type SOLID BODY : Ident %s : Colour %d\n", i + 1,
                     body, ident, props.color);
      // Sheets are not measured. A solid that gave nothing but sheets skips the mass properties
      // altogether.
      if (mprops) solids.push_back(body);
    } else {
      progress_write("INFO : Body %d : Tag %d : Type SHEET BODY : Ident %s : Colour %d\n", i + 1,
                     body, ident, props.color);
    }
  }
  if (mprops && !solids.empty()) {
    double deviations[5] = {0, 0, 0, 0, 0};
    double centroid = 0.0;
    // Mass properties that could not be computed are a failure of the solid step.
    if (write_mass_props_ug(block, gco_id, static_cast<int>(solids.size()), solids.data(), deviations,
                            &centroid) != 0)
      run_status.write_status = 1;
  }
  if (ug_diagnostics_on() && uncoloured > 0)
    progress_debug("INFO : no colour attributes found on %d faces\n", uncoloured);
  return 0;
}

// A folder does not count, so one that happens to have the right name is not taken for kestrow or
// for a file to import.
bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool dir_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A variable that is set but empty counts as unset, so callers go on to their next choice. The
// pointer leads into the environment, so a caller that keeps the text copies it.
const char* env_set(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? v : nullptr;
}

// /opt/q gives /opt/q/, and a folder that already ends in a slash or a backslash is left alone.
std::string with_slash(std::string folder) {
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
  return folder;
}

// The folder of the running program (kestrow is installed beside it).
std::string program_folder() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Six decimals, so 0.000001 is the smallest step of a tolerance that kestrow gets to see.
std::string fmt_real(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", x);
  return buf;
}

// At least two digits: base b, piece 1 and tail ".xmt_txt" give b-01.xmt_txt. These are the names
// under which the split files are looked for and deleted.
std::string piece_name(const std::string& base, int piece, const char* tail) {
  char num[16];
  std::snprintf(num, sizeof num, "-%2.2d", piece);
  return base + num + tail;
}

// A new base name whose .gco file this call created (exclusively, so no other process can
// take the name between naming and creating). Only the name part is in lower case: the
// folder is the user's and keeps its spelling. 0, or -1 (errno kept).
int make_base_name(std::string* base) {
  std::string dir = env_set("QVC_TEMP_DIR") ? env_set("QVC_TEMP_DIR") : "/tmp";
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  // What a run killed outright left under its base names goes first, unless this run keeps
  // its solid files for a look (then it removes no other run's either).
  if (!std::getenv("QVC_NO_DEL_PS_FILES") && !std::getenv("QVC_RETAIN_GCO") && !std::getenv("DEBUG_FIX_SOLID"))
    remove_stale_prefixed_outputs(dir, "qvcug");
  // Seeded once per process; later calls go on in the same sequence.
  static std::mt19937 gen(std::random_device{}());
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Must begin with the prefix given to remove_stale_prefixed_outputs, or a later run would not
    // find what this one left. A full name looks like qvcugk3x9ab_4711, with the process number at
    // the end.
    std::string name = "qvcug";
    // sizeof counts the terminator of the string as well, hence the -1: the index runs over the 36
    // characters.
    for (int k = 0; k < 6; ++k) name += kChars[gen() % (sizeof kChars - 1)];
    name += "_" + std::to_string(getpid());
    std::string path = dir + "/" + name;
    int fd = open((path + ".gco").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      // The file stays behind empty and holds the name; write_gco_file fills it later by its path.
      close(fd);
      *base = path;
      // Everything named for it (kestrow's half-written files and split pieces too) is
      // removed at an interrupt or a termination, once kestrow is killed.
      hold_output_prefix(dir, name);
      return 0;
    }
    // A name already taken is answered with a new one, up to 100 times. Other errors, such as a
    // missing folder, would meet the next name too, so they end the search at once.
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// The files of a base name are gone or kept on purpose: no longer the run's to remove.
void release_base(const std::string& base) {
  // Splits the path into the folder and the name that hold_output_prefix was given: /tmp/qvcugx
  // gives /tmp and qvcugx. For a cut at 0 the folder is "/" and not an empty string.
  const size_t cut = base.rfind('/');
  if (base.empty() || cut == std::string::npos) return;
  release_output_prefix(base.substr(0, cut == 0 ? 1 : cut), base.substr(cut + 1));
}

// The label goes into messages with %s, so the default also covers types that wr_solid_ug reports
// as invalid, and null is never returned.
const char* kind_label(int type) {
  switch (type) {
    case GCO_BSOLID: return "B-Rep";
    case GCO_FSOL: return "Facetted";
    case GCO_CSOL: return "CSG";
    default: return "Primitive";
  }
}

// The run's extra save (nx_extra_save): the work part saved at a step of the solid.
void extra_save(const char* note) {
  if (!write_options.nx_extra_save) return;
  progress_debug("%s", note);
  const int s = UF_PART_save();
  if (s != 0) progress_error("Error in UF_PART_save - %d\n", s);
}

void trace(const char* text) {
  if (run_options.dev_debug) progress_debug("%s", text);
}

// One line of kestrow's log through the copy rules. Returns the line as it is.
struct log_copier {
  // May be null: the lines are then counted but not written.
  FILE* out = nullptr;
  bool xml = false;
  int run_state = 0;  // 0 before the "gco id " run, 1 inside it, 2 after it
  // Not owned, and used without a test, so it must be set before the first take.
  kestrow_log_summary* result = nullptr;

  void take(const std::string& line) {
    // Only the first run of such lines is held back. Once another line has ended it, later "gco id
    // " lines are copied like the rest.
    if (line.find("gco id ") != std::string::npos && run_state < 2) {
      run_state = 1;
      ++result->suppressed;
      return;
    }
    if (run_state == 1) {
      run_state = 2;
      // What was copied so far is pushed out before the count goes through progress_info, so the
      // two keep their order in the log.
      if (out) std::fflush(out);
      if (xml)
        progress_info("INFO : %d GCO Read messages have been suppressed \n", result->suppressed);
      else
        progress_info("INFO : ........... %d GCO Read messages have been suppressed \n",
                      result->suppressed);
    }
    if (!out) return;
    // The child's log goes into the middle of an XML log, where a second declaration is not
    // allowed.
    if (xml && line.find("xml version") != std::string::npos) return;
    // The child's outer tags get a name of their own: <qv_progress> becomes <qv_progress_sub> and
    // </qv_progress> becomes </qv_progress_sub>. Under the old name the child's end tag could
    // close an element of the log around it.
    if (xml && line.find("qv_progress") != std::string::npos) {
      size_t gt = line.rfind('>');
      if (gt != std::string::npos) {
        std::string renamed = line.substr(0, gt) + "_sub>\n";
        std::fputs(renamed.c_str(), out);
        return;
      }
    }
    std::fputs(line.c_str(), out);
  }
};

// An integer at column c (leading blanks skipped). False when the line is too short or
// holds no number there.
bool int_at(const std::string& line, size_t c, int* value) {
  if (line.size() <= c) return false;
  const char* p = line.c_str() + c;
  char* end = nullptr;
  // strtol sets errno on overflow and does not clear it, so an old value would look like an error
  // of this call.
  errno = 0;
  long v = std::strtol(p, &end, 10);
  // An end still at the start means no digits. A number too large for an int is refused rather
  // than cut down.
  if (end == p || errno == ERANGE || v > 0x7fffffffL || v < -0x7fffffffL) return false;
  *value = static_cast<int>(v);
  return true;
}

// Three numbers at their columns, all or none.
void three_at(const std::string& line, size_t c1, size_t c2, size_t c3, int* a, int* b, int* c) {
  int x = 0, y = 0, z = 0;
  if (int_at(line, c1, &x) && int_at(line, c2, &y) && int_at(line, c3, &z)) {
    *a = x;
    *b = y;
    *c = z;
  }
}

}  // namespace

// Copies the child's log and reads its summary in one pass. All lines come through `next`, which
// hands each one to the copier before it is looked at, so lines read inside a summary are copied
// too. The result is reset first: what is not found keeps its default, and a null `in` leaves only
// defaults.
void copy_kestrow_log(FILE* in, FILE* out, bool xml, bool summary, bool brep,
                      kestrow_log_summary* result) {
  kestrow_log_summary local;
  if (!result) result = &local;
  *result = kestrow_log_summary{};
  if (!in) return;
  log_copier copier;
  copier.out = out;
  copier.xml = xml;
  copier.result = result;
  char buf[256];
  auto next = [&](std::string* line) {
    if (!std::fgets(buf, sizeof buf, in)) return false;
    *line = buf;
    copier.take(*line);
    // Every line counts here, the summary's own lines too.
    if (summary && !xml && line->find("ParaSolids file created") != std::string::npos)
      result->file_created = true;
    return true;
  };
  std::string line;
  while (next(&line)) {
    if (!summary) continue;
    if (!xml && brep && line.find("Solid Processing Summary") != std::string::npos) {
      // The figures stand on the fourth line after the heading, at columns 1, 16 and 35 counted
      // from 0. If the log ends earlier, the result keeps what it has so far.
      std::string l;
      int n = 0;
      while (n < 4 && next(&l)) ++n;
      if (n < 4) break;
      three_at(l, 1, 16, 35, &result->bsolids, &result->successes, &result->failures);
      // Only with failures are there face counts, on the fourth line after the figures and in two
      // of the same columns.
      if (result->failures > 0) {
        n = 0;
        while (n < 4 && next(&l)) ++n;
        if (n < 4) break;
        int good = 0, bad = 0;
        // Both counts or neither, so a line that does not fit leaves the defaults.
        if (int_at(l, 16, &good) && int_at(l, 35, &bad)) {
          result->good_faces = good;
          result->failed_faces = bad;
        }
      }
    } else if (xml && brep && line.find("Solid_Processing_Summary") != std::string::npos) {
      std::string l1, l2, l3;
      if (!next(&l1) || !next(&l2) || !next(&l3)) break;
      // In XML each figure has its own line behind a tag, and the columns skip the tag's text. The
      // -1 values are never copied out, because the three are taken only when all were read.
      int a = -1, b = -1, c = -1;
      if (int_at(l1, 53, &a) && int_at(l2, 54, &b) && int_at(l3, 50, &c)) {
        result->bsolids = a;
        result->successes = b;
        result->failures = c;
      }
      // The block with the face counts follows only when the third line also closes the summary,
      // so the next line is read only then.
      if (result->failures > 0 && l3.find("/Solid_Processing_Summary") != std::string::npos) {
        std::string f, g1, g2;
        if (!next(&f)) break;
        // The line is not lost: `next` has already copied it, and the outer loop goes on after it.
        if (f.find("Solid_Processing_Failure") == std::string::npos) continue;
        if (!next(&g1) || !next(&g2)) break;
        int good = 0, bad = 0;
        if (int_at(g1, 51, &good) && int_at(g2, 53, &bad)) {
          result->good_faces = good;
          result->failed_faces = bad;
        }
      }
    }
  }
  if (out) std::fflush(out);
}

// Called for exit codes above 0. Several texts stand for two codes, such as 17 and 529. A code
// without a text of its own is still printed with its number. Returns 0 whatever the code.
int report_kestrow_status(int code) {
  const char* text;
  switch (code) {
    case 1: text = "Write errors"; break;
    case 3: text = "Number of Arguments is not 3"; break;
    case 4: text = "No applicable entities found"; break;
    case 17: case 529: text = "SAVMOD - already_saved error"; break;
    case 18: case 530: text = "SAVMOD - key_in_use error"; break;
    case 28: case 1052: text = "SAVMOD - disc_full error"; break;
    case 136: case 904: text = "SAVMOD - modified_sub_part error"; break;
    case 137: case 905: text = "SAVMOD - part_not_isolated error"; break;
    case 160: case 928: text = "SAVMOD - cant_open_file error"; break;
    case 163: case 931: text = "STOMOD - modeller_not_started error"; break;
    case 202: case 970: text = "SAVMOD - schema_access_error"; break;
    case 205: case 973: text = "SAVMOD - file_access_error"; break;
    case 255: text = "Corvane Processing failure"; break;
    default: text = "Unidentified error"; break;
  }
  progress_error("%s number %d in KESTROW for solid conversion\n", text, code);
  return 0;
}

// Only marks; take_imported_bodies does the deleting. The first pass measures the bodies and finds
// the largest area, the second marks those that are tiny or below a thousandth of that area. With
// one body or none there is nothing to compare, so the result is -1 with an empty list.
int flag_superfluous_bodies_ug(int count, nx_list_p bodies, std::vector<body_keep_record>* out) {
  out->clear();
  if (count <= 1) return -1;
  out->assign(static_cast<size_t>(count), body_keep_record{});
  // The choice of unit does not affect the judgement, because areas are only compared with each
  // other; it does affect the areas printed.
  const int units = std::fabs(unit_factor() - 25.4) < 0.1 ? 1 : 4;
  const double accuracy = 0.9;
  int solids = 0, sheets = 0;
  double min_area = 0.0, max_area = 0.0;
  bool measured_any = false;
  // A body whose area could not be had is not judged by area: it is kept unless tiny.
  std::vector<char> measured(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    body_keep_record& r = (*out)[static_cast<size_t>(i)];
    if (report_uf_error("UF_MODL_ask_list_item", UF_MODL_ask_list_item(bodies, i, &r.tag)) != 0)
      continue;
    report_uf_error("UF_MODL_ask_body_type", UF_MODL_ask_body_type(r.tag, &r.type));
    nx_list_p faces = nullptr;
    if (report_uf_error("UF_MODL_ask_body_faces", UF_MODL_ask_body_faces(r.tag, &faces)) == 0) {
      UF_MODL_ask_list_count(faces, &r.faces);
      UF_MODL_delete_list(&faces);
    }
    progress_debug("INFO : body tag %d (type %d) has %d faces\n", r.tag, r.type, r.faces);
    int n_tiny = 0;
    tag_t* tiny = nullptr;
    if (report_uf_error("UF_MODL_ask_tiny_geometry",
                        UF_MODL_ask_tiny_geometry(r.tag, 0.0, &n_tiny, &tiny)) == 0 &&
        n_tiny > 0) {
      r.tiny = 1;
      progress_debug("INFO : body tag %d is TINY\n", r.tag);
    }
    UF_free(tiny);
    if (r.type == kSolidBody)
      ++solids;
    else
      ++sheets;
    double props[47] = {};
    double stats[13] = {};
    const tag_t one[1] = {r.tag};
    // Solid and sheet bodies are measured in different modes, and the area is taken from the first
    // result in both.
    if (report_uf_error("UF_MODL_ask_mass_props_3d",
                        UF_MODL_ask_mass_props_3d(one, 1, r.type == kSolidBody ? 1 : 2, units,
                                                  1.0, 1, &accuracy, props, stats)) == 0) {
      r.area = props[0];
      measured[static_cast<size_t>(i)] = 1;
    }
    progress_debug("INFO : Surface area = %10.10f\n", r.area);
    if (!measured[static_cast<size_t>(i)]) continue;
    // The first measured body sets both limits; the 0 they start with would otherwise stand as the
    // smallest area.
    if (!measured_any || r.area < min_area) min_area = r.area;
    if (!measured_any || r.area > max_area) max_area = r.area;
    measured_any = true;
  }
  progress_debug("INFO : No. of solid bodies created = %d\n", solids);
  progress_debug("INFO : No. of sheet bodies created = %d\n", sheets);
  progress_debug("INFO : Min - Max surface area of bodies = %f - %f\n", min_area, max_area);
  int deleted = 0;
  for (size_t i = 0; i < out->size(); ++i) {
    body_keep_record& r = (*out)[i];
    // With a largest area of 5000, a body below 5 goes and one of exactly 5 stays. The largest
    // body itself can go only by being tiny.
    r.keep = (r.tiny || (measured[i] && r.area < max_area / 1000.0)) ? 0 : 1;
    if (r.keep) continue;
    ++deleted;
    // A deleted body leaves the count of its sort, so that the two sorts and the deleted ones
    // still add up to the total tested below.
    if (r.type == kSolidBody)
      --solids;
    else
      --sheets;
  }
  progress_debug("INFO : No. of solid bodies flagged for keeping = %d\n", solids);
  progress_debug("INFO : No. of sheet bodies flagged for keeping = %d\n", sheets);
  if (solids != 1) progress_info("INFO : A single solid has NOT been created??\n");
  // The sum falls short when a body could not be taken from the list, as it was never counted as a
  // solid or a sheet.
  if (solids + sheets + deleted != count) {
    progress_info("INFO : Mis-match in processed bodies\n");
    progress_info("INFO : No. of solid bodies flagged for keeping = %d\n", solids);
    progress_info("INFO : No. of sheet bodies flagged for keeping = %d\n", sheets);
    progress_info("INFO : No. of bodies flagged for deleting = %d\n", deleted);
    progress_info("INFO : Total No. of bodies = %d\n", count);
  }
  return 0;
}

// QVC_LOAD_LIB comes first and names the folder itself; QV_INST names the installation, so /opt/q
// gives /opt/q/bin/kestrow371. The last choice is the running program's own folder, with warnings.
// Whether the program exists is for the caller to test.
std::string kestrow_program_path() {
  std::string folder;
  if (const char* lib = env_set("QVC_LOAD_LIB")) {
    folder = lib;
    progress_info("INFO : Setting KESTROW executable location to : %s (from QVC_LOAD_LIB) \n",
                  folder.c_str());
  } else if (const char* inst = env_set("QV_INST")) {
    folder = with_slash(inst) + "bin";
    progress_info("INFO : Setting KESTROW executable location to : %s (from QV_INST) \n",
                  folder.c_str());
  } else {
    folder = program_folder();
    progress_warn("WARNING : Neither QVC_LOAD_LIB nor QV_INST is set \n");
    progress_warn("WARNING : Setting KESTROW executable location to : %s \n", folder.c_str());
  }
  char name[32];
  std::snprintf(name, sizeof name, "kestrow%2d", kParasolidVersion);
  return with_slash(folder) + name;
}

// With QVC_PROG_FILE set to "/tmp/run." the path is /tmp/run.a6; without it the log's name changes
// its last two characters, job.a5 to job.a6. /dev/null gets no ending and is reported as not from
// the environment, which only changes the message. from_env may be null.
std::string kestrow_progress_path(bool* from_env) {
  if (from_env) *from_env = false;
  if (const char* p = std::getenv("QVC_PROG_FILE")) {
    if (from_env) *from_env = std::strcmp(p, "/dev/null") != 0;
    if (std::strcmp(p, "/dev/null") == 0) return p;
    return std::string(p) + "a6";
  }
  std::string own = progress_log.name;
  if (own.size() >= 2) own.resize(own.size() - 2);
  return own + "a6";
}

// The program, the GCO file, the base name for the results and the progress file come first, then
// the switches. Some switches are sent in either state, such as check or nocheck, so the child's
// own default does not decide them; others are sent in one state only.
std::vector<std::string> kestrow_arguments(const std::string& program, const std::string& gco_file,
                                           const std::string& base_name,
                                           const std::string& progress_file, int from_to_id) {
  const ps_bridge_options_rec& ps = ps_bridge_options;
  std::vector<std::string> a = {program, gco_file, base_name, "progress_file", progress_file};
  a.push_back(ps.nocheck ? "nocheck" : "check");
  if (ps.filefail) a.push_back("filefail");
  if (ps.csg_prep) {
    a.push_back("csg_prep");
    a.push_back(fmt_real(ps.csg_prep_tol));
  }
  // -1.0 means that no shift was given; 0 is a value and is passed on.
  if (ps.csg_shift != -1.0) {
    a.push_back("csg_shift");
    a.push_back(fmt_real(ps.csg_shift));
  }
  if (ps.heal) {
    a.push_back("heal");
    // With a negative tolerance the word goes alone, without a number after it.
    if (ps.heal_tol >= 0) a.push_back(fmt_real(ps.heal_tol));
  }
  if (ps.pstolmodel != 0) {
    a.push_back("pstolmodel");
    a.push_back(std::to_string(ps.pstolmodel));
  } else {
    a.push_back("nopstolmodel");
  }
  if (ps.split_brep) a.push_back("split_brep");
  a.push_back(ps.brep_prep_code != 0 ? "no_brep_prep" : "brep_prep");
  if (ps.create_osol_topol) a.push_back("create_osol_topol");
  // 0 sends no_sew_increm, 1 sends nothing, and 2 or more sends sew_increm with the number.
  if (ps.sew_increm == 0) {
    a.push_back("no_sew_increm");
  } else if (ps.sew_increm > 1) {
    a.push_back("sew_increm");
    a.push_back(std::to_string(ps.sew_increm));
  }
  if (ps.csgfix_code != 0) a.push_back("csgfix");
  // The same id at both ends limits kestrow to one solid of the shared file. A B-rep comes with
  // -1, because its file was written for it alone.
  if (from_to_id >= 0) {
    a.push_back("from");
    a.push_back(std::to_string(from_to_id));
    a.push_back("to");
    a.push_back(std::to_string(from_to_id));
  }
  a.push_back("psver");
  a.push_back(std::to_string(kParasolidVersion));
  if (ps.pssew_code == 0) {
    a.push_back("nosew");
  } else {
    a.push_back("pssew");
    if (ps.pssew_tol >= 0) a.push_back(fmt_real(ps.pssew_tol));
  }
  if (ps.pssimp_code != 0) a.push_back("pssimp");
  if (ps.pstrim) a.push_back("pstrim");
  if (!ps.mergen) a.push_back("nomergen");
  // 0 is the state that asks for association, as in the tie-back tests, so the child puts ids on
  // the faces when this side wants to read them.
  if (write_options.assoc_code == 0) a.push_back("assoc");
  if (ps.mprops_code == 11295) a.push_back("mprops");
  if (ps.create_wire_code == 1505) a.push_back("create_wire");
  if (!ps.fsol_fix) a.push_back("no_fsol_fix");
  if (ps.ps_fix_small) a.push_back("ps_fix_small");
  if (ps.ps_fix_osol) a.push_back("ps_fix_osol");
  a.push_back(ps.fix_degen ? "fix_degen" : "no_fix_degen");
  if (ps.face_edge_tol > 0) {
    a.push_back("face_edge_tol");
    a.push_back(fmt_real(ps.face_edge_tol));
  } else {
    a.push_back("no_face_edge_tol");
  }
  // The child has to write the kind of log that copy_kestrow_log will be told to expect, and both
  // follow the same setting.
  if (progress_log.xml) a.push_back("progress_xml");
  a.push_back(ps.fix_pdegen == 1 ? "fix_pdegen" : "no_fix_pdegen");
  return a;
}

// Ends the life of the shared file once no further solid needs it. Without a shared file it does
// nothing, so it may be called at any time and more than once.
void clear_shared_solid_file() {
  if (shared_solid_file_name.empty()) return;
  if (!solid_gco_path.empty()) std::remove(solid_gco_path.c_str());
  if (!solid_ps_path.empty()) std::remove(solid_ps_path.c_str());
  // A B-rep solid after the shared file's first solid moves those two paths to its own
  // files: the shared file and what kestrow made of it go by their own names.
  const std::string& base = shared_solid_file_name;
  for (const char* tail : {".gco", ".xmt_txt", "_ge.xmt_txt"}) std::remove((base + tail).c_str());
  // The pieces are taken as numbered from 1 without gaps: the loop ends at the first number for
  // which neither file could be removed. The first result is kept in `made` so that both removals
  // are tried for each number.
  for (int piece = 1; piece < 100; ++piece) {
    const bool made = std::remove(piece_name(base, piece, ".xmt_txt").c_str()) == 0;
    if (std::remove(piece_name(base, piece, "_ge.xmt_txt").c_str()) != 0 && !made) break;
  }
  // Needs the name, so it comes before the clear, and after the deletions, so that an interrupt on
  // the way still removes the files.
  release_base(shared_solid_file_name);
  shared_solid_file_name.clear();
}

// Files the solid as GCO, lets kestrow turn it into a Parasolid file, imports that and hands the
// bodies to take_imported_bodies. A B-rep is copied out and filed alone; other types share one
// file of the whole block and are picked by id. The do block is left by break, so the report and
// the deletions after it run on each way out; returns before it clean up for themselves.
int wr_solid_ug(gco_block* block, int gco_id, int* out_tag) {
  // An interrupt the kernel's handler took (an open solid before) ends the run here.
  ps_end_interrupted_run();
  trace("DEBG : Begin wr_solid_ug\n");
  if (out_tag) *out_tag = 0;
  if (!block || !block->slots || gco_id < 0 || gco_id >= block->count ||
      !block->slots[gco_id].header) {
    progress_error("ERROR : Invalid Solid type found -- %d\n", -1);
    run_status.write_status = 1;
    trace("DEBG : End wr_solid_ug [-1]\n");
    return -1;
  }
  int type = static_cast<signed char>(block->slots[gco_id].header->type);
  if (type != GCO_BSOLID && type != GCO_FSOL && type != GCO_PSOL && type != GCO_CSOL) {
    progress_error("ERROR : Invalid Solid type found -- %d\n", type);
    run_status.write_status = 1;
  }
  const bool brep = type == GCO_BSOLID;
  const char* kind = kind_label(type);
  int colour = -1;
  double density = kMissingDensity;
  if (brep) {
    // A B-rep takes the colour its faces share, mapped to NX; when they share none, colour stays
    // -1 and the faces keep their own. The other types use the number of their colour attribute as
    // it stands.
    int scheme = -1, shared = -1;
    get_solid_face_colour(block, gco_id, &scheme, &shared);
    if (shared >= 0) map_colour_ug(scheme, shared, &colour);
    density = solid_density(block, gco_id);
  } else {
    int32_t system = 0, number = -1;
    if (get_colour_attr(block, gco_id, &system, &number) == 0) colour = number;
  }
  std::string name;
  if (get_tag_attr(block, gco_id, name) == 0) {
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    clean_name_ug(buf.data());
    name = buf.data();
  } else {
    name.clear();
  }

  int low = 0, high = -1;
  if ((brep_options.surf_check || write_options.assoc_code == 0 || write_options.write_names) &&
      (type == GCO_BSOLID || type == GCO_OSOLID)) {
    if (get_brep_id_range(block, gco_id, &low, &high) == 0 && std::getenv("QVL_DEBUG"))
      progress_debug("<SURF_CHCK> - gco solid %d ranges (%d - %d)\n", gco_id, low, high);
  }

  std::string base;
  size_t node = 0;
  if (brep) {
    gco_block copy;
    if (copy_brep_block(block, gco_id, &copy) != 0) {
      trace("DEBG : End wr_solid_ug [-1]\n");
      progress_error("ERROR : in copying of brep solid for UG\n");
      return -1;
    }
    // The record is added before anything is filed, so a B-rep that fails on the way is listed
    // too. `success` is set to 1 only after kestrow has done its work.
    bsolid_result r;
    r.gco_id = gco_id;
    bsolid_results.push_back(r);
    node = bsolid_results.size() - 1;
    int rc = make_base_name(&base);
    if (rc == 0) {
      solid_gco_path = base + ".gco";
      rc = write_gco_file(solid_gco_path.c_str(), 0, copy.slots, copy.count);
    }
    // The copy is needed only for the file, so it is freed whether or not the write worked.
    if (free_gco_block(&copy) != 0) progress_error("ERROR : in freeing brep solid block for NX \n");
    if (rc != 0) {
      // base is empty when no name could be made; otherwise the file exists, perhaps half written,
      // and goes before its name is released.
      if (!base.empty()) std::remove((base + ".gco").c_str());
      release_base(base);
      trace("DEBG : End wr_solid_ug [-1]\n");
      progress_error("ERROR : in filing of brep solid for NX in GCO format\n");
      return -1;
    }
  } else if (shared_solid_file_name.empty()) {
    int rc = make_base_name(&base);
    if (rc == 0) {
      solid_gco_path = base + ".gco";
      rc = write_gco_file(solid_gco_path.c_str(), 0, block->slots, block->count);
    }
    if (rc != 0) {
      if (!base.empty()) std::remove((base + ".gco").c_str());
      release_base(base);
      progress_error("ERROR : in filing of %s solid for UG in GCO format\n", kind);
      run_status.write_status = 1;
      trace("DEBG : End wr_solid_ug [-1]\n");
      return -1;
    }
    // Set only after the whole block has been written, so after a failed write the next solid
    // tries again with a new file.
    shared_solid_file_name = base;
  } else {
    base = shared_solid_file_name;
  }
  const std::string gco_file = base + ".gco";

  int status = 0;
  // True from the first NX call of the import on: status is then an NX code that has a message
  // text. Before that it is kestrow's exit code or -1, which must not be looked up.
  bool import_failure = false;
  bool keep_gco_for_debug = false;
  bool processor_used = false;
  do {
    std::string program = kestrow_program_path();
    if (!file_exists(program)) {
      std::string name = program.substr(program.rfind('/') + 1);
      screen_message("ERROR : GCO->PS Converter (%s) not found \n", program.c_str());
      progress_error("ERROR : GCO->PS Converter (%s) not found \n", program.c_str());
      progress_error("ERROR : The environment variable QVC_LOAD_LIB needs setting to the location \n");
      progress_error("ERROR : of the %s executable, for example  C:\\corvane\\bin \n", name.c_str());
      status = -1;
      break;
    }

    std::string schema;
    if (const char* p = env_set("P_SCHEMA")) {
      schema = p;
      progress_info("INFO : Setting Parasolid schema files location to : %s (from P_SCHEMA) \n",
                    schema.c_str());
    } else if (const char* inst = env_set("QV_INST")) {
      schema = with_slash(inst) + "ps_schema";
      progress_info("INFO : Setting Parasolid schema files location to : %s (from QV_INST) \n",
                    schema.c_str());
    } else {
      schema = with_slash(program_folder()) + "ps_schema";
      progress_warn("WARNING : Neither P_SCHEMA nor QV_INST is set \n");
      progress_warn("WARNING : Setting Parasolid schema files location to : %s \n", schema.c_str());
    }
    if (!dir_exists(schema)) {
      progress_warn("WARNING : PARASOLID schema directory %s not found \n", schema.c_str());
      progress_warn("WARNING : The environment variable P_SCHEMA needs setting to a valid "
                    "Parasolid schema directory\n");
      progress_warn("WARNING : This may cause KESTROW to return error code 530 or 970\n");
    }

    bool from_env = false;
    std::string child_log = kestrow_progress_path(&from_env);
    if (from_env)
      progress_info("INFO : Progress file for GCO->PS converter set to %s\n", child_log.c_str());
    else
      progress_info("INFO : Progress file for GCO->PS converter assumed to be %s\n",
                    child_log.c_str());

    std::vector<std::string> args =
        kestrow_arguments(program, gco_file, base, child_log, brep ? -1 : gco_id);
    progress_info("INFO : Invoking GCO->PS converter with the command :");
    for (const std::string& a : args) progress_blank(" %s", a.c_str());
    progress_blank("\n");

    // kestrow's own temporaries go with it when a termination kills it.
    hold_child_temporaries(get_temp_dir_path(), "rollback_");
    hold_child_temporaries(get_temp_dir_path(), "tstmp");
    int code = 0;
    if (spawn_and_wait(args, &code) != 0) {
      run_status.write_status = 1;
      progress_error("ERROR : GCO->PS converter cannot be invoked - system error\n");
      progress_error("ERROR : This is usually caused by lack of processes ");
      progress_error("ERROR : - try closing some processes and resubmit job.\n");
      status = -1;
      break;
    }
    // An exit code above 0 does not end the step here: the log is still read, and there may be a
    // file to import.
    if (code > 0) {
      run_status.write_status = 1;
      report_kestrow_status(code);
    }

    kestrow_log_summary summary;
    FILE* in = std::fopen(child_log.c_str(), "r");
    // A log that cannot be opened leaves the summary at its defaults, which a B-rep then reports
    // as a summary not obtained.
    if (!in) {
      progress_error("ERROR : opening GCO->PS progress file for %s solid \n", kind);
      run_status.write_status = 1;
    } else {
      copy_kestrow_log(in, progress_log.file, progress_log.xml != 0,
                       write_options.print_solid_summary != 0, brep, &summary);
      std::fclose(in);
    }

    // Exit code 1 or a log that names the created file still leaves something to import. Exit code
    // 28 without such a line ends here, with 28 as the status.
    const bool made = code == 0 || code == 1 || summary.file_created;
    if (brep) {
      // One B-rep was filed, so one solid with one outcome is expected: 1, 1, 0 or 1, 0, 1. Other
      // figures only bring a warning, and the import goes on.
      if (!(summary.bsolids == 1 && summary.successes + summary.failures == 1)) {
        progress_warn("WARNING : Solid Summary not obtained from KESTROW conversion\n");
        progress_warn("WARNING : No of BSolids = %d No of successes = %d No failed %d \n",
                      summary.bsolids, summary.successes, summary.failures);
        if (std::getenv("DEBUG_FIX_SOLID")) keep_gco_for_debug = true;
      }
      // A negative count means that the log gave none, so the record keeps its own value.
      if (summary.good_faces >= 0) bsolid_results[node].successful_faces = summary.good_faces;
      if (summary.failed_faces >= 0) bsolid_results[node].failed_faces = summary.failed_faces;
      if (summary.failures == 0 && made) bsolid_results[node].success = 1;
    }
    if (!made) {
      status = code;
      break;
    }

    bool processed = false;
    // The user's program reads kestrow's file and writes a second one beside it. Only when it runs
    // and exits with 0 is its file imported; after a failure the import falls back to kestrow's
    // own file and the write status is set.
    if (const char* proc = env_set("QVC_GE_PROC")) {
      processor_used = true;
      progress_info("INFO : User Supplied ParaSolid Processor is :-%s\n", proc);
      std::string input = base + ".xmt_txt";
      std::string output = base + "_ge.xmt_txt";
      bool ok = true;
      // kestrow may have split its result; the first piece is then the one that is processed.
      if (!file_exists(input)) {
        input = piece_name(base, 1, ".xmt_txt");
        output = piece_name(base, 1, "_ge.xmt_txt");
        if (!file_exists(input)) {
          progress_error("ERROR : locating split PS file (%s) for pre-processing\n", input.c_str());
          run_status.write_status = 1;
          ok = false;
        }
      }
      solid_ps_path = input;
      if (ok) {
        std::vector<std::string> cmd = {proc, input, output};
        progress_info("INFO : Invoking User Supplied Processor with the command : %s %s %s\n",
                      proc, input.c_str(), output.c_str());
        int pcode = 0;
        if (spawn_and_wait(cmd, &pcode) != 0) {
          progress_error("ERROR : User Supplied Processor cannot be invoked - system error\n");
          run_status.write_status = 1;
        } else if (pcode != 0) {
          progress_error("ERROR : %d in User Supplied Processor for %s solid \n", pcode, kind);
          run_status.write_status = 1;
        } else {
          progress_info("INFO : User Supplied Processor successfully invoked \n");
          processed = true;
        }
      }
    }
    extra_save("INFO : PS file created - saving...\n");

    std::string file;
    if (processed) {
      progress_info("INFO : User processed ParaSolid file will be imported to NX\n");
      file = base + "_ge.xmt_txt";
    } else {
      file = base + ".xmt_txt";
    }
    // The same fallback for the import: the single file first, then piece 1.
    if (!file_exists(file)) {
      file = piece_name(base, 1, processed ? "_ge.xmt_txt" : ".xmt_txt");
      solid_ps_path = file;
      if (!file_exists(file)) {
        progress_error("ERROR : locating split PS file (%s) to import into NX\n", file.c_str());
        run_status.write_status = 1;
        break;
      }
      progress_info("INFO : ParaSolid split file (%s) will be imported to NX\n", file.c_str());
    }
    solid_ps_path = file;
    import_failure = true;
    nx_list_p list = nullptr;
    status = UF_MODL_create_list(&list);
    if (status != 0) {
      progress_error("ERROR : in Creating List of bodies for %s solid for NX\n", kind);
      break;
    }
    int count = 0;
    status = UF_PS_import_data(file.c_str(), list);
    if (status != 0) {
      progress_error("ERROR : in Importing of %s solid for NX\n", kind);
    } else if ((status = UF_MODL_ask_list_count(list, &count)) != 0) {
      progress_error("ERROR : in Counting bodies in %s solid for NX\n", kind);
    } else if (count == 0) {
      // kestrow filed no body: not an NX failure, so its own messages above give the cause.
      progress_error("ERROR : No bodies imported for %s solid for NX\n", kind);
      progress_error("ERROR : GCO->PS converter made no body for gco id %d (exit code %d) - see "
                     "its messages above\n", gco_id, code);
      // The -1 set here is no NX status, so it must not be turned into an NX message below.
      import_failure = false;
      status = -1;
    } else {
      int tag = 0;
      status = take_imported_bodies(list, count, block, gco_id, brep, kind, colour, density, name,
                                    low, high, &tag);
      // Handed out before the status is looked at, so the caller gets the tag of a body that was
      // imported even if a later step on it failed.
      if (out_tag) *out_tag = tag;
    }
    // The list is deleted after a failed import too. A failure here counts only when nothing
    // failed before, so that the first cause stays in status.
    if (UF_MODL_delete_list(&list) != 0 && status == 0) {
      progress_error("ERROR : in Deleting body list in %s solid for NX\n", kind);
      status = -1;
    }
  } while (false);

  if (status != 0) {
    if (import_failure) {
      char msg[NXK_TEXT_BUFSIZE];
      if (UF_get_fail_message(status, msg) != 0)
        std::snprintf(msg, sizeof msg, "%s", "Unable to obtain UF error message");
      progress_error("ERROR : code %d, %s\n", status, msg);
    }
    run_status.write_status = 1;
  }
  // The variable only has to exist; its value is not read.
  const bool keep_all = std::getenv("QVC_NO_DEL_PS_FILES") != nullptr;
  // Done for both kinds of solid: the shared base gives the same file names to the next solid,
  // which must not find the processor's result for this one.
  if (processor_used && !keep_all) {
    std::remove((base + "_ge.xmt_txt").c_str());
    std::remove(piece_name(base, 1, "_ge.xmt_txt").c_str());
    std::remove(piece_name(base, 2, "_ge.xmt_txt").c_str());
  }
  // Only a B-rep's files go here. The shared file is still needed by the solids to come and waits
  // for clear_shared_solid_file.
  if (brep) {
    if (!keep_all && !std::getenv("QVC_RETAIN_GCO") && !keep_gco_for_debug &&
        std::remove(gco_file.c_str()) != 0 && file_exists(gco_file)) {
      progress_error("ERROR : in Deleting Temporary GCO file in %s solid for NX\n", kind);
      run_status.write_status = 1;
    }
    if (!keep_all) {
      std::remove((base + ".xmt_txt").c_str());
      std::remove(piece_name(base, 1, ".xmt_txt").c_str());
      std::remove(piece_name(base, 2, ".xmt_txt").c_str());
    }
    // After the deletions, so that an interrupt up to this point still removes the files. Files
    // kept on purpose are released as well and stay.
    release_base(base);
  }
  if (status != 0) {
    trace("DEBG : End wr_solid_ug [-1]\n");
    return -1;
  }
  extra_save("INFO : Solid created - Saving...\n");
  trace("DEBG : End wr_solid_ug [0]\n");
  return 0;
}
