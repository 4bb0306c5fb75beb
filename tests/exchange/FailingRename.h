#pragma once

// A rename the system refuses: while a Scope lives, every rename() onto its target fails with the
// error given and changes nothing, as a system refuses to replace a file another program holds.
// It stands in for the C library's rename() in the test program (FailingRename.cpp, linked into
// it); every other rename goes to the system unchanged.

#include <QString>

namespace FailingRename {

class Scope {
public:
    Scope(const QString& target, int error);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// The renames onto the target refused so far.
int Refused();

} // namespace FailingRename
