// Which solvers the dispatchers run for a face, in which order, from the face's constraint
// entries: the front rule, the echoes, point constraints met during gathering, and the
// refusals with their debug lines (none while the fixer's debug switch is off).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/solvers/surface_solvers.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "support/log_capture.h"
#include "support/srev_solver_fixtures.h"

namespace {

// Filled through surface_solver_trace while a dispatcher runs, one name per call in call order. It
// outlives a single case, so it has to be cleared before each dispatch or the names of the case
// before would count as calls of this one.
std::vector<std::string> g_trace;
void record_solver(const char* solver) { g_trace.emplace_back(solver); }

// Chooses both the surface built for face 0 and the dispatcher called on it, so the two agree
// within a case.
enum kind { srev, tcyl, plane };

// One constraint entry of face 0. A neighbour entry uses only type and before; ctype and iso are
// read for point items alone.
struct entry_spec {
  int type;
  // An index, not a face number: 0 stands for face 2 and 1 for face 1, so {4, 0} is a type 4 entry
  // towards face 2.
  int before;  // index in before_list of the neighbour face; -1 for a point item
  // Stored on the vertex, while iso goes into the constraint itself. The item {8, -1, 1, 3} shows
  // up in the debug line as "ctype 1 itype 3".
  int ctype = 0;
  int iso = 0;
};

struct dispatch_case {
  const char* name;
  kind k;
  // How many neighbours are recorded as coming before face 0, taken from the front of the list: 1
  // gives face 2 alone, 2 gives faces 2 and 1. It is set apart from the entries, so a case can
  // have two dependencies and a single point item.
  int nbefore;
  std::vector<entry_spec> entries;
  // The exact call order. An empty list means the dispatcher refuses the constraints, and then its
  // return value must be -1 as well.
  std::vector<std::string> want;
  // With nullptr and debug on, the log text is not checked.
  const char* line;  // a debug line expected with debug on (never with it off)
  bool debug = true;
};

TEST(SolverDispatch, SolversRunPerFaceConstraints) {
  const std::vector<dispatch_case> cases = {
      {"srev 4 then 2: type 2 to the front, then the type 4 echo",
       srev,
       2,
       {{4, 0}, {2, 1}},
       {"srev_solver_type2", "srev_echo_type4"},
       nullptr},
      {"srev 7 then 14: the last gathered of them in front",
       srev,
       2,
       {{7, 0}, {14, 1}},
       {"srev_solver_type14", "srev_echo_type7"},
       nullptr},
      {"srev 3 then 7: type 3 keeps the front, the type 7 echo",
       srev,
       2,
       {{3, 0}, {7, 1}},
       {"srev_solver_type3", "srev_echo_type7"},
       "srev solver type 3 used  returns "},
      {"srev 14 then 7: no echo of type 14, the missing constraint reported",
       srev,
       2,
       {{14, 0}, {7, 1}},
       {"srev_solver_type7", "report_missing_constraint"},
       "Srev edge fixer type 14 required\n"},
      {"the same with debug off",
       srev,
       2,
       {{14, 0}, {7, 1}},
       {"srev_solver_type7"},
       "Srev edge fixer type 14 required\n",
       false},
      {"srev 10 and 5", srev, 2, {{10, 0}, {5, 1}}, {"srev_solver_type10"}, nullptr},
      {"srev 5 and 5", srev, 2, {{5, 0}, {5, 1}}, {"srev_solver_2xtype5"}, nullptr},
      {"srev 4 and 6 refused",
       srev,
       2,
       {{4, 0}, {6, 1}},
       {},
       "srev constraints - 2 dependencies required - types 4 6 \n"},
      {"srev 4 and 6 refused, debug off",
       srev,
       2,
       {{4, 0}, {6, 1}},
       {},
       "srev constraints - 2 dependencies required - types 4 6 \n",
       false},
      {"srev single type 3", srev, 1, {{3, 0}}, {"srev_solver_type3"}, "New srev solver type 3 \n"},
      {"srev single type 12 unsupported", srev, 1, {{12, 0}}, {}, "Srev solver type 12 required\n"},
      {"tcyl 11 then 6: rearranged, the type 6 solver",
       tcyl,
       2,
       {{11, 0}, {6, 1}},
       {"tcyl_solver_type6"},
       nullptr},
      {"tcyl 3 with a type 6 echo",
       tcyl,
       2,
       {{6, 0}, {3, 1}},
       {"tcyl_solver_type3", "tcyl_solver_echo_type6"},
       nullptr},
      {"a point item met while gathering, before any solver",
       srev,
       2,
       {{2, 0}, {8, -1, 1, 1}, {5, 1}},
       {"point_constraint_type1", "srev_solver_type2", "srev_echo_type5"},
       nullptr},
      {"an unresolved point entry whose vertex index is a face before this one",
       srev,
       2,
       {{5, 0}, {9, -1, 0, 0}, {5, 1}},
       {"srev_solver_2xtype5"},
       nullptr},
      {"plane two type 13", plane, 2, {{13, 0}, {13, 1}}, {"plane_solver_2xtype13"}, nullptr},
      {"plane 6 then 2: type 2 in front, a type 6 echo",
       plane,
       2,
       {{6, 0}, {2, 1}},
       {"plane_solver_type2", "plane_echo_type6"},
       nullptr},
      {"plane v-5 on vertex 0", plane, 2, {{8, -1, -5, 3}}, {"plane_solver_v5"}, nullptr},
      {"plane one point item",
       plane,
       2,
       {{8, -1, 1, 3}},
       {"plane_solver_1point"},
       "point constraint ctype 1 itype 3\n"},
      {"plane two dependencies without points refused",
       plane,
       2,
       {{5, 0}, {6, 1}},
       {},
       "plane constraint - 2 dependencies required\n"},
      {"plane single type 4 unsupported", plane, 1, {{4, 0}}, {}, "Plane solver type 4 required\n"},
  };
  const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
  // Each case gets its own log, fixture and options, so entries and messages cannot leak from one
  // row into the next.
  for (const dispatch_case& c : cases) {
    SCOPED_TRACE(c.name);
    testlog::captured_log log;
    reset_options();
    // On in every case, including those with debug off, so that fix_debug alone decides whether
    // the lines appear.
    progress_log.debug = 1;
    fix_debug = c.debug ? 1 : 0;
    // Three faces: 0 is the one being solved, 1 and 2 are its possible predecessors.
    solvertest::face_fixture f(3);
    int S = -1;
    if (c.k == srev)
      S = surftest::add_srevolution(f.sb, 0.0, 1.0, kO, kZ,
                                    surftest::gen(GCO_STRING, surftest::line(kX, kZ)));
    else if (c.k == tcyl)
      S = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, kZ,
                                  surftest::gen(GCO_STRING, surftest::line(kX, kY)));
    else
      S = surftest::add_plane(f.sb, kO, kX, kY);
    f.table[0].surf_gco_id = S;
    // The faces before this one are 2 and 1 (in that order); their surfaces are no surfaces,
    // so every solver that runs fails at once.
    const int before[2] = {2, 1};
    for (int b = 0; b < c.nbefore; ++b) record_after(&f.table, before[b], 0);
    const double at[3] = {1, 2, 3};
    for (const entry_spec& e : c.entries) {
      // For example, {2, 1} becomes a type 2 entry of face 0 towards before[1], which is face 1.
      if (e.before >= 0) {
        f.entry(0, e.type, before[e.before], before[e.before]);
        continue;
      }
      // Makes the vertex index collide with face number 2. The case still expects
      // srev_solver_2xtype5, so the two type 5 entries must be the only ones counted as
      // dependencies, although this item carries a 2 in face_id too.
      if (e.type == 9)
        while (f.vertices.size() < 2) f.vertex(at);  // its index is 2, the first face before
      const int vi = f.vertex(at);
      f.vertices[vi].ctype = e.ctype;
      constraint_set& set = f.table[0];
      const int k = add_point_constraint(&set);
      set.constraints[k].type = e.type;
      set.constraints[k].surf_gco_id = f.vertices[vi].vertex;
      // For a point item face_id holds a vertex index, not a face, so it must not be compared with
      // face numbers without looking at the type first.
      set.constraints[k].face_id = vi;
      set.constraints[k].iso_type = e.iso;
    }
    // Cleared after the fixture is built and just before the hook is set, so the trace holds this
    // dispatch only.
    g_trace.clear();
    surface_solver_trace = record_solver;
    int rc = 0;
    if (c.k == srev)
      rc = srev_solver(&f.sb.b, 0, &f.table, &f.faces, &f.edges, &f.vertices, 2.5e-7, 1e-3);
    else if (c.k == tcyl)
      rc = tcyl_solver(&f.sb.b, 0, &f.table, &f.faces, &f.edges, &f.vertices, 2.5e-7, 1e-3);
    else
      rc = plane_solver(&f.sb.b, 0, &f.table, &f.faces, &f.edges, &f.vertices);
    surface_solver_trace = nullptr;
    // Switched off again because the switch is global and UnmatchedDependencies does not set it
    // itself.
    fix_debug = 0;
    // A failing solver does not end the dispatch: the expected lists still name the echo after it,
    // as in srev_solver_type2 followed by srev_echo_type4.
    EXPECT_EQ(g_trace, c.want) << log.text();
    // The return value is checked for refusals only; in the other cases the solvers fail on the
    // dummy neighbours, so it would say nothing about the dispatch.
    if (c.want.empty()) {
      EXPECT_EQ(rc, -1);
    }
    const std::string text = log.text();
    // The line must be present exactly when debug is on; the same text in a debug-off case checks
    // that it is absent.
    if (c.line != nullptr) {
      EXPECT_EQ(text.find(c.line) != std::string::npos, c.debug) << text;
    }
    // Broader than the check above: no message containing "required" may appear at all, whichever
    // line the case names.
    if (!c.debug) {
      EXPECT_EQ(text.find("required"), std::string::npos) << text;
    }
  }
}

// A face with nothing before it needs nothing; one dependency with no entry for it fails
// without a line; several dependencies that the entries do not account for are an error.
TEST(SolverDispatch, UnmatchedDependencies) {
  testlog::captured_log log;
  reset_options();
  progress_log.debug = 1;
  // The three runs share this fixture and build on each other: recorded faces and entries add up,
  // so the order of the steps matters.
  solvertest::face_fixture f(3);
  const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kZ[3] = {0, 0, 1};
  f.table[0].surf_gco_id = surftest::add_srevolution(
      f.sb, 0.0, 1.0, kO, kZ, surftest::gen(GCO_STRING, surftest::line(kX, kZ)));
  // Captures by reference, so each call sees the table as changed since the last one.
  auto run = [&]() {
    return srev_solver(&f.sb.b, 0, &f.table, &f.faces, &f.edges, &f.vertices, 2.5e-7, 1e-3);
  };
  EXPECT_EQ(run(), 0);
  // Face 1 is now a dependency, but the only entry added below is towards face 2, so nothing
  // matches it.
  record_after(&f.table, 1, 0);
  f.entry(0, 2, 5, 2);  // towards another face
  EXPECT_EQ(run(), -1);
  // Has to come before the third run, since the log collects the text of all runs and that run
  // does write an srev line.
  EXPECT_EQ(log.text().find("srev"), std::string::npos) << log.text();
  // With face 2 recorded too, the earlier entry towards it starts to count. Together with the two
  // entries for face 1 that makes items for 2, 1 and 1 against the two dependencies.
  record_after(&f.table, 2, 0);
  f.entry(0, 2, 5, 1);
  f.entry(0, 2, 5, 1);  // three items for two faces
  EXPECT_EQ(run(), -1);
  EXPECT_NE(log.text().find("srev constraints - error in identifying dependencies\n"),
            std::string::npos);
}

}  // namespace
