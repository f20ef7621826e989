#!/usr/bin/env python3
"""Writes our fluid files (fluids/<name>.fld) from the published coefficients.

Usage: make_fluid_files.py [--data DIR] [--out DIR] [fluid ...]

Reads one reference-data JSON file per fluid and writes the header, the Helmholtz
equation of state (FEQ), its ideal-gas part (PH0 or CPP), the vapour-pressure and
saturated-density ancillaries (PS, DL, DV) and the melting and sublimation lines (MLT, SBL)
where there are any; the dense saturation table next to the data folder
(../saturation/<fluid>.tsv) gives the ancillaries' stated accuracy and the fits that
replace poor ones. Each kind of section has its own writer below, so further sections
(transport, surface tension) are added as further writers called from write_fluid_file().
"""

import argparse
import json
import math
import os
import re
import sys

sys.dont_write_bytecode = True  # keep the source folder free of caches
import json_eos  # noqa: E402
import viscosity_sections  # noqa: E402
import surface_tension_section  # noqa: E402
import conductivity_sections  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DATA = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "reference", "eos"))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "fluids"))

FILE_VERSION = "9.0"
MAX_TERMS = 56           # residual terms in all
MAX_SPECIAL_TERMS = 20
MAX_PH0_TERMS = 10
MAX_CPP_TERMS = 20
NORMAL_PRESSURE = 101.325  # kPa


class Fluid:
    """Names of one fluid, written by us: data file, fluid file, header names, family."""

    def __init__(self, data_name, file_name, short_name, long_name, synonym, family=""):
        self.data_name = data_name
        self.file_name = file_name
        self.short_name = short_name
        self.long_name = long_name
        self.synonym = synonym
        self.family = family


# In the order of the console's fluid table, then the fluids it does not list.
FLUIDS = [
    Fluid("r11", "r11", "R11", "trichlorofluoromethane", "R-11"),
    Fluid("r12", "r12", "R12", "dichlorodifluoromethane", "R-12"),
    Fluid("r13", "r13", "R13", "chlorotrifluoromethane", "R-13"),
    Fluid("argon", "argon", "Argon", "argon", "R-740"),
    Fluid("r14", "r14", "R14", "tetrafluoromethane", "R-14"),
    Fluid("methane", "methane", "Methane", "methane", "R-50", "n-alkane"),
    Fluid("r22", "r22", "R22", "chlorodifluoromethane", "R-22"),
    Fluid("r23", "r23", "R23", "trifluoromethane", "R-23"),
    Fluid("r32", "r32", "R32", "difluoromethane", "R-32"),
    Fluid("r113", "r113", "R113", "1,1,2-trichloro-1,2,2-trifluoroethane", "R-113"),
    Fluid("r114", "r114", "R114", "1,2-dichloro-1,1,2,2-tetrafluoroethane", "R-114"),
    Fluid("r115", "r115", "R115", "chloropentafluoroethane", "R-115"),
    Fluid("r123", "r123", "R123", "2,2-dichloro-1,1,1-trifluoroethane", "R-123"),
    Fluid("nitrogen", "nitrogen", "Nitrogen", "nitrogen", "R-728"),
    Fluid("r124", "r124", "R124", "1-chloro-1,2,2,2-tetrafluoroethane", "R-124"),
    Fluid("r125", "r125", "R125", "pentafluoroethane", "R-125"),
    Fluid("oxygen", "oxygen", "Oxygen", "oxygen", "R-732"),
    Fluid("r134a", "r134a", "R134a", "1,1,1,2-tetrafluoroethane", "R-134a"),
    Fluid("r141b", "r141b", "R141b", "1,1-dichloro-1-fluoroethane", "R-141b"),
    Fluid("r142b", "r142b", "R142b", "1-chloro-1,1-difluoroethane", "R-142b"),
    Fluid("water", "water", "Water", "water", "R-718"),
    Fluid("r143a", "r143a", "R143a", "1,1,1-trifluoroethane", "R-143a"),
    Fluid("r152a", "r152a", "R152a", "1,1-difluoroethane", "R-152a"),
    Fluid("r218", "r218", "R218", "octafluoropropane", "R-218"),
    Fluid("propane", "propane", "Propane", "propane", "R-290", "n-alkane"),
    Fluid("rc318", "rc318", "RC318", "octafluorocyclobutane", "R-C318"),
    Fluid("r227ea", "r227ea", "R227ea", "1,1,1,2,3,3,3-heptafluoropropane", "R-227ea"),
    Fluid("r236ea", "r236ea", "R236ea", "1,1,1,2,3,3-hexafluoropropane", "R-236ea"),
    Fluid("butane", "butane", "Butane", "n-butane", "R-600", "n-alkane"),
    Fluid("isobutane", "isobutane", "Isobutane", "2-methylpropane", "R-600a", "br-alkane"),
    Fluid("co2", "co2", "CO2", "carbon dioxide", "R-744"),
    Fluid("ammonia", "ammonia", "Ammonia", "ammonia", "R-717"),
    Fluid("r245ca", "r245ca", "R245ca", "1,1,2,2,3-pentafluoropropane", "R-245ca"),
    Fluid("r236fa", "r236fa", "R236fa", "1,1,1,3,3,3-hexafluoropropane", "R-236fa"),
    Fluid("propylene", "propylene", "Propylene", "propene", "R-1270", "n-alkene"),
    Fluid("r116", "r116", "R116", "hexafluoroethane", "R-116"),
    Fluid("ethane", "ethane", "Ethane", "ethane", "R-170", "n-alkane"),
    Fluid("r41", "r41", "R41", "fluoromethane", "R-41"),
    Fluid("helium", "helium", "Helium", "helium-4", "R-704"),
    Fluid("hydrogen", "hydrogen", "Hydrogen", "hydrogen (normal)", "R-702"),
    Fluid("r1234yf", "r1234yf", "R1234yf", "2,3,3,3-tetrafluoroprop-1-ene", "R-1234yf"),
    Fluid("r1234zee", "r1234zee", "R1234ze(E)", "trans-1,3,3,3-tetrafluoroprop-1-ene", "R-1234ze(E)"),
    Fluid("dodecane", "c12", "Dodecane", "n-dodecane", "C12", "n-alkane"),
    # the natural-gas components of the AGA8 detail method
    Fluid("pentane", "pentane", "Pentane", "n-pentane", "R-601", "n-alkane"),
    Fluid("isopentane", "isopentane", "Isopentane", "2-methylbutane", "R-601a", "br-alkane"),
    Fluid("hexane", "hexane", "Hexane", "n-hexane", "C6", "n-alkane"),
    Fluid("heptane", "heptane", "Heptane", "n-heptane", "C7", "n-alkane"),
    Fluid("octane", "octane", "Octane", "n-octane", "C8", "n-alkane"),
    Fluid("nonane", "nonane", "Nonane", "n-nonane", "C9", "n-alkane"),
    Fluid("decane", "decane", "Decane", "n-decane", "C10", "n-alkane"),
    Fluid("co", "co", "CO", "carbon monoxide", "R-630"),
    Fluid("h2s", "h2s", "H2S", "hydrogen sulfide", "R-1363"),
]

# Default reference state of h and s per fluid: the one the check tables of these
# fluids use; every other fluid takes "IIR".
REFERENCE_STATES = {name: "NBP" for name in (
    "argon", "dodecane", "helium", "hydrogen", "isobutane", "methane", "nitrogen",
    "oxygen", "propane", "r114", "r14", "water", "pentane", "isopentane", "hexane",
    "heptane", "octane", "nonane", "decane", "co", "h2s")}

# Our wording of the citations whose stored form names a publisher, society or place, or
# lost its details in the extraction; by fluid, the stored year must agree.
BOOK_1990 = "book (1990) doi:10.1007/978-3-662-02608-3"
MONOGRAPH_1992 = "monograph in an engineering progress-report series, 19 (1992)"
CITATIONS = {
    "r12": MONOGRAPH_1992,
    "r113": MONOGRAPH_1992,
    "r13": BOOK_1990,
    "r14": BOOK_1990,
    "r114": BOOK_1990,
    "rc318": BOOK_1990,
    "r124": "congress proceedings 582-589 (1995)",
    "ammonia": "conference proceedings (1993)",
    "helium": "equation communicated privately, not published in a journal (2019)",
    "propylene": "equation communicated privately, not published in a journal (2010)",
    # an extraction artefact: the equation cites two works
    "oxygen": ("Fluid Phase Equilib. 19 175-200 (1985) doi:10.1016/0378-3812(85)87016-3 "
               "with J. Phys. Chem. Ref. Data 20 917-1021 (1991) doi:10.1063/1.555897"),
}

# The ammonia equation of 2020 has rational-Gaussian terms that the file format cannot
# hold; the file carries the 1993 equation of the same data file.
ALTERNATIVE_EQUATION = {"ammonia": 0}


# ----------------------------------------------------------------------------------------
# Numbers and texts


def coef(x):
    """A published coefficient, written so that it reads back as the same double."""
    return repr(float(x))


def const(x):
    """A fluid constant; 15 digits drop the noise of the unit conversion."""
    text = "%.15g" % float(x)
    return text if any(c in text for c in ".en") else text + ".0"


def value_line(values, comment, width=40):
    text = "  ".join(values)
    return "%-*s  !%s" % (width, text, comment)


def citation(fluid_name, source):
    """Our citation of the equation whose stored source string is given."""
    text = CITATIONS.get(fluid_name)
    if text is None:
        text = source.replace("\\&", "&")
    elif fluid_name != "oxygen" and year_of(text) != year_of(source):
        raise ValueError("citation of %s: stored %r, ours %r" % (fluid_name, source, text))
    if "!" in text:
        raise ValueError("citation of %s contains '!': %s" % (fluid_name, text))
    return text


def year_of(text):
    match = re.search(r"\((\d{4})", text)
    return match.group(1) if match else ""


def plain_formula(formula):
    """C_{2}F_{4}H_{2} -> C2F4H2."""
    return re.sub(r"_\{(\d+)\}", lambda m: "" if m.group(1) == "1" else m.group(1), formula)


def round_up(x, digits=4):
    """x rounded up to the given number of significant digits."""
    scale = 10.0 ** (digits - 1 - math.floor(math.log10(x)))
    return math.ceil(x * scale - 1e-9) / scale


# ----------------------------------------------------------------------------------------
# The equation of a fluid and the constants derived from it


class Equation:
    """Everything the sections need: the selected equation and its constants."""

    def __init__(self, fluid, data):
        self.fluid = fluid
        self.data = data
        constants = data["constants"]
        self.notes = []
        alternative = ALTERNATIVE_EQUATION.get(fluid.data_name)
        if alternative is None:
            self.source = data["eos"]["source"]
            self.ideal_source = data["ideal_gas"]["source"]
            self.residual_terms = data["eos"]["residual_terms"]
            self.ideal_terms = data["ideal_gas"]["terms"]
            self.t_red = constants["reducing"]["T_K"]
            self.rho_red = constants["reducing"]["rho_mol_per_L"]
            self.gas_constant = constants["gas_constant_J_per_mol_K"]
        else:
            alt = data["eos_alternatives"][alternative]
            self.source = self.ideal_source = alt["source"]
            self.residual_terms = alt["residual_terms"]
            self.ideal_terms = alt["ideal_gas_terms"]
            self.t_red = alt["reducing"]["T_K"]
            self.rho_red = alt["reducing"]["rho_mol_per_L"]
            self.gas_constant = alt["gas_constant_J_per_mol_K"]
        self.residual = json_eos.ResidualEquation(self.residual_terms, self.t_red, self.rho_red,
                                                  self.gas_constant)
        self.molar_mass = constants["molar_mass_g_per_mol"]
        self.triple_point = constants["triple_point_T_K"]
        self.acentric = constants["acentric_factor"]
        self.t_max = constants["T_max_K"]
        self.p_max = constants["p_max_kPa"]
        self._set_critical_point(alternative)
        self._set_lowest_state(alternative)
        self._set_normal_boiling_point()
        self._set_density_limit()

    def _set_critical_point(self, alternative):
        critical = self.data["constants"]["critical"]
        if alternative is None:
            self.t_crit = critical["T_K"]
            self.p_crit = critical["p_kPa"]
            self.rho_crit = critical["rho_mol_per_L"]
            return
        # The reducing point of the older equation is its critical point.
        self.t_crit = self.t_red
        self.rho_crit = self.rho_red
        self.p_crit = self.residual.pressure(self.t_red, self.rho_red)
        self.notes.append("Critical point: the reducing point of this equation, with the pressure "
                          "the equation gives there.")

    def _set_lowest_state(self, alternative):
        """Lower temperature limit and the saturated liquid there."""
        constants = self.data["constants"]
        lowest = self.data["ancillaries"]["pS"]["Tmin"]
        # The data list the saturated liquid at the lowest saturation temperature of the
        # equation, which lies above the triple point for a few fluids.
        self.t_min = lowest if lowest > self.triple_point + 1e-6 else self.triple_point
        self.p_lowest = constants["triple_liquid"]["p_kPa"]
        self.rho_lowest = constants["triple_liquid"]["rho_mol_per_L"]
        if self.t_min > self.triple_point:
            self.notes.append("Lower temperature limit: the lowest saturation temperature of the "
                              "equation (%s K), above the triple point; the triple-point pressure "
                              "and density below are those of the saturated liquid there."
                              % const(self.t_min))
        # The stored state belongs to a faulty ancillary (r1234yf) or to another equation
        # (ammonia): take the saturated liquid of this equation instead.
        if alternative is not None or self.fluid.data_name == "r1234yf":
            self.p_lowest, self.rho_lowest, _ = self._saturation(self.t_min)
            self.notes.append("Triple-point pressure and density: the saturated liquid of this "
                              "equation at %s K." % const(self.t_min))

    def _saturation(self, t):
        """(p, liquid density, vapour density) of the equation at t, from the ancillaries."""
        anc = self.data["ancillaries"]
        sat = self.residual.saturation(t, json_eos.ancillary(anc["rhoL"], t) / 1000.0,
                                       json_eos.ancillary(anc["rhoV"], t) / 1000.0)
        if sat is None:
            raise RuntimeError("no saturation state at %g K for %s" % (t, self.fluid.data_name))
        return sat

    def _set_normal_boiling_point(self):
        if self.p_lowest >= NORMAL_PRESSURE:
            # No liquid at normal pressure (carbon dioxide sublimes).
            self.t_nbp = self.t_min
            self.notes.append("Normal boiling point: the fluid has no liquid at 101.325 kPa; the "
                              "triple-point temperature stands in its place.")
            return
        self.t_nbp = _root_in_inverse_temperature(
            lambda t: math.log(self._saturation(t)[0] / NORMAL_PRESSURE),
            self.t_min, 0.98 * self.t_crit)

    def _set_density_limit(self):
        """Largest density of the equation within its temperature and pressure limits.

        Along the upper pressure limit, or along the melting line where the data give one
        and it lies below that limit, from the lower temperature limit upward.
        """
        melting = self.data["ancillaries"].get("melting_line")
        rho = self.rho_lowest
        best = rho
        steps = 400
        t_top = min(self.t_max, 3.0 * self.t_crit)
        for k in range(steps + 1):
            t = self.t_min + (t_top - self.t_min) * k / steps
            p = self.p_max
            if melting is not None:
                p_melt = _melting_pressure(melting, t)
                if p_melt is not None:
                    p = min(p, p_melt)
            found = self.residual.density(t, p, rho)
            if found is None:
                continue
            rho = found
            best = max(best, found)
        self.rho_max = round_up(best)
        where = "the melting line or the upper pressure limit" if melting else "the upper pressure limit"
        self.notes.append("Upper density limit: our choice, the largest liquid density of the "
                          "equation along %s above the lower temperature limit, rounded up "
                          "(%s mol/L; the saturated liquid there has %s mol/L)."
                          % (where, const(self.rho_max), const(round(self.rho_lowest, 6))))


def _root_in_inverse_temperature(f, t_low, t_high):
    """Root of f(T) between t_low and t_high by bisection in 1/T."""
    a, b = 1.0 / t_high, 1.0 / t_low
    fa = f(t_high)
    if fa * f(t_low) > 0.0:
        raise RuntimeError("no root between %g and %g K" % (t_low, t_high))
    while b - a > 1e-15 * b:
        m = 0.5 * (a + b)
        fm = f(1.0 / m)
        if fm == 0.0:
            break
        if (fm > 0.0) == (fa > 0.0):
            a, fa = m, fm
        else:
            b = m
    return 2.0 / (a + b)


def _melting_pressure(melting, t):
    """Melting pressure in kPa at t, or None outside the parts of the line."""
    for part in melting["parts"]:
        lo, hi = sorted((part["T_min"], part["T_max"]))
        if lo <= t <= hi:
            return _melting_part_pressure(melting["type"], part, t)
    return None


def _melting_part_pressure(kind, part, t):
    """Melting pressure in kPa at t of one part of a published line."""
    if kind == "Simon":
        p = part["p_0"] + part["a"] * ((t / part["T_0"]) ** part["c"] - 1.0)
    elif kind == "polynomial_in_Tr":
        p = part["p_0"] * (1.0 + sum(a * ((t / part["T_0"]) ** e - 1.0)
                                     for a, e in zip(part["a"], part["t"])))
    elif kind == "polynomial_in_Theta":
        p = part["p_0"] * (1.0 + sum(a * (t / part["T_0"] - 1.0) ** e
                                     for a, e in zip(part["a"], part["t"])))
    else:
        raise ValueError("unknown melting line type " + kind)
    return p / 1000.0


# ----------------------------------------------------------------------------------------
# Sections


def comment_lines(text, width=92):
    """A note as "?" comment lines of at most width characters."""
    lines, line = [], ""
    for word in text.split():
        if line and len(line) + 1 + len(word) > width:
            lines.append("?" + line)
            line = word
        else:
            line = word if not line else line + " " + word
    if line:
        lines.append("?" + line)
    return lines


def header_section(eq):
    fluid = eq.fluid
    lines = [
        "%-22s!short name" % fluid.short_name,
        "%-22s!CAS number" % eq.data["cas"],
        fluid.long_name,
        plain_formula(eq.data["formula"]),
        fluid.synonym,
        value_line([const(eq.molar_mass)], "molar mass [g/mol]", 20),
        value_line([const(eq.triple_point)], "triple point temperature [K]", 20),
        value_line([const(round(eq.t_nbp, 6))], "normal boiling point [K]", 20),
        value_line([const(eq.t_crit)], "critical temperature [K]", 20),
        value_line([const(round(eq.p_crit, 6))], "critical pressure [kPa]", 20),
        value_line([const(eq.rho_crit)], "critical density [mol/L]", 20),
        value_line([const(eq.acentric)], "acentric factor", 20),
        value_line(["0.0"], "dipole moment [debye]; not in our data", 20),
        "%-22s!default reference state" % REFERENCE_STATES.get(fluid.data_name, "IIR"),
        value_line([FILE_VERSION], "version number", 20),
    ]
    if fluid.family:
        lines.append("%-22s!family" % fluid.family)
    lines.append("Equation of state: " + citation(fluid.data_name, eq.source))
    if eq.ideal_source != eq.source:
        lines.append("Ideal-gas part: " + citation(fluid.data_name, eq.ideal_source))
    lines.append("")
    return lines


def limits_lines(eq):
    return [
        value_line([const(eq.t_min)], "lower temperature limit [K]", 20),
        value_line([const(eq.t_max)], "upper temperature limit [K]", 20),
        value_line([const(eq.p_max)], "upper pressure limit [kPa]", 20),
        value_line([const(eq.rho_max)], "maximum density [mol/L]", 20),
    ]


def residual_term_lines(eq):
    """Term lines (a, t, d, l, g), special lines (a, t, d, l, crt1..crt8) and notes."""
    terms, specials, notes = [], [], []
    for block in eq.residual_terms:
        kind = block["type"]
        count = len(block["n"])
        if kind == "ResidualHelmholtzPower":
            for i in range(count):
                terms.append((block["n"][i], block["t"][i], block["d"][i], block["l"][i], 1.0))
        elif kind == "ResidualHelmholtzExponential":
            for i in range(count):
                l_exp, g = block["l"][i], block["g"][i]
                if l_exp > 0 and g != 0:
                    terms.append((block["n"][i], block["t"][i], block["d"][i], l_exp, g))
                else:
                    terms.append((block["n"][i], block["t"][i], block["d"][i], 0, 1.0))
        elif kind == "ResidualHelmholtzDoubleExponential":
            for i in range(count):
                n, t, d, l_exp, m = (block[k][i] for k in ("n", "t", "d", "l", "m"))
                if m == 0:
                    terms.append((n, t, d, l_exp, 1.0))
                else:
                    # a zero exponent drops its part of the exponential: coefficient 0
                    specials.append((n, t, d, l_exp, m, -1.0 if l_exp > 0 else 0.0, -1.0,
                                     0.0, 0.0, 0.0, 0.0, 0.0))
            notes.append("Terms a tau^t delta^d exp(-delta^l - tau^m) as special lines: a, t, "
                         "d, l, then m, -1, -1, 0 (tau centre), 0 (delta centre), 0, 0, 0.")
        elif kind == "ResidualHelmholtzGaussian":
            for i in range(count):
                specials.append((block["n"][i], block["t"][i], block["d"][i], 2.0, 2.0,
                                 -block["eta"][i], -block["beta"][i], block["gamma"][i],
                                 block["epsilon"][i], 0.0, 0.0, 0.0))
            notes.append("Gaussian terms a tau^t delta^d exp(-eta (delta - eps)^2 - beta "
                         "(tau - gamma)^2) as special lines: a, t, d, 2, then 2, -eta, -beta, "
                         "gamma, eps, 0, 0, 0.")
        elif kind == "ResidualHelmholtzNonAnalytic":
            for i in range(count):
                specials.append((block["n"][i], 0.0, 1.0, 2.0, 0.0, block["b"][i],
                                 block["beta"][i], block["A"][i], block["C"][i], block["D"][i],
                                 block["B"][i], block["a"][i]))
            notes.append("Non-analytic terms a Delta^b delta psi as special lines: a, 0, 1, 2, "
                         "then 0, b, beta, A, C, D, B, a.")
        else:
            raise ValueError("%s: term type %s has no form in the file"
                             % (eq.fluid.data_name, kind))
    if len(terms) + len(specials) > MAX_TERMS or len(specials) > MAX_SPECIAL_TERMS:
        raise ValueError("%s: too many residual terms" % eq.fluid.data_name)
    return terms, specials, notes


def ideal_gas_model(eq):
    """"CPP" when the ideal-gas part is given as a heat capacity, else "PH0"."""
    kinds = {term["type"] for term in eq.ideal_terms}
    if kinds & {"IdealGasHelmholtzCP0Constant", "IdealGasHelmholtzCP0PolyT",
                 "IdealGasHelmholtzCP0AlyLee"}:
        return "CPP"
    return "PH0"


def eos_section(eq):
    fluid = eq.fluid
    terms, specials, notes = residual_term_lines(eq)
    columns = 5 if any(term[4] != 1.0 for term in terms) else 4
    lines = ["#EOS               !equation of state",
             "FEQ  Helmholtz equation of state for %s (%s)."
             % (fluid.short_name, year_of(citation(fluid.data_name, eq.source)))]
    lines += comment_lines("Residual Helmholtz energy: " + citation(fluid.data_name, eq.source))
    if fluid.data_name == "ammonia":
        lines += comment_lines("The 2020 equation of this fluid, J. Phys. Chem. Ref. Data (2020), "
                               "has rational-Gaussian terms that the file format cannot hold; "
                               "this file carries the 1993 equation with its own reducing "
                               "values, gas constant and ideal-gas part.")
    if columns == 5:
        lines += comment_lines("Term lines: a, t, d, l, g for a tau^t delta^d exp(-g delta^l); "
                               "l = 0 means no exponential factor.")
    else:
        lines += comment_lines("Term lines: a, t, d, l for a tau^t delta^d exp(-delta^l); "
                               "l = 0 means no exponential factor.")
    for note in notes + eq.notes:
        lines += comment_lines(note)
    lines.append("!end of info")
    lines += limits_lines(eq)
    lines += [
        value_line([ideal_gas_model(eq)], "ideal-gas model", 20),
        value_line([const(eq.molar_mass)], "molar mass [g/mol]", 20),
        value_line([const(eq.triple_point)], "triple point temperature [K]", 20),
        value_line([const(eq.p_lowest)], "pressure at the triple point [kPa]", 20),
        value_line([const(eq.rho_lowest)], "density at the triple point [mol/L]", 20),
        value_line([const(round(eq.t_nbp, 6))], "normal boiling point temperature [K]", 20),
        value_line([const(eq.acentric)], "acentric factor", 20),
        value_line([const(eq.t_crit), const(round(eq.p_crit, 6)), const(eq.rho_crit)],
                   "critical temperature [K], pressure [kPa], density [mol/L]"),
        value_line([const(eq.t_red), const(eq.rho_red)],
                   "reducing temperature [K], density [mol/L]"),
        value_line([const(eq.gas_constant)], "gas constant [J/(mol K)]", 20),
        value_line([str(len(terms)), str(columns), str(len(specials)), "0", "0", "0"],
                   "term lines, values per term line, special lines, 3 spare counts"),
    ]
    for term in terms:
        lines.append("  ".join("%-24s" % coef(x) for x in term[:columns]).rstrip())
    for special in specials:
        lines.append("  ".join("%-12s" % coef(x) for x in special).rstrip())
    return lines


def ph0_section(eq):
    fluid = eq.fluid
    logs, powers, plancks = [], [], []
    for term in eq.ideal_terms:
        kind = term["type"]
        if kind == "IdealGasHelmholtzLead":
            powers += [(term["a1"], 0.0), (term["a2"], 1.0)]
        elif kind == "IdealGasHelmholtzLogTau":
            logs.append((term["a"], 1.0))
        elif kind == "IdealGasHelmholtzPower":
            powers += list(zip(term["n"], term["t"]))
        elif kind == "IdealGasHelmholtzPlanckEinstein":
            plancks += [(n, -t) for n, t in zip(term["n"], term["t"])]
        elif kind == "IdealGasHelmholtzPlanckEinsteinFunctionT":
            plancks += [(n, -v / term["Tcrit"]) for n, v in zip(term["n"], term["v"])]
        else:
            raise ValueError("%s: ideal-gas term %s has no PH0 form" % (fluid.data_name, kind))
    # a zero coefficient adds nothing
    logs, powers, plancks = ([t for t in group if t[0] != 0.0] for group in (logs, powers, plancks))
    if len(logs) + len(powers) + len(plancks) > MAX_PH0_TERMS:
        raise ValueError("%s: too many ideal-gas terms" % fluid.data_name)
    lines = ["#AUX               !ideal-gas heat capacity model",
             "PH0  Helmholtz energy ideal-gas function for %s (%s)."
             % (fluid.short_name, year_of(citation(fluid.data_name, eq.ideal_source)))]
    lines += comment_lines("Ideal-gas Helmholtz energy: " + citation(fluid.data_name, eq.ideal_source))
    lines += comment_lines("alpha0 = ln(delta) + sum of a ln(tau^b), a tau^b and "
                           "a ln(1 - exp(b tau)), with tau and delta of the equation of state.")
    lines.append("!end of info")
    lines += limits_lines(eq)
    lines.append(value_line([str(len(logs)), str(len(powers)), str(len(plancks)), "0", "0", "0",
                             "0", "0"], "ln(tau), tau^b, ln(1-exp(b tau)), ln cosh, ln sinh, 3 spare"))
    for a, b in logs + powers + plancks:
        lines.append("%-24s  %s" % (coef(a), coef(b)))
    return lines


def cpp_section(eq):
    fluid = eq.fluid
    constant = 1.0
    polynomial, planck, cosh, sinh = [], [], [], []
    term_tc = set()
    for term in eq.ideal_terms:
        kind = term["type"]
        if kind == "IdealGasHelmholtzLead":
            continue  # integration constants: the reference state sets them
        if kind == "IdealGasHelmholtzLogTau":
            constant += term["a"]
        elif kind == "IdealGasHelmholtzCP0Constant":
            constant += term["cp_over_R"]
            term_tc.add(term["Tc"])
        elif kind == "IdealGasHelmholtzCP0PolyT":
            polynomial += list(zip(term["c"], term["t"]))
            term_tc.add(term["Tc"])
        elif kind == "IdealGasHelmholtzPlanckEinstein":
            planck += [(n, t * eq.t_red) for n, t in zip(term["n"], term["t"])]
        elif kind == "IdealGasHelmholtzPlanckEinsteinFunctionT":
            planck += [(n, v * eq.t_red / term["Tcrit"]) for n, v in zip(term["n"], term["v"])]
        elif kind == "IdealGasHelmholtzCP0AlyLee":
            # c0 + c1 ((c2/T)/sinh(c2/T))^2 + c3 ((c4/T)/cosh(c4/T))^2, T in K
            c = term["c"]
            constant += c[0]
            if c[1] != 0.0:
                sinh.append((c[1] * c[2] ** 2, c[2]))
            if c[3] != 0.0:
                cosh.append((c[3] * c[4] ** 2, c[4]))
        else:
            raise ValueError("%s: ideal-gas term %s has no CPP form" % (fluid.data_name, kind))
    if constant != 0.0:
        polynomial.insert(0, (constant, 0.0))
    if len(term_tc) > 1:
        raise ValueError("%s: heat-capacity terms with different temperatures" % fluid.data_name)
    # The terms take T from tau with their own temperature: T_term = T Tc / Tred.
    tc = term_tc.pop() if term_tc else eq.t_red
    t_scale = 1.0 if tc == eq.t_red else eq.t_red / tc
    if (cosh or sinh) and t_scale != 1.0:
        raise ValueError("%s: hyperbolic terms with a scaled temperature" % fluid.data_name)
    if len(polynomial) + len(planck) + len(cosh) + len(sinh) > MAX_CPP_TERMS:
        raise ValueError("%s: too many heat-capacity terms" % fluid.data_name)
    lines = ["#AUX               !ideal-gas heat capacity model",
             "CPP  ideal gas heat capacity function for %s (%s)."
             % (fluid.short_name, year_of(citation(fluid.data_name, eq.ideal_source)))]
    lines += comment_lines("Ideal-gas heat capacity: " + citation(fluid.data_name, eq.ideal_source))
    if cosh or sinh:
        lines += comment_lines("cp0 = R (sum of c (T/Tr)^t + sum of c T^-2 cosh(theta/T)^-2 + "
                               "sum of c T^-2 sinh(theta/T)^-2), with R the gas constant of the "
                               "equation of state; hyperbolic lines: c, -2, theta, -1, -2.")
    else:
        lines += comment_lines("cp0 = R (sum of c (T/Tr)^t + sum of c u^2 exp(u)/(exp(u) - 1)^2, "
                               "u = theta/T), with R the gas constant of the equation of state.")
    if t_scale != 1.0:
        lines += comment_lines("The published polynomial takes T with the temperature %s K in "
                               "place of the reducing temperature %s K, so T enters scaled by "
                               "Tr = %s K." % (const(tc), const(eq.t_red), const(t_scale)))
    lines.append("!end of info")
    lines += limits_lines(eq)
    lines.append(value_line([coef(t_scale), const(eq.gas_constant)],
                            "reducing temperature [K], reducing cp0 [J/(mol K)]"))
    lines.append(value_line([str(len(polynomial)), str(len(planck)), str(len(cosh)),
                             str(len(sinh)), "0", "0", "0"],
                            "polynomial, Planck-Einstein, cosh, sinh terms, 3 spare"))
    for c, t in polynomial:
        lines.append("%-24s  %s" % (coef(c), coef(t)))
    for c, theta in planck:
        lines.append("%-24s  %s" % (coef(c), const(theta)))
    for c, theta in cosh + sinh:
        lines.append("%-24s  %-4s  %-14s  %-4s  %s" % (coef(c), "-2.0", const(theta), "-1.0",
                                                       "-2.0"))
    return lines


# ----------------------------------------------------------------------------------------
# Ancillary equations, melting and sublimation lines
#
# Section body as the readers take it: lower and upper temperature limit, two lines that are
# not read, the reducing temperature and value, six counts, one coefficient and exponent per
# line. theta = 1 - T/Tr; odd form digits take theta itself.

MAX_ANCILLARY_TERMS = 15
MAX_LINE_TERMS = 8
DENSITY_FIT_LIMIT = 0.995  # the published accuracy holds up to this fraction of Tmax

# Published vapour-pressure ancillaries that are off by several per cent (r1234yf up to 112 %
# at the triple point): fit our own to the saturation table, with these exponents of theta;
# the second value is the published ancillary's largest deviation, per cent.
FITTED_VAPOUR_PRESSURE = {"r1234yf": ((1.0, 1.5, 2.0, 5.0, 6.5, 10.0), "112"),
                          "hexane": ((1.0, 1.5, 2.0, 5.0, 6.5, 10.0), "2.4"),
                          "octane": ((1.0, 1.5, 2.0, 5.0, 6.5, 10.0), "10")}

RELEASE_2011 = ("the international release on the pressure along the melting and sublimation "
                "curves of ordinary water substance (2011)")
MELTING_SOURCES = {"(1982)": "technical report (1982)", "(2011)": RELEASE_2011}

# Published melting lines that do not meet the triple point of the equation of state.
MELTING_LINE_OFF_THE_TRIPLE_POINT = {"hydrogen"}

# The sublimation line of that release (not in the reference data):
# ln(p/pt) = (Tt/T) sum of a (T/Tt)^b.
WATER_SUBLIMATION = {"T_t": 273.16, "p_t_kPa": 0.611657, "T_min": 50.0,
                     "a": (-21.2144006, 27.3203819, -6.10598130),
                     "b": (0.00333333333, 1.20666667, 1.70333333)}


def saturation_table(data_dir, fluid):
    """Rows (T, p, rho_liquid, rho_vapour) of the dense saturation table of the equation."""
    path = os.path.join(data_dir, "..", "saturation", fluid.data_name + ".tsv")
    rows = []
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            if line[:1].isdigit():
                rows.append(tuple(float(v) for v in line.split()))
    return rows


def percent(x):
    return "%.2g %%" % (100.0 * x) if x >= 1e-4 else "%.1g %%" % (100.0 * x)


class Ancillary:
    """One saturation ancillary in the units of the file: form digit, terms, reducing values."""

    def __init__(self, digit, t_red, z, terms, t_min, t_max):
        self.digit, self.t_red, self.z, self.terms = digit, t_red, z, terms
        self.t_min, self.t_max = t_min, t_max

    @classmethod
    def published(cls, curve):
        if curve["type"] == "rhoLnoexp":
            digit = 1
        else:
            digit = 5 if curve["using_tau_r"] else 3
        terms = list(zip(curve["n"], curve["t"]))
        if len(terms) > MAX_ANCILLARY_TERMS:
            raise ValueError("too many ancillary terms")
        return cls(digit, curve["T_r"], curve["reducing_value"] / 1000.0, terms,
                   curve["Tmin"], curve["Tmax"])

    def value(self, t):
        theta = abs(1.0 - t / self.t_red)
        s = sum(a * theta ** e for a, e in self.terms)
        if self.digit == 1:
            return self.z * (1.0 + s)
        if self.digit == 3:
            return self.z * math.exp(s)
        return self.z * math.exp(s * self.t_red / t)

    def deviations(self, rows, column, t_crit):
        """Largest relative deviation from the table up to DENSITY_FIT_LIMIT Tmax, and above."""
        inner = outer = 0.0
        for row in rows:
            t = row[0]
            if t < self.t_min - 1e-9 or t > t_crit:
                continue
            dev = abs(self.value(t) / row[column] - 1.0)
            if t <= DENSITY_FIT_LIMIT * self.t_max:
                inner = max(inner, dev)
            else:
                outer = max(outer, dev)
        return inner, outer


def _least_squares(rows, columns):
    """Coefficients c minimising the sum of (b - sum of c A)^2 over rows (A..., b)."""
    n = len(columns)
    m = [[sum(r[i] * r[j] for r in rows) for j in range(n)] + [sum(r[i] * r[n] for r in rows)]
         for i in range(n)]
    for i in range(n):
        pivot = max(range(i, n), key=lambda k: abs(m[k][i]))
        m[i], m[pivot] = m[pivot], m[i]
        for k in range(n):
            if k != i:
                f = m[k][i] / m[i][i]
                m[k] = [a - f * b for a, b in zip(m[k], m[i])]
    return [m[i][n] / m[i][i] for i in range(n)]


def fitted_vapour_pressure(eq, rows, exponents):
    """Our form-5 vapour pressure fitted to the table in ln p, reduced by the critical point."""
    t_c, p_c = eq.t_crit, eq.p_crit
    design = []
    for t, p, _, _ in rows:
        theta = 1.0 - t / t_c
        if theta <= 0.0:
            continue
        design.append([t_c / t * theta ** e for e in exponents] + [math.log(p / p_c)])
    coefficients = _least_squares(design, exponents)
    return Ancillary(5, t_c, p_c, list(zip(coefficients, exponents)), eq.t_min, t_c)


FORM_TEXT = {
    1: "Y = Z (1 + sum of a theta^t)",
    3: "Y = Z exp(sum of a theta^t)",
    5: "Y = Z exp((Tr/T) sum of a theta^t)",
}


def ancillary_section(eq, keyword, quantity, unit, anc, notes, accuracy):
    """A "PS ", "DL " or "DV " section; the keyword is also the prefix of the model code."""
    fluid = eq.fluid
    code = "%s%d" % (keyword, anc.digit)
    lines = ["#%-3s               !%s equation" % (keyword, quantity),
             "%s  %s equation of %s" % (code, quantity, fluid.short_name)]
    for note in notes:
        lines += comment_lines(note)
    lines += comment_lines("%s in %s, theta = 1 - T/Tr, with the reducing values Tr and Z below."
                           % (FORM_TEXT[anc.digit], unit))
    lines += comment_lines(accuracy)
    lines.append("!end of info")
    lines += [
        value_line([const(round(anc.t_min, 6))], "lower temperature limit [K]", 20),
        value_line([const(round(anc.t_max, 6))], "upper temperature limit [K]", 20),
        value_line(["0.0"], "(not used)", 20),
        value_line(["0.0"], "(not used)", 20),
        value_line([const(anc.t_red), const(anc.z)],
                   "reducing temperature [K], reducing value [%s]" % unit),
        value_line([str(len(anc.terms)), "0", "0", "0", "0", "0"], "terms, 5 spare counts"),
    ]
    for a, e in anc.terms:
        lines.append("%-24s  %s" % (coef(a), coef(e)))
    return lines


def published_source(eq):
    """Where the published ancillaries come from, for the comment lines."""
    if eq.fluid.data_name in ALTERNATIVE_EQUATION:
        primary = eq.data["eos"]["source"].replace("\\&", "&")
    else:
        primary = citation(eq.fluid.data_name, eq.data["eos"]["source"])
    if "!" in primary:
        raise ValueError("citation of %s contains '!': %s" % (eq.fluid.data_name, primary))
    text = ("Published ancillary equation of the equation of state %s, fitted to its "
            "saturation states." % primary)
    if eq.fluid.data_name in ALTERNATIVE_EQUATION:
        text += (" That is the later equation of this fluid, not the one this file carries; the "
                 "two differ by about 0.5 %.")
    return text


def accuracy_note(anc, rows, column, t_crit):
    inner, outer = anc.deviations(rows, column, t_crit)
    last = max(row[0] for row in rows if row[0] <= t_crit)
    text = ("Largest deviation from the saturation table of the equation: %s from %s K to %s K"
            % (percent(inner), const(round(anc.t_min, 3)),
               const(round(DENSITY_FIT_LIMIT * anc.t_max, 1))))
    if outer > 0.0:
        text += ", %s above, up to %s K" % (percent(outer), const(round(last, 3)))
    return text + "."


def ps_section(eq, rows):
    exponents, published_deviation = FITTED_VAPOUR_PRESSURE.get(eq.fluid.data_name, (None, ""))
    if exponents is None:
        anc = Ancillary.published(eq.data["ancillaries"]["pS"])
        notes = [published_source(eq)]
    else:
        anc = fitted_vapour_pressure(eq, rows, exponents)
        notes = ["Our fit to the saturation table of the equation of state (%s); the published "
                 "ancillary of this fluid deviates from the equation by up to %s %% and is not "
                 "used. Least squares in ln P, Tr and Z the critical point of this file."
                 % (citation(eq.fluid.data_name, eq.source), published_deviation)]
    return ancillary_section(eq, "PS", "vapor pressure", "kPa", anc, notes,
                             accuracy_note(anc, rows, 1, eq.t_crit))


def dl_section(eq, rows):
    anc = Ancillary.published(eq.data["ancillaries"]["rhoL"])
    return ancillary_section(eq, "DL", "saturated liquid density", "mol/L", anc,
                             [published_source(eq)], accuracy_note(anc, rows, 2, eq.t_crit))


def dv_section(eq, rows):
    anc = Ancillary.published(eq.data["ancillaries"]["rhoV"])
    return ancillary_section(eq, "DV", "saturated vapor density", "mol/L", anc,
                             [published_source(eq)], accuracy_note(anc, rows, 3, eq.t_crit))


def line_lines(t_min, t_max, t_red, p_red, groups):
    """The body of a melting or sublimation section; groups: terms in Tr, Tr - 1, ln Tr."""
    count = sum(len(g) for g in groups)
    if count > MAX_LINE_TERMS:
        raise ValueError("too many melting or sublimation terms")
    lines = [
        value_line([const(round(t_min, 6))], "lower temperature limit [K]", 20),
        value_line([const(round(t_max, 6))], "upper temperature limit [K]", 20),
        value_line(["0.0"], "(not used)", 20),
        value_line(["0.0"], "(not used)", 20),
        value_line([const(t_red), const(p_red)], "reducing temperature [K], pressure [kPa]"),
        value_line([str(len(groups[0])), str(len(groups[1])), str(len(groups[2])), "0", "0", "0"],
                   "terms in Tr, in Tr - 1, in ln(Tr); 3 spare counts"),
    ]
    for group in groups:
        for a, e in group:
            lines.append("%-24s  %s" % (coef(a), coef(e)))
    return lines


def melting_source(melting):
    source = melting["source"]
    text = MELTING_SOURCES.get(source, source)
    if "!" in text:
        raise ValueError("melting source contains '!': " + text)
    return text


def water_melting_section(melting):
    lines = ["#MLT               !melting line",
             "MLW  melting line of water (2011)"]
    lines += comment_lines("Melting pressure: the built-in curves of ice Ih, III, V, VI and VII of "
                           + RELEASE_2011 + ".")
    ice_vi = [part for part in melting["parts"] if part["T_0"] == 273.31]
    if ice_vi and ice_vi[0]["p_0"] != 632.4e6:
        lines += comment_lines("The reference data give %s MPa for the ice VI reducing pressure; "
                               "the release and the built-in curves have 632.4 MPa."
                               % const(ice_vi[0]["p_0"] / 1e6))
    lines.append("!end of info")
    return lines + line_lines(251.165, 715.0, 273.16, 0.611657, ([], [], []))


def melting_section(eq):
    melting = eq.data["ancillaries"].get("melting_line")
    if melting is None:
        return []
    fluid = eq.fluid
    if fluid.data_name == "water":
        return water_melting_section(melting)
    kind = melting["type"]
    part = melting["parts"][0]
    notes = []
    t_0, p_0 = part["T_0"], part["p_0"] / 1000.0
    if kind == "Simon":
        # p0 + a ((T/T0)^c - 1) = a (p0/a - 1 + (T/T0)^c)
        p_red = part["a"] / 1000.0
        groups = ([(part["p_0"] / part["a"] - 1.0, 0.0), (1.0, part["c"])], [], [])
        form = "p0 + a ((T/T0)^c - 1), here with Tr = T0, Pr = a and the constant term p0/a - 1"
    elif kind == "polynomial_in_Tr":
        p_red = p_0
        groups = ([(1.0 - sum(part["a"]), 0.0)] + list(zip(part["a"], part["t"])), [], [])
        form = ("p0 (1 + sum of a ((T/T0)^t - 1)), here with Tr = T0, Pr = p0 and the constant "
                "term 1 - sum of a")
    elif kind == "polynomial_in_Theta":
        p_red = p_0
        groups = ([(1.0, 0.0)], list(zip(part["a"], part["t"])), [])
        form = "p0 (1 + sum of a (T/T0 - 1)^t), here with Tr = T0 and Pr = p0"
    else:
        raise ValueError("%s: melting line type %s has no form" % (fluid.data_name, kind))
    t_min, t_max = sorted((part["T_min"], part["T_max"]))
    if len(melting["parts"]) > 1:
        upper = melting["parts"][1]
        junction = t_max
        notes.append("The published line has a second part from %s K to %s K, which does not "
                     "join the first (%s MPa against %s MPa at %s K); one equation cannot hold "
                     "both, so this section carries the first part alone."
                     % (const(min(upper["T_min"], upper["T_max"])),
                        const(max(upper["T_min"], upper["T_max"])),
                        "%.0f" % (_melting_part_pressure(kind, part, junction) / 1000.0),
                        "%.0f" % (_melting_part_pressure(kind, upper, junction) / 1000.0),
                        const(junction)))
    if fluid.data_name in MELTING_LINE_OFF_THE_TRIPLE_POINT:
        at_triple = _melting_part_pressure(kind, part, eq.triple_point)
        notes.append("At the triple point (%s K) the published line gives %.3g MPa, far above "
                     "the triple-point pressure (%.3g kPa); it is carried unchanged."
                     % (const(eq.triple_point), at_triple / 1000.0, eq.p_lowest))
    lines = ["#MLT               !melting line",
             "ML1  melting line of %s (%s)" % (fluid.short_name, year_of(melting_source(melting)))]
    lines += comment_lines("Melting pressure: " + melting_source(melting) + ".")
    lines += comment_lines("P = Pr (sum of a (T/Tr)^t + sum of a (T/Tr - 1)^t + sum of a "
                           "ln(T/Tr)^t). The published form is " + form + ".")
    for note in notes:
        lines += comment_lines(note)
    lines.append("!end of info")
    return lines + line_lines(t_min, t_max, t_0, p_red, groups)


def sublimation_section(eq):
    if eq.fluid.data_name != "water":
        return []
    w = WATER_SUBLIMATION
    lines = ["#SBL               !sublimation line",
             "SB3  sublimation line of water (2011)"]
    lines += comment_lines("Sublimation pressure: " + RELEASE_2011 + "; the reference data of "
                           "this library do not carry it.")
    lines += comment_lines("P = Pr exp((Tr/T) sum of a (T/Tr)^t).")
    lines.append("!end of info")
    return lines + line_lines(w["T_min"], w["T_t"], w["T_t"], w["p_t_kPa"],
                              (list(zip(w["a"], w["b"])), [], []))


def boundary_sections(eq, rows):
    """The ancillary, melting and sublimation sections, each after a separator."""
    lines = []
    for section in (ps_section(eq, rows), dl_section(eq, rows), dv_section(eq, rows),
                    melting_section(eq), sublimation_section(eq)):
        if section:
            lines += separator() + section
    return lines


def end_section():
    # After an "@" marker the reader takes a model line and one closing line.
    return ["@END", "c-----------------------------------------------------------------------",
            "!end of file"]


def separator():
    return ["!" + "-" * 79]


def write_fluid_file(fluid, data_dir, out_dir):
    with open(os.path.join(data_dir, fluid.data_name + ".json"), encoding="utf-8") as handle:
        data = json.load(handle)
    eq = Equation(fluid, data)
    lines = header_section(eq)
    lines += separator() + eos_section(eq)
    lines += separator()
    lines += cpp_section(eq) if ideal_gas_model(eq) == "CPP" else ph0_section(eq)
    lines += boundary_sections(eq, saturation_table(data_dir, fluid))
    lines += conductivity_sections.transport_sections(eq)
    lines += surface_tension_section.sections(eq)
    lines += separator() + end_section()
    path = os.path.join(out_dir, fluid.file_name + ".fld")
    with open(path, "w", encoding="ascii", newline="\n") as handle:
        handle.write("\n".join(lines) + "\n")
    return path


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--data", default=DEFAULT_DATA, help="folder of the reference JSON files")
    parser.add_argument("--out", default=DEFAULT_OUT, help="folder for the .fld files")
    parser.add_argument("fluids", nargs="*", help="fluid file names (default: all)")
    args = parser.parse_args(argv)
    selected = [f for f in FLUIDS if not args.fluids or f.file_name in args.fluids]
    for fluid in selected:
        print(write_fluid_file(fluid, args.data, args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
