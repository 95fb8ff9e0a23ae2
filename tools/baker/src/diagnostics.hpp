#pragma once
// Errors found in the sources, each naming the source file (relative to the content folder)
// and, when it has one, the line. Bakers on several threads report into one list.

#include <mutex>
#include <string>
#include <vector>

namespace quibo::baker {

struct Diagnostic {
    std::string file;
    int line = 0;  // 0 when the fault is not tied to one line
    std::string message;

    // "file:line: message", the form compilers use, so editors jump to the place.
    std::string text() const;
};

class Diagnostics {
  public:
    void error(std::string file, int line, std::string message);
    bool ok() const;
    std::vector<Diagnostic> all() const;

  private:
    mutable std::mutex mutex_;
    std::vector<Diagnostic> list_;
};

}  // namespace quibo::baker
