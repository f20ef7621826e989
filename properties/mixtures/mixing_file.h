// Readers of the mixing-parameter file and the helpers the mixture setup shares with them.
#pragma once

#include <string_view>

#include "platform/fixed_text.h"
#include "properties/mixtures/mixture_parameters.h"

namespace vapron {

// Which pairs a <= b (components 1..20 at [a - 1][b - 1]) received a departure function.
using DepartureFound = PairMatrix<bool>;

// Looks up the pair (i, j), i < j, in the file open on `unit` and fills its entries of the
// pair, Peng-Robinson and transport tables; p is the pair number for the source text.
// ierr: 0 found; -117 not in the file; -118 found without a mixing-rule line; 1 unit < 1;
// 118 read error, a code line without "/", a value text short of numbers, or no end of the
// search within 20000 lines.
void RDBNC(int unit, int i, int j, int p, int& ierr, ErrorText& herr);

// Reads the departure blocks: code "ALL" stores every block as a model and gives each pair
// a < b of the current components the block of its mixing rule; any other code stores only
// that code's block, for the pair (i, j). ierr 118 on a read error, end of file before "END",
// a block with more than 15 terms or 7 values per term, more than 40 blocks, or no "END"
// within 20000 lines; herr is written only then.
void RDMIX(int unit, int i, int j, const MixingRuleCode& code, DepartureFound& found, int& ierr,
           ErrorText& herr);

// A pair's critical-temperature (critical-volume) line reset to "TC1" ("VC1") with zero
// coefficients, both orders; ierr 0, herr blank.
void HMX_RESET_TC_LINE(int i, int j, int& ierr, ErrorText& herr);
void HMX_RESET_VC_LINE(int i, int j, int& ierr, ErrorText& herr);

namespace mixtures {

// ierr = number, herr = text with the NUL end, tidied.
void report(int number, std::string_view text, int& ierr, ErrorText& herr);

// Columns first..first+width-1 (1-based) of a line, blank-padded.
std::string_view columns(std::string_view line, int first, int width);

}  // namespace mixtures
}  // namespace vapron
