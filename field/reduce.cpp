// The three reduction routines, one per polynomial.
#include "field/field.h"
#include "field/field_shape.h"

namespace curvehash {

void reduce283(Word* out, Word* wide) { Field283::reduce(out, wide); }
void reduce409(Word* out, Word* wide) { Field409::reduce(out, wide); }
void reduce571(Word* out, Word* wide) { Field571::reduce(out, wide); }

}  // namespace curvehash
