/*
 * Builds the text of the assembly script in memory and replaces the old file only once the whole
 * text is written. Each entry of ug_read_state.valid_refsets becomes a script_record with its
 * output name, and the update file may then disable records or give them options. A single pass
 * turns each record into an echo line and a command or remark line; the last record, the top
 * assembly, also supplies the closing structure read. The batch flag selects the remark word, the
 * call word and the characters that must not appear, so these have to change together.
 */
#include "dbio/src/UG/RD_UG/assembly/assembly_script.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/output_names.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

const char separator = '/';

// A setting's value without its surrounding double quotes; "" when absent.
std::string word_value(bool set, const std::string& value) {
  if (!set) return "";
  std::string v = value;
  // The closing quote is dropped only if an opening one was there, so abc" stays as it is. The
  // second empty test covers a value that is one lone quote.
  if (!v.empty() && v.front() == '"') {
    v.erase(0, 1);
    if (!v.empty() && v.back() == '"') v.pop_back();
  }
  return v;
}

void debug_value(const char* label, bool set, const std::string& value) {
  if (set)
    progress_debug("     : %s '%s'\n", label, value.c_str());
  else
    progress_debug("     : %s NULL\n", label);
}

// Characters of a model value that end the line or start a command in the style.
const char* unsafe_characters(bool batch) { return batch ? "\"&|^<>\r\n" : "\"$`\\\r\n"; }

bool is_unsafe(const std::string& value, bool batch) {
  return value.find_first_of(unsafe_characters(batch)) != std::string::npos;
}

// A model value as the script may hold it: '%' doubled in a batch file, and in a disabled
// line the unsafe characters as '_'.
std::string script_value(const std::string& value, bool batch, bool neutralise) {
  std::string out;
  for (char c : value) {
    // '%' is not among the unsafe characters, so it is doubled in a disabled line too: in a batch
    // file a&b%c becomes a_b%%c.
    if (neutralise && std::string(unsafe_characters(batch)).find(c) != std::string::npos) {
      out += '_';
    } else if (batch && c == '%') {
      out += "%%";
    } else {
      out += c;
    }
  }
  return out;
}

// Measures the text with a first vsnprintf, then prints into a string of that size. The first pass
// uses up its argument list, hence the copy. The size + 1 leaves room for the terminator, which
// lands on the string's own. A format error gives an empty string.
std::string format_line(const char* fmt, ...) CAD_PRINTF(1, 2);
std::string format_line(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  va_end(args);
  return out;
}

// One record's part of the script. refset points into ug_read_state.valid_refsets, so that vector
// must not be resized while records are in use.
struct script_record {
  const ug_valid_refset* refset = nullptr;
  std::string component;
  std::string options;
  bool disabled = false;
};

// The component name of a record: the mapped base name of its part file without ".prt",
// with the reference set when reference sets are named; the top may be named by the user.
std::string component_name(const ug_valid_refset& r, bool last) {
  if (last && tess_options.as_top_level_name_set) return tess_options.as_top_level_name;
  std::string base = r.part_name;
  // Both kinds of slash are cut. /cad/wheel.prt gives wheel and, with a named reference set BODY,
  // wheel_BODY, provided the mapping leaves wheel alone. The .prt test is case-sensitive.
  const size_t cut = base.find_last_of("/\\");
  if (cut != std::string::npos) base = base.substr(cut + 1);
  if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".prt") == 0) base.resize(base.size() - 4);
  std::string name = map_catia5_output_name(base.c_str());
  if (nx_read_options.ref_set && nx_read_options.ref_set_part_name && r.refset_name != "None")
    name += "_" + r.refset_name;
  return name;
}

// Reads the update file: a line naming a record's part file enables it, the rest of the line
// (';' as blanks) becoming its options.
void apply_update_file(std::vector<script_record>& records) {
  std::ifstream in(tess_options.as_update_file);
  if (!in) {
    progress_error("Error opening assembly script update file %s\n",
                   tess_options.as_update_file.c_str());
    return;
  }
  // Disabling waits until the file is open, so an update file that cannot be read leaves all
  // records enabled.
  for (script_record& r : records) r.disabled = true;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The search goes on after a match, since one part file can stand in several records with
    // different reference sets. They all get the line's options, and a later line replaces those
    // of an earlier one.
    for (size_t j = 0; j < records.size(); ++j) {
      script_record& r = records[j];
      const std::string& part = r.refset->part_name;
      // An empty name would be found at position 0 of any line and enable the record.
      if (part.empty()) continue;
      const size_t at = line.find(part);
      if (at == std::string::npos) continue;
      // For part /p/a.prt the line "/p/a.prt;x;y" gives the options " x y". Text before the name
      // is ignored.
      std::string options = line.substr(at + part.size());
      for (char& c : options)
        if (c == ';') c = ' ';
      r.disabled = false;
      r.options = options;
      if (ug_read_state.debug)
        progress_debug("INFO : Part '%s' No. %d refset '%s' in update file - Options : %s\n",
                       part.c_str(), static_cast<int>(j + 1), r.refset->refset_name.c_str(),
                       options.c_str());
    }
  }
}

}  // namespace

int write_assembly_script() {
  if (std::getenv("QVL_DEBUG")) ug_read_state.debug = 1;
  const bool batch = ug_read_state.assy_script_batch != 0;
  const std::string command = word_value(tess_options.as_command_set, tess_options.as_command);
  const std::string out_dir = word_value(tess_options.as_out_dir_set, tess_options.as_out_dir);
  const std::string leaf_args =
      word_value(tess_options.as_leaf_node_args_set, tess_options.as_leaf_node_args);
  const std::string top_args =
      word_value(tess_options.as_top_level_args_set, tess_options.as_top_level_args);
  const std::string out_type = tess_options.as_out_type_set ? tess_options.as_out_type : "";
  // Without an output type the dot goes too, so the output is named wheel and not "wheel.".
  const std::string dot = tess_options.as_out_type_set ? "." : "";
  const std::string header = tess_options.as_out_type_set && out_type == "stp" ? "default_header" : "";
  // In a batch file, "call" brings control back after another batch file has run; without it the
  // script would end there.
  const char* call_word = batch ? "call" : "";
  const char* rem = batch ? "REM" : "#";
  if (ug_read_state.debug) {
    progress_debug("INFO : Assy script\n");
    debug_value("Command name", tess_options.as_command_set, command);
    debug_value("Output type", tess_options.as_out_type_set, out_type);
    debug_value("Output Dir", tess_options.as_out_dir_set, out_dir);
    debug_value("leaf_node_args", tess_options.as_leaf_node_args_set, leaf_args);
    debug_value("top_level_args", tess_options.as_top_level_args_set, top_args);
  }

  const int n = static_cast<int>(ug_read_state.valid_refsets.size());
  if (n == 0) return 0;
  // Without a folder every output and run log of the script would be named at the root.
  if (out_dir.empty()) {
    progress_error("Error - no output directory for the assembly script (as_out_dir) - no script written\n");
    run_status.read_status = 1;
    return 0;
  }
  std::vector<script_record> records(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    records[j].refset = &ug_read_state.valid_refsets[j];
    // The top assembly has to be the last entry of the list: only that entry may take the user's
    // name, and the structure read below is made from it.
    records[j].component = component_name(ug_read_state.valid_refsets[j], j == n - 1);
  }
  if (tess_options.as_update_file_set) apply_update_file(records);

  const std::string& path = ug_read_state.assy_script_file;
  replacement_file script;
  if (open_replacement_file(path.c_str(), &script) != 0) {
    progress_error("Error opening assembly script file '%s'\n", path.c_str());
    return 0;
  }
  std::string text;
  for (int j = 0; j < n; ++j) {
    const script_record& r = records[j];
    const ug_valid_refset& v = *r.refset;
    if (ug_read_state.debug)
      progress_debug("INFO : Part '%s', (Tag %d), refset '%s'\n", v.part_name.c_str(),
                     static_cast<int>(v.instance), v.refset_name.c_str());
    bool unsafe = false;
    // The loop does not stop at the first bad value, so each one is reported. It has to test the
    // raw values, before script_value replaces their characters.
    for (const std::string* value : {&v.part_name, &r.component, &v.refset_name}) {
      if (!is_unsafe(*value, batch)) continue;
      progress_error("Error - unsafe characters in assembly script value '%s' - line disabled\n",
                     value->c_str());
      unsafe = true;
    }
    const std::string part = script_value(v.part_name, batch, unsafe);
    const std::string comp = script_value(r.component, batch, unsafe);
    const std::string refset = script_value(v.refset_name, batch, unsafe);
    std::string prefix = r.disabled || unsafe ? rem : "";
    // The total counts the structure read as a step: three records give 1 of 4 to 3 of 4 here and
    // 4 of 4 after the loop.
    text += format_line("echo \"Executing translation ..... %d of %d \"\n", j + 1, n + 1);
    // The test takes the raw name, because a '%' doubled for the script would name another file.
    if (util_file_exists(v.part_name.c_str()) != 1) {
      text += format_line("%s .......Part Name %s Component name %s instanced with ref_set %s IS MISSING \n",
                          rem, part.c_str(), comp.c_str(), refset.c_str());
    } else if (!nx_read_options.ref_set || v.refset_name == "None") {
      // With reference sets off this branch also takes records marked "Empty", so the order of the
      // tests matters. For folder out, component wheel and type stp the output is out/wheel.stp
      // followed by default_header, and the log is out/wheel.log.
      text += format_line(
          "%s %s \"%s\" \"%s\" \"%s%c%s%s%s\" %s component this_part %s %s progress_file \"%s%c%s.log\"\n",
          prefix.c_str(), call_word, command.c_str(), part.c_str(), out_dir.c_str(), separator,
          comp.c_str(), dot.c_str(), out_type.c_str(), header.c_str(), leaf_args.c_str(),
          r.options.c_str(), out_dir.c_str(), separator, comp.c_str());
    } else if (v.refset_name != "Empty") {
      text += format_line(
          "%s %s \"%s\" \"%s\" \"%s%c%s%s%s\" %s ref_sets \"%s\" component this_part %s %s progress_file \"%s%c%s.log\"\n",
          prefix.c_str(), call_word, command.c_str(), part.c_str(), out_dir.c_str(), separator,
          comp.c_str(), dot.c_str(), out_type.c_str(), header.c_str(), refset.c_str(),
          leaf_args.c_str(), r.options.c_str(), out_dir.c_str(), separator, comp.c_str());
    } else {
      // An empty reference set has nothing to translate, so the line is a remark whatever the
      // prefix.
      text += format_line(
          "%s .......Part Name %s Component name %s instanced with ref_set %s progress_file \"%s%c%s.log\"\n",
          rem, part.c_str(), comp.c_str(), refset.c_str(), out_dir.c_str(), separator,
          comp.c_str());
    }
  }
  text += format_line("echo \"Executing translation ..... %d of %d \"\n", n + 1, n + 1);

  std::string structure;
  if (nx_read_options.ref_set) {
    structure = "ref_set";
    if (!nx_read_options.ref_set_part_name) structure += " noref_set_part_name";
  }
  const script_record& top = records[static_cast<size_t>(n - 1)];
  // The reference set name is not tested, as the structure line does not hold it. A top that the
  // update file disabled still gets its structure read, since only unsafe characters put the
  // remark word here.
  const bool top_unsafe = is_unsafe(top.refset->part_name, batch) || is_unsafe(top.component, batch);
  const std::string part = script_value(top.refset->part_name, batch, top_unsafe);
  const std::string comp = script_value(top.component, batch, top_unsafe);
  const std::string top_prefix = top_unsafe ? std::string(rem) + " " : "";
  // "_sr" keeps the vwr structure output apart from the top's own translation above, which already
  // uses the plain name. The ending .log_sr does the same for the log in both branches.
  if (out_type == "vwr")
    text += top_prefix + format_line(
        "%s \"%s\" \"%s\" \"%s%c%s%s%s%s\" %s %s struct_read %s progress_file \"%s%c%s.log_sr\"\n",
        call_word, command.c_str(), part.c_str(), out_dir.c_str(), separator, comp.c_str(), "_sr",
        dot.c_str(), out_type.c_str(), header.c_str(), structure.c_str(), top_args.c_str(),
        out_dir.c_str(), separator, comp.c_str());
  else
    text += top_prefix + format_line(
        "%s \"%s\" \"%s\" \"%s%c%s%s%s\" %s %s struct_read %s progress_file \"%s%c%s.log_sr\"\n",
        call_word, command.c_str(), part.c_str(), out_dir.c_str(), separator, comp.c_str(),
        dot.c_str(), out_type.c_str(), header.c_str(), structure.c_str(), top_args.c_str(),
        out_dir.c_str(), separator, comp.c_str());

  const bool written = std::fwrite(text.data(), 1, text.size(), script.file) == text.size();
  if (!written) drop_replacement_file(&script);
  // After a short write the replacement has already been dropped, so the test order keeps it from
  // being committed as well.
  if (!written || commit_replacement_file(&script) != 0) {
    progress_error("Error opening assembly script file '%s'\n", path.c_str());
    return 0;
  }
  if (ug_read_state.debug) progress_debug("<INFO> - Assy script processing complete - exiting\n");
  screen_message("\n  Parts Processed  : %-8d\n\n", n + 1);
  print_output_file_result("Assembly Script", "", path.c_str(), 1, 1);
  return 0;
}
