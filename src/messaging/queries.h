// Queries answered: the general query and the directed query letters move the scheduler's due
// times, or are answered at once (D, H, T), with a hold against floods. AnswerQuery is declared in
// decode/handoffs.h, where the dispatcher reaches it. Called by: the dispatcher, message reception.
#pragma once

#include "decode/handoffs.h"
