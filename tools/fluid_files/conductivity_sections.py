"""Thermal-conductivity sections of our fluid files, with their critical enhancements.

Each published conductivity correlation of the reference data goes into the section form that
holds it exactly:
  TC1  dilute gas as a ratio of power sums (or the dilute viscosity and powers of T, or the
       internal-energy form of ethane), background as power terms with exponential factors;
  TC0  the forms built into the library (water, R23);
  TK3  the crossover enhancement (simplified Olchowy-Sengers), an AUX section after the TCX
       section; TK1 for the R123 damping form; NH3 for the fixed ammonia form;
  TK6  the crossover enhancement of corresponding states, an AUX section after the TRN
       section, with the generic coefficients of the model.
The fluids whose correlation is built into another library (methane, helium) and those without
one take corresponding states (a TRN section after the viscosity section).

Our files are in the library's units: W/(m K), K, mol/L. The data hold SI units (mol/m^3,
kg/m^3, 1/m); every value is converted here. The data reduce temperatures as tau = Tr/T; our
forms as T/Tr, so every temperature exponent changes sign.
"""

import math

import make_fluid_files as mf
import viscosity_sections as vs

MAX_TERMS = 40            # terms of a conductivity or enhancement section in all
NU = 0.63                 # the crossover exponent of every published enhancement
BOLTZMANN = 1.3806488e-23  # J/K, the constant the published enhancements are evaluated with
# The crossover forms take k_B = R/N_A with this N_A and the fluid's R; the section's
# multiplier makes up the difference.
FORM_AVOGADRO = 6.0221367e23

# Generic coefficients of the crossover enhancement (with Tref = 1.5 Tr).
DEFAULT_CROSSOVER = {"qD": 2e9, "zeta0": 1.94e-10, "GAMMA": 0.0496, "gamma": 1.239, "R0": 1.03}

# The pressure at the reducing state where it is not the stored critical pressure, kPa.
REDUCING_PRESSURE = {"r1234zee": 3634.8703, "helium": 228.32279}

# Our wording of stored source strings that name a society or carry a stray character.
CONDUCTIVITY_CITATIONS = {
    "Bereicht der Bunsengesellschaft Phys. Chem. 88 422-427 (1984) "
    "doi:10.1002/bbpc.19840880421": "physical-chemistry journal 88 422-427 (1984) "
                                    "doi:10.1002/bbpc.19840880421",
    "J. Chem. Eng. Data 47 1263-1271 (2002.) doi:10.1021/je0101202":
        "J. Chem. Eng. Data 47 1263-1271 (2002) doi:10.1021/je0101202",
}

# Fluids whose published correlation is built into another library and not given in our data:
# corresponding states with this reference fluid instead.
# (name, file, models of the reference fluid's file: equation of state, viscosity, conductivity)
# Helium has none: against hydrogen it came out 75 % off, so it stays without a conductivity
# model (not available) rather than give such values.
CORRESPONDING_STATES = {"methane": ("Propane", "propane", ("FEQ", "VS1", "TC1"))}
WITHOUT_CONDUCTIVITY = ("helium",)

# Water (2011): lambda0 = sqrt(Tr) / sum L_k / Tr^k, lambda1 = exp(rho_r sum L_ij (1/Tr - 1)^i
# (rho_r - 1)^j), in mW/(m K); the data name the publication but hold no coefficients.
WATER_DILUTE = (2.443221e-3, 1.323095e-2, 6.770357e-3, -3.454586e-3, 4.096266e-4)
WATER_RESIDUAL = (
    (1.60397357, -0.646013523, 0.111443906, 0.102997357, -0.0504123634, 0.00609859258),
    (2.33771842, -2.78843778, 1.53616167, -0.463045512, 0.0832827019, -0.00719201245),
    (2.19650529, -4.54580785, 3.55777244, -1.40944978, 0.275418278, -0.0205938816),
    (-1.21051378, 1.60812989, -0.621178141, 0.0716373224, 0.0, 0.0),
    (-2.7203370, 4.57586331, -3.18369245, 1.1168348, -0.19268305, 0.012913842),
)
# Its enhancement: the library's water branch uses only the cutoff and the reference
# temperature; the other values are the publication's for the record.
WATER_CROSSOVER = {"nu": NU, "gamma": 1.239, "R0": 1.0, "zeta0": 0.13e-9, "GAMMA": 0.06,
                   "qD": 1.0 / 0.40e-9, "T_ref": 1.5 * 647.096}

# R23 (2000): the constants of the thermal conductivity (rho_L mol/L, B1 and B2 mW/(m K) and
# mW/(m K^2), C1, C2, Delta G* J/mol, Delta lambda_max mW/(m K)) and its centre T_c, rho_c.
R23_TERMS = (("rho_L [mol/L]", 68.345), ("B1 [mW/(m K)]", -2.5370),
             ("B2 [mW/(m K^2)]", 0.05366), ("C1", 0.94215), ("C2", 0.14914),
             ("Delta G* [J/mol]", 2508.58), ("Delta lambda_max [mW/(m K)]", 25.0))
R23_CENTRE = (299.2793, 7.5114)
R23_GAS_CONSTANT = 8.31451  # J/(mol K), the publication's

# R123 (1996), critical enhancement: 4.86742e-3 exp(-100 (tau - 1)^4 - 7.08535 (delta - 1)^2).
R123_ENHANCEMENT = (4.86742e-3, -100.0, -7.08535)

# Ethane (1991), dilute gas: lambda0 = C eta0 (3.75 - f_int (tau'^2 alpha0_tautau + 1.5)),
# f_int = f1 - f2/T*, T* = T/245 K, tau' = 305.33 K/T, eta0 in uPa s.
ETHANE_DILUTE = {"C": 0.276505e-3, "f1": 1.7104147, "f2": 0.6936482, "epsk": 245.0,
                 "t_form": 305.33}


# ----------------------------------------------------------------------------------------
# Numbers


def citation(source):
    return vs.citation(CONDUCTIVITY_CITATIONS.get(source, source))


def values_line(values, comment, width=40):
    return mf.value_line([vs.decimal(v) for v in values], comment, width)


def row(values, integers=()):
    return vs.row_line([vs.decimal(v) for v in values] + [str(i) for i in integers])


# ----------------------------------------------------------------------------------------
# The TC1 model, in the library's units


class Tc1Model:
    """Dilute rows (a, t) over rows (b, t) in T/Trd; background rows (a, t, d, l)."""

    def __init__(self):
        self.dilute_t = 1.0
        self.dilute_scale = 1.0
        self.numerator = []
        self.denominator = []
        self.residual_t = 1.0
        self.residual_d = 1.0
        self.residual_scale = 1.0
        self.residual = []
        self.notes = []

    def terms(self):
        return len(self.numerator) + len(self.denominator) + len(self.residual)


def ratio_dilute(model, block):
    """sum A (T/Tr)^n / sum B (T/Tr)^m."""
    model.dilute_t = block["T_reducing"]
    model.numerator = [(a, float(n)) for a, n in zip(block["A"], block["n"])]
    model.denominator = [(b, float(m)) for b, m in zip(block["B"], block["m"])]


def viscosity_dilute(model, eq, block):
    """A0 eta0 + sum A tau^t, tau = Tr/T of the equation; eta0 is the -97 row."""
    model.dilute_t = eq.t_red
    model.numerator = [(block["A"][0], -97.0)]
    model.numerator += [(a, 0.0 - float(t)) for a, t in zip(block["A"][1:], block["t"][1:])]
    model.notes.append("The dilute row with exponent -97 adds a eta0 (the dilute-gas viscosity "
                       "of the viscosity section, uPa s).")


# Carbon dioxide (2016): lambda0 = sqrt(1/tau) / sum L_i tau^i mW/(m K), tau = Tc/T.
CO2_L = (0.0151874307, 0.0280674040, 0.0228564190, -0.00741624210)
CO2_T_RED = 304.1282


def co2_dilute(model):
    model.dilute_t = CO2_T_RED
    model.dilute_scale = 1e-3
    model.numerator = [(1.0, 0.5)]
    model.denominator = [(c, 0.0 - float(i)) for i, c in enumerate(CO2_L)]


def ethane_dilute(model, eq):
    """The internal-energy form through the -96 row, exact but for a term of order 1e-9.

    The -96 row gives (R/M) eta0 (3.75 + g (cp0/R - 2.5)) from the rows g before it. The
    publication's tau' = 305.33 K/T differs from the equation's tau (305.322 K), so
    tau'^2 alpha0_tautau = -k cv0/R with k = (305.33/305.322)^2, and the form becomes
    C eta0 (3.75 + k f_int (cp0/R - 2.5) + 1.5 (k - 1) f_int). The last term's T-dependent part
    is carried by the denominator 1 + c/T* (with g and a -97 row multiplied out to match).
    """
    e = ETHANE_DILUTE
    r, m = eq.gas_constant, eq.molar_mass
    k = (e["t_form"] / eq.t_red) ** 2
    f1, f2 = e["f1"], e["f2"]
    c = 1.5 * (k - 1.0) * f2 / (3.75 + 1.5 * (k - 1.0) * f1)
    model.dilute_t = e["epsk"]
    model.dilute_scale = e["C"] * m / r
    model.numerator = [(k * f1, 0.0), (k * (f1 * c - f2), -1.0), (-k * f2 * c, -2.0),
                       (0.0, -96.0), (1.5 * (k - 1.0) * f1 * r / m, -97.0)]
    model.denominator = [(1.0, 0.0), (c, -1.0)]
    model.notes.append(
        "Dilute gas: lambda0 = %s eta0 (3.75 - f_int (tau'^2 alpha0_tautau + 1.5)) W/(m K), "
        "f_int = %s - %s/T*, T* = T/%s K, tau' = %s K/T, eta0 in uPa s. The dilute row with "
        "exponent -96 makes (R/M) eta0 (3.75 + g (cp0/R - 2.5)) of the rows g before it, the -97 "
        "row adds a eta0; the rows and the denominator 1 + c/T* carry the publication's tau' "
        "(not the equation's %s K) to 1e-9." % (
            vs.decimal(e["C"]), vs.decimal(f1), vs.decimal(f2), vs.decimal(e["epsk"]),
            vs.decimal(e["t_form"]), vs.decimal(eq.t_red)))


def mass_polynomial(model, eq, block):
    """sum B tau^t delta^d, tau = Tr/T, delta = rho/rho_r on a mass basis."""
    model.residual_t = block["T_reducing"]
    model.residual_d = block["rhomass_reducing"] / eq.molar_mass
    model.residual = [(b, 0.0 - float(t), float(d), 0.0)
                      for b, t, d in zip(block["B"], block["t"], block["d"])]


def exponential_polynomial(model, eq, block):
    """sum A tau^t delta^d exp(-gamma delta^l) with the reducing values of the equation."""
    model.residual_t, model.residual_d = eq.t_red, eq.rho_red
    for a, t, d, gamma, l_exp in zip(block["A"], block["t"], block["d"], block["gamma"],
                                     block["l"]):
        if gamma not in (0, 1) or (gamma == 1 and l_exp == 0):
            raise ValueError("exponential factor with no TC1 form")
        model.residual.append((a, 0.0 - float(t), float(d), float(l_exp) if gamma == 1 else 0.0))


def tc1_model(eq, block):
    model = Tc1Model()
    dilute = block["dilute"]
    kind = dilute.get("type", dilute.get("hardcoded"))
    if kind == "ratio_of_polynomials":
        ratio_dilute(model, dilute)
    elif kind == "eta0_and_poly":
        viscosity_dilute(model, eq, dilute)
    elif kind == "CarbonDioxideConductivity2016":
        co2_dilute(model)
    elif kind == "Ethane":
        ethane_dilute(model, eq)
    else:
        raise ValueError("%s: dilute-gas conductivity %s has no TC1 form" % (
            eq.fluid.data_name, kind))
    residual = block["residual"]
    kind = residual["type"]
    if kind == "polynomial":
        mass_polynomial(model, eq, residual)
    elif kind == "polynomial_and_exponential":
        exponential_polynomial(model, eq, residual)
    else:
        raise ValueError("%s: residual conductivity %s has no TC1 form" % (
            eq.fluid.data_name, kind))
    if model.terms() > MAX_TERMS:
        raise ValueError("%s: too many conductivity terms" % eq.fluid.data_name)
    return model


# ----------------------------------------------------------------------------------------
# Sections


def tc1_section(eq, model, enhancement, texts):
    lines = vs.section_head("TCX", "#", "TC1", "thermal conductivity model", texts + model.notes + [
        "lambda = lambda0 + lambdab + lambdac [W/(m K)]: lambda0 = Lrd (sum of a Tr^t)/(sum of "
        "b Tr^t), Tr = T/Trd; lambdab = Lr0 sum of a Tr^t rho_r^d (times exp(-rho_r^l) where l "
        "is not 0), Tr = T/Tr0, rho_r = rho/rho_r0; lambdac the enhancement named last."])
    lines += mf.limits_lines(eq)
    lines.append(mf.value_line([str(len(model.numerator)), str(len(model.denominator))],
                               "dilute numerator, denominator rows"))
    if model.numerator:
        lines.append(values_line([model.dilute_t, model.dilute_scale],
                                 "reducing temperature [K], conductivity [W/(m K)]"))
    lines += [row(r) for r in model.numerator + model.denominator]
    lines.append(mf.value_line([str(len(model.residual)), "0"],
                               "background numerator, denominator rows"))
    if model.residual:
        lines.append(values_line([model.residual_t, model.residual_d, model.residual_scale],
                                 "reducing temperature [K], density [mol/L], conductivity "
                                 "[W/(m K)]", 52))
    lines += [row(r) for r in model.residual]
    lines.append(mf.value_line([enhancement], "critical enhancement", 20))
    return lines


def tc0_section(eq, fluid_code, counts, head, rows, enhancement, texts):
    """A section of the library's built-in forms: the fluid code, counts, rows."""
    lines = vs.section_head("TCX", "#", "TC0", "thermal conductivity model", texts)
    lines += mf.limits_lines(eq)
    lines.append(mf.value_line([fluid_code], "built-in form", 20))
    lines.append(mf.value_line([str(c) for c in counts], "row counts"))
    lines.append(values_line(head[0], head[1], 52))
    lines += [mf.value_line([row(values, (0,))], comment, 70) for values, comment in rows]
    lines.append(mf.value_line([enhancement], "critical enhancement", 20))
    return lines


def water_section(eq, source):
    rows = [((c, float(k), 0.0, 0.0), "L%d" % k) for k, c in enumerate(WATER_DILUTE)]
    rows += [((c, float(i), float(j), 0.0), "L%d%d" % (i, j))
             for i, line in enumerate(WATER_RESIDUAL) for j, c in enumerate(line) if c != 0.0]
    return tc0_section(
        eq, "H2O", (len(WATER_DILUTE), 0, len(rows) - len(WATER_DILUTE), 0),
        ((eq.t_crit, eq.rho_crit, 1e-3),
         "reducing temperature [K], density [mol/L], conductivity [W/(m K)]"),
        rows, "TK3",
        ["thermal conductivity of water (2011): " + citation(source),
         "lambda = (lambda0 lambda1 + lambda2) 1 mW/(m K): lambda0 = sqrt(Tr)/sum of L_k/Tr^k, "
         "lambda1 = exp(rho_r sum of L_ij (1/Tr - 1)^i (rho_r - 1)^j), Tr = T/Tc, rho_r = "
         "rho/rho_c; lambda2 the critical enhancement of the same publication (TK3)."])


def r23_section(eq, source):
    terms = list(R23_TERMS)
    # The form takes the gas constant of the equation of state; Delta G* is scaled so that
    # Delta G*/(R T) keeps the publication's value.
    name, dg = terms[5]
    terms[5] = (name + " times R/8.31451", dg * eq.gas_constant / R23_GAS_CONSTANT)
    rows = [((v, 0.0, 0.0, 0.0), name) for name, v in terms]
    return tc0_section(
        eq, "R23", (len(rows), 0, 0, 0),
        ((R23_CENTRE[0], R23_CENTRE[1], 1.0), "T_c [K], rho_c [mol/L], (not used)"),
        rows, "NUL",
        ["thermal conductivity of R23 (2000): " + citation(source),
         "lambda = [((rho_L - rho)/rho_L)^C1 (B1 + B2 T) + (rho/rho_L)^C1 lambda_L + Delta "
         "lambda_c] / 1000 [W/(m K)]; lambda_L = C2 rho_L^2 sqrt(T) exp(rho/(rho_L - rho) Delta "
         "G*/(R T))/(rho_L - rho), Delta lambda_c = 4 Delta lambda_max/((exp(X) + exp(-X)) "
         "(exp(Y) + exp(-Y))), X = rho - rho_c, Y = T - T_c. R is the gas constant of the "
         "equation of state (%s J/(mol K)); Delta G* is written as the publication's %s J/mol "
         "times R/8.31451, the publication's gas constant." % (
             vs.decimal(eq.gas_constant), vs.decimal(dg))])


def reducing_pressure(eq):
    return REDUCING_PRESSURE.get(eq.fluid.data_name, eq.data["constants"]["critical"]["p_kPa"])


def file_critical_point(eq):
    """Pc and Dc as our file's header gives them to the library."""
    return float(mf.const(round(eq.p_crit, 6))), float(mf.const(eq.rho_crit))


def crossover_terms(eq, block, t_ref):
    """The nine crossover values; GAMMA is scaled so that the library's reduced
    compressibility, Pc rho/(Dc^2 dP/drho) with the critical point of our file, gives the
    published correlation length (the publications reduce with the reducing state)."""
    p_c, d_c = file_critical_point(eq)
    scale = (p_c / d_c ** 2) / (reducing_pressure(eq) / eq.rho_red ** 2)
    if abs(scale - 1.0) < 1e-12:
        scale = 1.0  # the same state, up to the digits of the header
    return [("nu", NU), ("gamma", block.get("gamma", DEFAULT_CROSSOVER["gamma"])), ("R0", block["R0"]), ("(not used)", 0.0),
            ("(not used)", 0.0), ("xi0 [m]", block["zeta0"]),
            ("GAMMA, scaled", block["GAMMA"] * scale), ("1/qD [m]", 1.0 / block["qD"]),
            ("Tref [K]", t_ref)]


def boltzmann_factor(eq):
    """k_B N_A / R: turns the form's R/N_A into the published Boltzmann constant."""
    return BOLTZMANN * FORM_AVOGADRO / eq.gas_constant


def enhancement_head(eq, texts, keyword):
    return mf.separator() + vs.section_head("AUX", "#", keyword, "thermal conductivity "
                                            "critical enhancement", texts)


def crossover_body(eq, head, head_comment, terms):
    """Limits, counts, the reducing line and one line per crossover value."""
    lines = mf.limits_lines(eq)
    lines.append(mf.value_line([str(len(terms)), "0", "0", "0"], "terms, 3 spare"))
    lines.append(values_line(head, head_comment, 52))
    return lines + [mf.value_line([vs.decimal(v)], name, 24) for name, v in terms]


def tk3_section(eq, block, source):
    terms = crossover_terms(eq, block, block.get("T_ref", 1.5 * eq.t_red))
    lines = enhancement_head(eq, [
        "critical enhancement of %s: %s" % (eq.fluid.short_name, citation(source)),
        "Simplified crossover form: lambdac = R3 rho cp R0 k T (Omega - Omega0)/(6 pi eta xi), "
        "xi = xi0 (dchi/GAMMA)^(nu/gamma), dchi = Pc rho/Dc^2 (1/(dP/drho) - (Tref/T)/(dP/drho "
        "at Tref)), y = qD xi; k = R/N_A; R3 = 1.3806488e-23 N_A/R gives the published "
        "Boltzmann constant. The publication reduces with the reducing state of the equation, "
        "our file with its critical point: GAMMA is scaled by (Pc/Dc^2)/(Pr/Dr^2)."], "TK3")
    return lines + crossover_body(eq, [eq.t_crit, eq.rho_crit, boltzmann_factor(eq)],
                                  "Tc [K], rho_c [mol/L] (not used), R3", terms)


def water_tk3_section(eq, source):
    w = WATER_CROSSOVER
    terms = [("nu", w["nu"]), ("gamma", w["gamma"]), ("R0 (not used)", w["R0"]),
             ("(not used)", 0.0), ("(not used)", 0.0), ("xi0 [m] (not used)", w["zeta0"]),
             ("GAMMA (not used)", w["GAMMA"]), ("1/qD [m]", 1.0 / w["qD"]),
             ("Tref [K]", w["T_ref"])]
    lines = enhancement_head(eq, [
        "critical enhancement of water (2011): " + citation(source),
        "lambda2 = Lambda rho_r cp_r (T/Tc) Z(y)/eta_r, Lambda = 177.8514, y = qD xi, with the "
        "correlation length of the viscosity's enhancement; the library's water branch reads "
        "the cutoff 1/qD and Tref only."], "TK3")
    return lines + crossover_body(eq, [eq.t_crit, eq.rho_crit, 1.0],
                                  "Tc [K], rho_c [mol/L], (not used)", terms)


def tk1_r123_section(eq, source):
    """4.86742e-3 exp(-100 (tau - 1)^4 - 7.08535 (delta - 1)^2): one term with damping."""
    a, c_t, c_d = R123_ENHANCEMENT
    lines = enhancement_head(eq, [
        "critical enhancement of R123: " + citation(source),
        "lambdac = %s exp(-100 (tau - 1)^4 - %s (delta - 1)^2) W/(m K), tau = Tr/T, delta = "
        "rho/rho_r with the reducing values of the equation: the negative reducing temperature "
        "makes the variable Tr/T; the damping rows are F1 (x + F2)^I3 (delta + F3)^I4."
        % (vs.decimal(a), vs.decimal(-c_d))], "TK1")
    lines += mf.limits_lines(eq)
    lines.append(mf.value_line(["1", "0", "2", "0"], "terms, denominator, damping rows, spare"))
    lines.append(values_line([-eq.t_red, eq.rho_red, 1.0],
                             "-Tr [K], rho_r [mol/L], conductivity [W/(m K)]", 52))
    lines.append(row((a, 0.0, 0.0, 0.0, 0.0), (0,)))
    lines.append(values_line([-eq.t_red, eq.rho_red], "-Tr [K], rho_r [mol/L] of the damping",
                             52))
    lines.append(vs.row_line([vs.decimal(c_t), vs.decimal(-1.0), "4", vs.decimal(0.0), "0",
                              "0"]))
    lines.append(vs.row_line([vs.decimal(c_d), vs.decimal(0.0), "0", vs.decimal(-1.0), "2",
                              "0"]))
    return lines


def tk6_section(eq, texts):
    """The generic crossover values of corresponding states, Tref = 1.5 Tr; R0 carries the
    Boltzmann constant (the form has no multiplier)."""
    block = dict(DEFAULT_CROSSOVER)
    terms = crossover_terms(eq, block, 1.5 * eq.t_red)
    terms[2] = ("R0 k_B N_A/R", block["R0"] * boltzmann_factor(eq))
    lines = enhancement_head(eq, texts + [
        "Crossover enhancement of corresponding states with the generic values: qD = 2e9 1/m, "
        "xi0 = 1.94e-10 m, GAMMA = 0.0496, gamma = 1.239, R0 = 1.03, Tref = 1.5 Tr. R0 is "
        "written times 1.3806488e-23 N_A/R (the form's k is R/N_A), GAMMA times "
        "(Pc/Dc^2)/(Pr/Dr^2) (the form reduces with the critical point of our file)."], "TK6")
    return lines + crossover_body(eq, [eq.t_crit, eq.rho_crit, 1.0], "(not used)", terms)


def corresponding_states_section(eq, reference, why):
    """A TRN section for the conductivity of a fluid whose viscosity has its own section."""
    visc = eq.data["transport"].get("viscosity", {})
    if "sigma_eta" in visc:
        sigma, epsk = visc["sigma_eta"] * 1e9, visc["epsilon_over_k"]
        lj = "the Lennard-Jones values of the viscosity correlation"
    else:
        sigma, epsk = 0.809 * eq.rho_red ** (-1.0 / 3.0), eq.t_red / 1.2593
        lj = ("Lennard-Jones values estimated from the reducing point, sigma = 0.809 "
              "rho_r^(-1/3) nm and epsilon/k = T_r/1.2593")
    ecs = {"reference": reference[1], "models": reference[2], "sigma": sigma, "epsk": epsk,
           "psi": [], "chi": [], "fint": []}
    return mf.separator() + vs.trn_section(eq, "#", ecs, [
        "extended corresponding states for the thermal conductivity of %s" % eq.fluid.short_name,
        why + " The viscosity keeps its own section; its conductivity comes from corresponding "
        "states with %s as reference fluid, chi = 1, f_int the model's default 0.00132 and %s."
        % (reference[0], lj)])


# ----------------------------------------------------------------------------------------
# Per fluid


def conductivity_block(eq):
    return eq.data["transport"].get("conductivity")


def is_corresponding_states(block):
    return block is None or block.get("type") == "ECS"


def own_sections(eq):
    """The TCX section and its enhancement section, or nothing."""
    name = eq.fluid.data_name
    block = conductivity_block(eq)
    if (is_corresponding_states(block) or name in CORRESPONDING_STATES
            or name in WITHOUT_CONDUCTIVITY):
        return []
    source = block["source"]
    kind = block.get("hardcoded")
    if kind == "Water":
        return mf.separator() + water_section(eq, source) + water_tk3_section(eq, source)
    if kind == "R23":
        return mf.separator() + r23_section(eq, source)
    if kind is not None:
        raise ValueError("%s: conductivity %s has no section form" % (name, kind))
    model = tc1_model(eq, block)
    critical = block["critical"]
    kind = critical.get("type", critical.get("hardcoded"))
    texts = ["thermal conductivity of %s: %s" % (eq.fluid.short_name, citation(source))]
    if kind == "simplified_Olchowy_Sengers":
        return (mf.separator() + tc1_section(eq, model, "TK3", texts) +
                tk3_section(eq, critical, source))
    if kind == "R123":
        return mf.separator() + tc1_section(eq, model, "TK1", texts) + tk1_r123_section(eq, source)
    if kind == "Ammonia":
        return mf.separator() + tc1_section(eq, model, "NH3", texts + [
            "Critical enhancement: the library's fixed ammonia form (NH3), that of the "
            "publication " + citation(critical.get("source", source)) + "."])
    raise ValueError("%s: critical enhancement %s has no section form" % (name, kind))


def later_sections(eq):
    """After the viscosity sections: the TRN section of a fluid whose conductivity correlation
    has no section form, and the TK6 section of every fluid whose conductivity is ECS."""
    name = eq.fluid.data_name
    block = conductivity_block(eq)
    lines = []
    reference = CORRESPONDING_STATES.get(name)
    if reference is not None:
        lines += corresponding_states_section(eq, reference, (
            "The published thermal conductivity of this fluid, %s, is built into other libraries; "
            "our data hold no coefficients of it." % citation(block["source"])))
    elif not is_corresponding_states(block) or name in WITHOUT_CONDUCTIVITY:
        return []
    return lines + tk6_section(eq, ["crossover enhancement of %s for corresponding states"
                                    % eq.fluid.short_name])


def transport_sections(eq):
    """The conductivity sections, then the viscosity and TRN sections, then the enhancement of
    corresponding states. A fluid's own conductivity section comes first: a default TRN section
    read before it would settle the fluid's conductivity model as ECS."""
    return own_sections(eq) + vs.transport_sections(eq) + later_sections(eq)
