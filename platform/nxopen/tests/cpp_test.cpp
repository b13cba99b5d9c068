// NX Open C++ core: the session, parts, wrappers, exceptions and builders.

#include <gtest/gtest.h>

#include <functional>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using cpp_fixture = nx_fixture;

// A builder of n points in the work part, failing with `status` when it is not 0.
class points_builder : public NXOpen::Builder {
 public:
  points_builder(int n, int status) : n_(n), status_(status) {}

 protected:
  int Build(std::vector<tag_t>* made) override {
    if (status_) return status_;
    for (int i = 0; i < n_; ++i) {
      tag_t t = 0;
      if (int s = nxk_make_object(UF_PART_ask_display_part(), UF_point_type, 0, &t)) return s;
      made->push_back(t);
    }
    return 0;
  }

 private:
  int n_, status_;
};

TEST_F(cpp_fixture, session_parts_and_wrappers) {
  NXOpen::Session* s = NXOpen::Session::GetSession();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Parts()->Display(), nullptr);
  tag_t part = 0, obj = 0;
  const std::string name = path("c.prt");
  ASSERT_EQ(UF_PART_new(name.c_str(), UF_PART_metric, &part), 0);
  NXOpen::Part* display = s->Parts()->Display();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->Tag(), part);
  EXPECT_EQ(s->Parts()->Work(), display);  // one wrapper per tag
  EXPECT_EQ(s->Parts()->FindObject(name), display);
  ASSERT_EQ(nxk_make_object(part, UF_line_type, 0, &obj), 0);
  NXOpen::TaggedObject* w = NXOpen::NXObjectManager::Get(obj);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Tag(), obj);
  EXPECT_EQ(dynamic_cast<NXOpen::Part*>(w), nullptr);
  EXPECT_EQ(NXOpen::NXObjectManager::Get(part), display);
  EXPECT_EQ(NXOpen::NXObjectManager::Get(0), nullptr);
  struct row {
    const char* name;
    std::function<void()> call;
    int code;
  } rows[] = {
      {"unknown_part", [&] { s->Parts()->FindObject("nowhere.prt"); }, NXK_ERR_BAD_TAG},
      {"bad_tag", [&] { NXOpen::NXObjectManager::Get(obj + 100); }, NXK_ERR_BAD_TAG},
      {"deleted", [&] { UF_OBJ_delete_object(obj); NXOpen::NXObjectManager::Get(obj); }, NXK_ERR_NOT_ALIVE},
  };
  for (const row& r : rows) {
    try {
      r.call();
      ADD_FAILURE() << r.name << ": no exception";
    } catch (const NXOpen::NXException& e) {
      EXPECT_EQ(e.ErrorCode(), r.code) << r.name;
      EXPECT_STRNE(e.Message(), "") << r.name;
      EXPECT_NO_THROW(e.AssertErrorCode(r.code));
      EXPECT_THROW(e.AssertErrorCode(r.code + 1), NXOpen::NXException);
    }
  }
}

TEST_F(cpp_fixture, member_faults_throw_and_change_nothing) {
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("f.prt").c_str(), UF_PART_metric, &part), 0);
  NXOpen::Session* s = NXOpen::Session::GetSession();
  ASSERT_EQ(nxk_fault_spec("PartCollection::Work:2:1175404"), 0);
  EXPECT_NO_THROW(s->Parts()->Work());
  try {
    s->Parts()->Work();
    ADD_FAILURE() << "no exception";
  } catch (const NXOpen::NXException& e) {
    EXPECT_EQ(e.ErrorCode(), 1175404);
  }
  EXPECT_NE(nxk_call_log_text().find("PartCollection::Work() -> 1175404 injected\n"), std::string::npos);
  EXPECT_NO_THROW(s->Parts()->Work());

  nxk_fault("Builder::Commit", 1, 1105043, 0);
  auto* b = new points_builder(2, 0);
  EXPECT_THROW(b->Commit(), NXOpen::NXException);
  tag_t t = 0;
  ASSERT_EQ(UF_OBJ_cycle_all(part, &t), 0);
  EXPECT_EQ(t, 0);  // the faulted commit made nothing
  EXPECT_TRUE(b->GetCommittedObjects().empty());
  NXOpen::NXObject* first = b->Commit();
  ASSERT_NE(first, nullptr);
  const auto made = b->GetCommittedObjects();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0], first);
  EXPECT_EQ(made[1]->Tag(), first->Tag() + 1);
  EXPECT_NE(nxk_session_report().find("builders 1\n"), std::string::npos);
  b->Destroy();
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
  // A failure of the builder's own work is thrown with its status.
  auto* failing = new points_builder(1, NXK_ERR_INVALID_ARG);
  try {
    failing->Commit();
    ADD_FAILURE() << "no exception";
  } catch (const NXOpen::NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_INVALID_ARG);
    EXPECT_STREQ(e.Message(), "Invalid argument");
  }
  failing->Destroy();
}

}  // namespace
