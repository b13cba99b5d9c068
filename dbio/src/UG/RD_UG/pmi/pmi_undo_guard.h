#pragma once
// Readers that edit the part to read it (builders, smashes) do so inside an undo mark; the
// guard takes the part back to the mark on every exit, exceptions included.

#include "platform/nxopen/nxopen.h"

// Sets a visible mark named `name` at construction. At destruction: undo to the mark and
// delete it (kind kToMark), or undo the last visible mark (kLastVisible). A failed undo is
// logged as an error naming the reader; the guard never throws.
class pmi_undo_guard {
 public:
  enum kind { kToMark, kLastVisible };
  pmi_undo_guard(NXOpen::Session* session, const char* name, const char* reader, kind k);
  ~pmi_undo_guard();
  pmi_undo_guard(const pmi_undo_guard&) = delete;
  pmi_undo_guard& operator=(const pmi_undo_guard&) = delete;
  bool armed() const { return armed_; }

 private:
  NXOpen::Session* session_;
  NXOpen::Session::UndoMarkId mark_ = 0;
  const char* reader_;
  kind kind_;
  bool armed_ = false;
};

// Destroys a builder on every exit (null: nothing).
class pmi_builder_guard {
 public:
  explicit pmi_builder_guard(NXOpen::Builder* b = nullptr) : b_(b) {}
  ~pmi_builder_guard() { reset(nullptr); }
  pmi_builder_guard(const pmi_builder_guard&) = delete;
  pmi_builder_guard& operator=(const pmi_builder_guard&) = delete;
  void reset(NXOpen::Builder* b);

 private:
  NXOpen::Builder* b_;
};
