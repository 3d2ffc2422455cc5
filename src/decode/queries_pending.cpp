// Queries before they are built: not answered.
#include "decode/queries.h"

namespace kelm {

void AnswerQuery(std::string_view, int, std::string_view, int) {}

}  // namespace kelm
