// The field paths as the tests and benchmarks walk them: every FieldPath,
// each one's routines from the library's own table, and a scope that serves
// the public field operations by one path for a while.
//
// Suites parameterised by path take allFieldPaths and skip a path that is
// not available here, so a run shows which paths it could not cover;
// loops over paths take availableFieldPaths().
#pragma once

#include <ostream>
#include <string>

#include "field/field_path.h"
#include "field/field_routines.h"

namespace curvehash {

// Lets GoogleTest print a FieldPath parameter by name.
inline void PrintTo(FieldPath path, std::ostream* os) { *os << fieldPathName(path); }

}  // namespace curvehash

namespace curvehash::test {

inline std::string pathParamName(FieldPath path) { return fieldPathName(path); }

// Serves the public field operations by one path while it lives, then goes
// back to the path that served them before. active() is false (and nothing
// changed) where the path is not available.
class FieldPathScope {
public:
    explicit FieldPathScope(FieldPath path) : previous_(currentFieldPath()), active_(useFieldPath(path)) {}
    ~FieldPathScope() { useFieldPath(previous_); }
    FieldPathScope(const FieldPathScope&) = delete;
    FieldPathScope& operator=(const FieldPathScope&) = delete;
    bool active() const { return active_; }

private:
    FieldPath previous_;
    bool active_;
};

}  // namespace curvehash::test
