// Queries answered. Called by: the dispatcher.
#pragma once

#include <string_view>

namespace kelm {

// Answers a query from `askerCall9`; `spread` 1 for general queries (random answer delay).
void AnswerQuery(std::string_view line, int headerEnd, std::string_view askerCall9, int spread);

}  // namespace kelm
