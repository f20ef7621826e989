// Routines of later subsystems that the fluid setup calls: the readers of the fluid-file
// sections that belong to saturation, transport and mixture models, and the mixture model's
// setup steps. The installation (model_registry.h) fills them. The equations of state of the
// mixture subsystem and its Peng-Robinson step are not in this build: their entries stay
// empty, a slot that asks for such an equation is refused, and an empty step is left out.
#pragma once

#include <array>

#include "platform/fixed_text.h"
#include "properties/setup/model_registry.h"
#include "properties/storage.h"

namespace vapron {

// (nread, icomp, hcas, ierr, herr): reads the section's data lines from unit nread (0 for
// built-in data) into slot icomp and leaves the unit after them.
using ComponentSectionReader = void (*)(int nread, int icomp, const CasNumber& hcas, int& ierr,
                                        ErrorText& herr);
// (nread, icomp, ierr, herr): the phase-boundary and ancillary readers.
using BoundarySectionReader = void (*)(int nread, int icomp, int& ierr, ErrorText& herr);
// The extended-corresponding-states equation of state: also returns the file name of its
// reference fluid and that fluid's equation-of-state code.
using EcsEosReader = void (*)(int nread, int icomp, const CasNumber& hcas, PathText& href,
                              ModelCode& hrefeos, int& ierr, ErrorText& herr);
// The extended-corresponding-states transport section: the reference fluid's file name and its
// equation-of-state, viscosity and conductivity codes.
using EcsTransportReader = void (*)(int nread, int icomp, const CasNumber& hcas, PathText& href,
                                    ModelCode& hrefeos, ModelCode& hrefeta, ModelCode& hreftcx,
                                    int& ierr, ErrorText& herr);

struct SetupServices {
  // Melting and sublimation lines and the ancillary equations ("#" sections only):
  // READ_MELTING_LINE_BLOCK, READ_SUBLIMATION_LINE_BLOCK, READ_PS_ANCILLARY_BLOCK,
  // READ_PL_ANCILLARY_BLOCK, READ_DL_ANCILLARY_BLOCK, READ_DV_ANCILLARY_BLOCK.
  BoundarySectionReader melting_line = nullptr;
  BoundarySectionReader sublimation_line = nullptr;
  BoundarySectionReader ps_ancillary = nullptr;
  BoundarySectionReader pl_ancillary = nullptr;
  BoundarySectionReader dl_ancillary = nullptr;
  BoundarySectionReader dv_ancillary = nullptr;

  // Equations of state of the mixture subsystem: SETQUI, SETECS, PR_SETUP_COMPONENT (the
  // Peng-Robinson reader also takes -nread, "read without installing", and 999, "no section").
  ComponentSectionReader qui_eos = nullptr;
  EcsEosReader ecs_eos = nullptr;
  ComponentSectionReader peng_robinson = nullptr;

  // Transport, surface tension and dielectric constant.
  ComponentSectionReader ci1 = nullptr;  // SETCI1
  ComponentSectionReader ci2 = nullptr;  // SETCI2
  ComponentSectionReader tk1 = nullptr;  // READ_TK1_BLOCK
  ComponentSectionReader tk3 = nullptr;  // READ_TK3_BLOCK
  ComponentSectionReader tk4 = nullptr;  // SETTK4
  ComponentSectionReader tk6 = nullptr;  // READ_TK6_BLOCK
  EcsTransportReader ecs_transport = nullptr;  // SETTRN
  // VS0 .. VS6: READ_VS0_BLOCK, SETVS1 .. SETVS6.
  std::array<ComponentSectionReader, 7> viscosity{};
  // TC0, TC1, TC2, TC3, TC5, TC6: READ_TC0_BLOCK, SETTC1, SETTC2, SETTC3, SETTC5, SETTC6.
  std::array<ComponentSectionReader, 6> conductivity{};
  ComponentSectionReader st1 = nullptr;  // SETST1
  ComponentSectionReader dielectric = nullptr;  // SETDE

  // Mixture-model steps of SETUP: SETHMX (hfmix, ierr, herr),
  // AMMONIA_WATER_REFERENCE_STATE (), PR_ESTIMATE_COMPONENT_CONSTANT (icomp).
  void (*mixing_rules)(const PathText& hfmix, int& ierr, ErrorText& herr) = nullptr;
  void (*ammonia_water_reference_state)() = nullptr;
  void (*pr_estimate_component_constant)(int icomp) = nullptr;
};

// One table for every thread, filled by the installation and only read after it.
namespace installed {
inline constinit SetupServices setup_services;
}
inline SetupServices& setup_services() {
  install_models();
  return installed::setup_services;
}

}  // namespace vapron
