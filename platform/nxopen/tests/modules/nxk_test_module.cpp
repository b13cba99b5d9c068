// A module as NX loads one: its ufusr reaches the host's session through the stand-ins the
// host exports (it links neither). Each menu parameter does one thing and prints what it
// saw on standard output, a line each, for the host tests to read.
//   look    the display part: its name, whether that name is loaded and finds it, its
//           points; whether NX Manager is active; the release
//   point   a point in the work part
//   dialog  a dialog with a null line; the response
//   undo    mark, a point, UndoToMark; the points after it, or the exception's code
//   panel   loads the panel plug-in NXK_TEST_PANEL and calls its ufsta on the load-options
//           file NXK_TEST_LOAD_OPTIONS (as the actions do: a writable copy of the path, the
//           result at 0, the path's length); the result and the value the process then has
//           of the variable NXK_TEST_VARIABLE names

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

int count_points(tag_t part) {
  int n = 0;
  tag_t o = 0;
  while (UF_OBJ_cycle_objs_in_part(part, UF_point_type, &o) == 0 && o) ++n;
  return n;
}

int look() {
  const tag_t display = UF_PART_ask_display_part();
  char name[NXK_PART_NAME_BUFSIZE];
  if (UF_PART_ask_part_name(display, name)) return 1;
  NXOpen::Part* shown = NXOpen::Session::GetSession()->Parts()->Display();
  int manager = -1;
  UF_is_ugmanager_active(&manager);
  char* release = nullptr;
  UF_get_release(&release);
  std::printf("display %s loaded %d found %d cpp %d points %d ugmgr %d release %s\n", name,
              UF_PART_is_loaded(name), UF_PART_ask_part_tag(name) == display ? 1 : 0,
              shown && shown->Tag() == display ? 1 : 0, count_points(display), manager,
              release ? release : "(none)");
  UF_free(release);
  return 0;
}

int point() {
  const double at[3] = {1, 2, 3};
  tag_t p = 0;
  const int s = UF_CURVE_create_point(at, &p);
  std::printf("point %d\n", s);
  return s ? 1 : 0;
}

int dialog() {
  char first[] = "first line";
  char third[] = "third line";
  char* lines[] = {first, nullptr, third};
  int response = 0;
  const int s = UF_UI_message_dialog("Module Notice", UF_UI_MESSAGE_INFORMATION, lines, 3, 0,
                                     nullptr, &response);
  std::printf("dialog %d response %d\n", s, response);
  return s ? 1 : 0;
}

int undo() {
  NXOpen::Session* session = NXOpen::Session::GetSession();
  try {
    const auto mark = session->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Start");
    point();
    session->UndoToMark(mark, "Start");
    session->DeleteUndoMark(mark, "Start");
    std::printf("undone points %d\n", count_points(UF_PART_ask_display_part()));
  } catch (const NXOpen::NXException& e) {
    std::printf("caught %d\n", e.ErrorCode());
  }
  return 0;
}

int panel() {
  const char* library = std::getenv("NXK_TEST_PANEL");
  const char* options = std::getenv("NXK_TEST_LOAD_OPTIONS");
  const char* variable = std::getenv("NXK_TEST_VARIABLE");
  void* handle = library ? dlopen(library, RTLD_NOW | RTLD_LOCAL) : nullptr;
  auto ufsta = handle ? reinterpret_cast<void (*)(char*, int*, int)>(dlsym(handle, "ufsta")) : nullptr;
  if (!ufsta || !options) {
    std::printf("panel not loaded\n");
    return 1;
  }
  std::vector<char> path(options, options + std::strlen(options) + 5);
  int result = 0;
  ufsta(path.data(), &result, static_cast<int>(std::strlen(options)));
  const char* value = variable ? std::getenv(variable) : nullptr;
  std::printf("panel result %d variable %s\n", result, value ? value : "(unset)");
  return 0;
}

}  // namespace

extern "C" void ufusr(char* param, int* rc, int length) {
  *rc = 1;
  if (UF_initialize()) return;
  const std::string p(param, std::strlen(param) == static_cast<size_t>(length) ? length : 0);
  if (p == "look") *rc = look();
  if (p == "point") *rc = point();
  if (p == "dialog") *rc = dialog();
  if (p == "undo") *rc = undo();
  if (p == "panel") *rc = panel();
  std::fflush(stdout);
  UF_terminate();
}
