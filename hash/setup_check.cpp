// The hash's start-up check: the field path request.
#include "hash/setup_check.h"

#include "field/field_path.h"

namespace curvehash {

const char* hashSetupError() { return fieldPathRequestError(); }

}  // namespace curvehash
