// The term routines of the viscosity and thermal-conductivity models, reached by a slot's model
// code. Each model's file fills its entries in the installation (model_registry.h); an entry
// left empty is a code without a model of its own.
#pragma once

#include <array>
#include <string_view>

#include "platform/fixed_text.h"
#include "properties/setup/model_registry.h"
#include "properties/storage.h"

namespace vapron {

// The markers of a property without a model and of one that was not computed. A term whose
// code is known but whose model is not built returns kNoModelValue without an error, and so
// does every sum that contains such a term.
inline constexpr double kNoModelValue = NotAvailableValues::nth(1);      // -9999910.0
inline constexpr double kNotComputedValue = NotAvailableValues::nth(9);  // -9999990.0

// (icomp, T; ierr, herr): a dilute-gas or initial-density term of slot icomp.
using TemperatureTerm = double (*)(int icomp, double t, int& ierr, ErrorText& herr);
// (icomp, T, D; ierr, herr): a residual, background or critical-enhancement term.
using StateTerm = double (*)(int icomp, double t, double d, int& ierr, ErrorText& herr);
// (z, T, D; ierr, herr): an enhancement evaluated for a composition (TCXM1C).
using CompositionTerm = double (*)(const double* z, double t, double d, int& ierr,
                                   ErrorText& herr);

// Viscosity model codes in table order.
inline constexpr std::array<std::string_view, 7> kViscosityModelCodes = {
    "VS0", "VS1", "VS2", "VS3", "VS4", "VS5", "VS6"};
// Conductivity model codes in table order.
inline constexpr std::array<std::string_view, 6> kConductivityModelCodes = {
    "TC0", "TC1", "TC2", "TC3", "TC5", "TC6"};
// Critical-enhancement codes with a term routine of their own, in table order (TK6 and NUL are
// handled by the dispatcher).
inline constexpr std::array<std::string_view, 6> kEnhancementCodes = {"TK1", "TK2", "TK3",
                                                                     "TK4", "NH3", "CH4"};

struct ViscosityTerms {
  TemperatureTerm dilute = nullptr;           // ETAK0
  TemperatureTerm initial_density = nullptr;  // ETAK1 (VS1 and VS4 only)
  StateTerm residual = nullptr;               // ETAKR
};

struct ConductivityTerms {
  TemperatureTerm dilute = nullptr;  // TCXK0
  StateTerm background = nullptr;    // TCXKB
};

struct TransportTermTable {
  // By the index of the code in kViscosityModelCodes. The VS0 row is not used: VS0 is split
  // through vs0_whole and ECS_DILUTE_VISCOSITY. VS6 has no model.
  std::array<ViscosityTerms, kViscosityModelCodes.size()> viscosity{};
  // By the index in kConductivityModelCodes. TC0 is reached through tc0_whole; TC6 has no model.
  std::array<ConductivityTerms, kConductivityModelCodes.size()> conductivity{};
  // By the index in kEnhancementCodes.
  std::array<StateTerm, kEnhancementCodes.size()> enhancement{};

  StateTerm vs0_whole = nullptr;                    // ETA0HC: the whole VS0 viscosity
  StateTerm tc0_whole = nullptr;                    // TCX0HC: the whole TC0 background
  CompositionTerm crossover_enhancement = nullptr;  // TCXM1C, for code TK6
};

// One table for every thread, filled by the installation and only read after it.
namespace installed {
inline constinit TransportTermTable transport_term_table;
}
inline TransportTermTable& transport_term_table() {
  install_models();
  return installed::transport_term_table;
}

}  // namespace vapron
