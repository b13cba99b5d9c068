/*
 * Starts programs under a controlled environment and working folder, and provides the file,
 * folder, line and XML reading with which tests check the results. One path spawns a program and
 * returns its captured output; the others fork, and either hand back the pid at once or wait and
 * return the raw wait status. Environments are built in layers, from a few inherited variables
 * through the temporary folder settings to the caller's own entries. The file readers report a
 * missing file as empty content rather than as an error.
 */
#include "testsupport/test_support.h"
#include "testsupport/silent_start.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

namespace testsupport {

program_run run_program(const std::string& program, const std::vector<std::string>& args,
                        const std::vector<std::string>& env, const std::string& cwd) {
  program_run result;
  scratch_dir io;
  // Output goes to files, not pipes, so a program that writes much to both streams cannot block
  // while nobody reads. The scratch folder removes them on return.
  std::string out_path = io.file("stdout"), err_path = io.file("stderr");

  std::vector<char*> argv;
  // The pointers refer into the caller's strings, which outlive the spawn; the casts only satisfy
  // the char* signature.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The actions run in the child before the program is loaded, so a relative program path is
  // looked up from cwd. The output paths are absolute and not affected.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // On a failed spawn exit_code stays -1, which no program that ran can give, and err holds the
  // reason.
  if (rc != 0) {
    result.err = std::string("spawn failed: ") + std::strerror(rc);
    return result;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status))
    result.exit_code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.exit_code = 128 + WTERMSIG(status);
  // Read only after the child has been waited for, when its output is complete. A program killed
  // by SIGKILL (9) gives exit code 137 and still has what it wrote until then.
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

std::vector<std::string> base_environment() {
  std::vector<std::string> env;
  // Besides the basic variables, the sanitizer options and the syslog folder of the test process
  // are passed on, so started programs follow the same settings. A variable that is not set is
  // left out, not passed as empty.
  for (const char* name : {"PATH", "HOME", "LANG", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "UGII_TMP_DIR"}) {
    if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
  }
  return env;
}

std::vector<std::string> scratch_environment(const std::string& folder,
                                             const std::vector<std::string>& extra) {
  std::vector<std::string> base = base_environment();
  base.push_back("QVC_TEMP_DIR=" + folder);
  base.push_back("TEMP=" + folder);
  // An entry of `extra` replaces the one of the same name passed on (the first of two would
  // win in the program's getenv).
  std::vector<std::string> env;
  for (const std::string& e : base) {
    // The name is kept with its "=", so that "TEMP=" matches only an entry for TEMP itself and not
    // one for a longer name such as TEMPLATE.
    const std::string name = e.substr(0, e.find('=') + 1);
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || x.compare(0, name.size(), name) == 0;
    if (!replaced) env.push_back(e);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

bool any_line_contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

scratch_dir::scratch_dir() {
  char tmpl[] = "/tmp/cadtest.XXXXXX";
  char* p = mkdtemp(tmpl);
  path = p ? p : "/tmp";
}

scratch_dir::~scratch_dir() {
  std::error_code ec;
  // The path is /tmp itself when mkdtemp failed, and that must not be removed. The error code
  // keeps a failed removal from throwing out of the destructor.
  if (path != "/tmp") std::filesystem::remove_all(path, ec);
}

std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty range instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::string read_file(const std::string& path) {
  // A file that cannot be opened gives "", the same as an empty one; use file_exists where the
  // difference matters.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> lines;
  // Lines are split at "\n" only, so a "\r" before it stays in the line. A last line without a
  // line end is still returned.
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

namespace {
std::string to_utf8(const XMLCh* s) {
  if (!s) return "";
  // The transcoded buffer belongs to the caller, so it is copied and then given back with
  // XMLString's own release.
  char* c = xercesc::XMLString::transcode(s);
  std::string r = c ? c : "";
  xercesc::XMLString::release(&c);
  return r;
}

std::string trim(const std::string& s) {
  // For "  a b \n" b is 2 and e is 4, which gives "a b"; inner blanks stay. Text of blanks only
  // has no first character to find and gives "".
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Visits the elements below node depth first, each parent before its children, which is document
// order. The node itself is not recorded, so parse_xml adds the root. Entry i of each list given
// belongs to the same element.
void walk(const xercesc::DOMNode* node, std::vector<std::string>* elements,
          std::vector<std::string>* texts, std::vector<std::map<std::string, std::string>>* attributes) {
  for (const xercesc::DOMNode* c = node->getFirstChild(); c; c = c->getNextSibling()) {
    if (c->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) continue;
    if (elements) elements->push_back(to_utf8(c->getNodeName()));
    // The text content includes that of all descendants, so a parent element repeats the text of
    // its children.
    if (texts) texts->push_back(trim(to_utf8(c->getTextContent())));
    if (attributes) {
      std::map<std::string, std::string> attrs;
      const xercesc::DOMNamedNodeMap* map = c->getAttributes();
      for (XMLSize_t i = 0; map && i < map->getLength(); ++i)
        attrs[to_utf8(map->item(i)->getNodeName())] = to_utf8(map->item(i)->getNodeValue());
      attributes->push_back(attrs);
    }
    walk(c, elements, texts, attributes);
  }
}
}  // namespace

std::string parse_xml(const std::string& document, std::vector<std::string>* elements,
                      std::vector<std::string>* texts,
                      std::vector<std::map<std::string, std::string>>* attributes) {
  // Xerces must be initialised before the first parser is made. The flag is a plain bool without a
  // lock, so first calls from two threads at once are not guarded against each other.
  static bool initialised = false;
  if (!initialised) {
    xercesc::XMLPlatformUtils::Initialize();
    initialised = true;
  }
  std::string message;
  {
    xercesc::XercesDOMParser parser;
    parser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
    xercesc::HandlerBase handler;
    // HandlerBase throws on a fatal error, which the catch below turns into a message with its
    // line, but lets ordinary errors pass. Those are seen only through the error count.
    parser.setErrorHandler(&handler);
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(document.data()),
                                      document.size(), "document");
    try {
      parser.parse(source);
      if (parser.getErrorCount() > 0) message = "parse errors";
      xercesc::DOMDocument* doc = parser.getDocument();
      // The lists are filled only after a parse without errors, and they are appended to, not
      // cleared. The root gets an empty text and no attributes, whatever it holds, to keep the
      // lists in step.
      if (message.empty() && doc) {
        if (elements) elements->push_back(to_utf8(doc->getDocumentElement()->getNodeName()));
        if (texts) texts->push_back("");
        if (attributes) attributes->push_back({});
        walk(doc->getDocumentElement(), elements, texts, attributes);
      }
    } catch (const xercesc::SAXParseException& e) {
      message = to_utf8(e.getMessage()) + " at line " + std::to_string(e.getLineNumber());
    } catch (const xercesc::XMLException& e) {
      message = to_utf8(e.getMessage());
    } catch (...) {
      message = "unknown parse failure";
    }
  }
  return message;
}

std::map<std::string, std::string> folder_snapshot(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> m;
  // No error code is passed, so a folder that cannot be read throws. Keys are relative to folder,
  // as in "sub/a.txt", so snapshots of different folders compare directly.
  for (const auto& e : fs::recursive_directory_iterator(folder))
    m[fs::relative(e.path(), folder).string()] = e.is_directory() ? "dir" : read_file(e.path().string());
  return m;
}

pid_t start_silently_in(const std::string& folder, std::vector<std::string> argv_s, std::vector<std::string> env) {
  // The pointer arrays are built before the fork, so that the child has nothing to allocate: in a
  // process with threads it could find the heap locked.
  std::vector<char*> argv, envp;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child leaves by _exit so that it runs none of the parent's exit handlers or stream
  // flushes. The caller sees a bad folder or program as exit code 127, not as a pid of -1.
  if (chdir(folder.c_str()) != 0) _exit(127);
  const int null = ::open("/dev/null", O_WRONLY);
  dup2(null, 1);
  dup2(null, 2);
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

int run_with_file_size_limit(const std::string& folder, std::vector<std::string> argv_s, std::vector<std::string> env,
                             long limit, std::vector<std::string>* log) {
  argv_s.insert(argv_s.end(), {"progress_file", "/dev/fd/3"});
  std::vector<char*> argv, envp;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    const int null = ::open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    // Descriptor 3 is the one named by the /dev/fd/3 argument, and it stays open across execve.
    dup2(fds[1], 3);
    const rlimit fsize = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    // An ignored signal stays ignored across execve, so the default is set here in case this
    // process ignores SIGXFSZ. The limit is inherited the same way.
    signal(SIGXFSZ, SIG_DFL);
    if (setrlimit(RLIMIT_FSIZE, &fsize) == 0) execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent's copy of the write end must be closed, or the read loop would never see the end of
  // the pipe.
  close(fds[1]);
  std::string text;
  char buffer[4096];
  // The pipe is drained before the wait; a child with more log than the pipe holds would otherwise
  // block and never exit. After a failed fork there is no writer, and the loop ends at once.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  log->clear();
  // Both "a\nb" and "a\nb\n" give the two lines a and b, since a final line end starts no further
  // line.
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    log->push_back(text.substr(at, end - at));
  }
  return status;
}

int run_silently_in(const std::string& folder, std::vector<std::string> argv_s,
                    const std::vector<std::string>& extra) {
  std::vector<std::string> env = scratch_environment(folder, extra);
  const pid_t pid = start_silently_in(folder, std::move(argv_s), std::move(env));
  if (pid < 0) return -1;
  int status = 0;
  // This is the raw wait status, to be read with WIFEXITED and its kin: exit code 1 arrives as
  // 256.
  return waitpid(pid, &status, 0) == pid ? status : -1;
}

std::vector<std::string> traced_run_environment() { return {"ASAN_OPTIONS=detect_leaks=0"}; }

bool strace_works() {
  // An installed strace may still be refused ptrace, as in some containers, so a trivial program
  // is really traced.
  return access("/usr/bin/strace", X_OK) == 0 && std::system("/usr/bin/strace -o /dev/null true >/dev/null 2>&1") == 0;
}

}  // namespace testsupport
