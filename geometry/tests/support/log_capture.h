#pragma once
// A run log of its own for a test: opened on construction in /tmp, read back with text(),
// closed and removed on destruction (the run-log state is reset both times).

#include <string>

namespace testlog {

class captured_log {
 public:
  captured_log();
  ~captured_log();
  captured_log(const captured_log&) = delete;
  captured_log& operator=(const captured_log&) = delete;
  // Everything written to the run log so far.
  std::string text() const;

 private:
  std::string path_;
};

}  // namespace testlog
