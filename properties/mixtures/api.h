// The multi-fluid mixture model's setup and the access to its binary parameters.
//
// Every routine that can fail ends with the error pair (ierr, herr); none throws. The pair
// tables belong to the calling thread (see properties/api.h).
#pragma once

#include <span>

#include "platform/fixed_text.h"

namespace vapron {

// Reads the mixing-parameter file hfmix for the components in effect: every pair's rule and
// parameters, estimating the pairs the file lacks, and every departure function. ierr: 1
// built-in data asked for, or a file of another mixture model; 111 file not found; 118 a read
// error, a table overflow, or a search that found no end; 117 a pair that cannot be estimated
// or whose estimate is out of range; -117 estimated pairs, or a pair without departure
// function; 106, 107 the ammonia + water rule on other fluids or more than two.
void SETHMX(const PathText& hfmix, int& ierr, ErrorText& herr);

// For a water + ammonia binary with the fluid files' default reference values: the more
// precise values, water's gas constant 8.314471 J/(mol K), and the reference state again.
void AMMONIA_WATER_REFERENCE_STATE();

// Sets the rule hmodij and its six values fij of the pair (icomp, jcomp), loading the
// departure function of a new rule from hfmix; hmodij "RST" reads the mixing-parameter file
// of the setup again (its name comes back in hfmix). ierr: -113 for components outside 1..nc
// or identical ones; -114 a KW rule set in the order of the mixture, which may differ from the
// file's; 111 the file cannot be opened; RDMIX's error.
void SETKTV(int icomp, int jcomp, const ModelCode& hmodij, const double* fij, PathText& hfmix,
            int& ierr, ErrorText& herr);

// The rule, six values (fij, 6 doubles), file, parameter labels, source text and departure
// model description of the pair (icomp, jcomp). For components outside 1..nc hmodij is blank
// and nothing else is set; for a rule without departure model only hmodij is set.
void GETKTV(int icomp, int jcomp, ModelCode& hmodij, double* fij, PathText& hfmix,
            std::span<FixedText<8>, 6> hfij, FixedText<255>& hbinp, FixedText<255>& hmxrul);

}  // namespace vapron
