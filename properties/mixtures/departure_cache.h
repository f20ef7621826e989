// The departure functions' saved term values and the departure index of a mixing rule, for the
// mixture setup and the parameter access that change the pair tables.
#pragma once

#include "platform/fixed_text.h"
#include "properties/mixtures/mixture_parameters.h"

namespace vapron {

// Forgets every saved departure-term value of the calling thread; the mixture setup calls it
// whenever it loads mixing parameters. SETUP forgets them too.
void clear_departure_cache();

// The departure index of a rule: KW, LJ and LM followed by one character give that
// character's code less 37, 47 and 27 (LJ0..LJ9 1..10, KW0..KW9 11..20, LM0..LM9 21..30);
// every other rule 0. -1 when the character leads outside 1..55 (a blank or lower-case
// third character): such a rule has no departure function.
int departure_index(const MixingRuleCode& rule);

// ierr 192 naming the first pair of components 1..nc whose rule has no departure index, else
// 0; for the routines that set rules, so that none reaches an evaluation.
void check_departure_indexes(int& ierr, ErrorText& herr);

}  // namespace vapron
