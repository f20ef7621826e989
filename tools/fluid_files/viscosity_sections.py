"""Viscosity sections of our fluid files, and the corresponding-states (TRN) sections.

Each published viscosity correlation of the reference data goes into the section form that
holds it exactly:
  VS1  dilute gas (collision integral, kinetic theory or powers of T), Rainwater-Friend
       initial density and a residual of power terms, a rational term and exponentials;
       the collision integral fit goes into an AUX section CI1 after the viscosity section;
  VS4  friction theory (methane);
  VS0  the forms built into the library (water, helium, hydrogen, R23);
  TRN  extended corresponding states, for the fluids whose model is ECS, for those whose
       published model has no section form, and for those without a published correlation.
The mixture reference fluids also get an alternative ("@") TRN section: their Lennard-Jones
values serve the corresponding-states mixture model.

Our files are in the library's units: uPa s, K, mol/L. The data hold SI units (Pa s,
mol/m^3, m); every value is converted here.
"""

import math

import make_fluid_files as mf

MICRO = 1e6             # Pa s -> uPa s
AVOGADRO = 6.02214129e23
MAX_VISCOSITY_ROWS = 40
MAX_COLLISION_TERMS = 15
MAX_ECS_TERMS = 10

# The four fluids that every mixture loads as its references keep their own correlations; their
# alternative TRN sections give the mixtures their Lennard-Jones values.
REFERENCE_FLUIDS = ("r134a", "propane", "nitrogen", "dodecane")
REFERENCE_FILES = {"R134a": "r134a", "Propane": "propane", "Nitrogen": "nitrogen"}
# Largest difference between the model of first choice (residual-entropy scaling, no section
# form) and the correlation our file holds, over the states of the check tables, per cent.
FIRST_CHOICE_DIFFERENCE = {"r22": 34, "r32": 26, "r124": 20, "r1234yf": 70, "r1234zee": 38,
                           "r152a": 11}

# Reference fluid of the fluids without a published correlation.
DEFAULT_REFERENCE = "R134a"

# Published viscosity correlations that have no section form: these fluids take the estimated
# corresponding-states section, with the form named in the note.
WITHOUT_VISCOSITY_FORM = {
    "isopentane": "a generalized correlation of the molar mass, critical point and acentric "
                  "factor",
    "hexane": "a residual term of its own form",
    "heptane": "a residual term of its own form",
    "h2s": "a friction-theory form with a dilute gas in powers of T*",
}
# Their reference fluid: the alkanes scale far better on propane than on R134a.
ESTIMATE_REFERENCE = {"isopentane": "Propane", "hexane": "Propane", "heptane": "Propane",
                      "h2s": "Propane"}

# The models that the reference fluids' own files carry (equation of state, viscosity,
# thermal conductivity).
REFERENCE_MODELS = ("FEQ", "VS1", "TC1")

# Our wording of stored source strings that name a society or a place, or carry no citation.
TRANSPORT_CITATIONS = {
    "ASHRAE Transactions 106 757 (2000)": "engineering-society transactions 106 757 (2000)",
    "(1998)": ("technical note on the properties of helium-4 from 0.8 to 1500 K at pressures "
               "to 2000 MPa (1998)"),
    "unpublished correlation": "private communication (2015)",
    "16th International Refrigeration and Air Conditioning Conference at Purdue, "
    "July 11-14, 2016 (2016)": "conference proceedings (2016)",
}

# The water viscosity of 2008 (the data name the publication, but hold no coefficients):
# dilute-gas terms H_i / Tr^i, residual terms H_ij (1/Tr - 1)^i (rho_r - 1)^j.
WATER_DILUTE = (1.67752, 2.20462, 0.6366564, -0.241605)
WATER_RESIDUAL = (
    (0, 0, 0.520094), (1, 0, 0.0850895), (2, 0, -1.08374), (3, 0, -0.289555),
    (0, 1, 0.222531), (1, 1, 0.999115), (2, 1, 1.88797), (3, 1, 1.26613), (5, 1, 0.120573),
    (0, 2, -0.281378), (1, 2, -0.906851), (2, 2, -0.772479), (3, 2, -0.489837),
    (4, 2, -0.25704),
    (0, 3, 0.161913), (1, 3, 0.257399),
    (0, 4, -0.0325372), (3, 4, 0.0698452),
    (4, 5, 0.00872102),
    (3, 6, -0.00435673), (5, 6, -0.000593264),
)

# R23 (2000): dilute gas and the constants of its liquid and critical terms.
R23_DILUTE = {"a": (0.4425728, -0.5138403, 0.1547566, -0.02821844, 0.001578286),
              "sigma": 0.4278, "epsk": 243.91, "scale": 1.25 * 0.021357, "molar_mass": 70.014}
R23_ROWS = (("rho_L [mol/L]", 32.174), ("C1", 1.3163), ("C2", 0.1832),
            ("Delta G* [J/mol]", 771.23), ("Delta eta_max [uPa s]", 3.967))
R23_CENTRE = (299.2793, 7.5114)

# Correlations that hold over a narrower range than the equation of state: lower temperature
# limit, K; the density limit is then the saturated liquid there. The r152a residual has its
# close-packed pole at 16.25 mol/L, in the cold liquid.
NARROW_RANGE = {"r152a": 240.0}

# The carbon dioxide dilute gas of 2017 has no section form: a collision integral fitted to
# it (ln Omega in powers of ln(T/epsk)) over this range, K.
CO2_FIT_RANGE = (200.0, 2000.0)
CO2_FIT_DEGREE = 11


# ----------------------------------------------------------------------------------------
# Numbers


def micro(x):
    """A value in Pa s written in uPa s; 15 digits where they read back the same."""
    return decimal(x * MICRO)


def decimal(x):
    """x with 15 significant digits when that is x to 1e-15, else exactly."""
    text = "%.15g" % x
    if x == 0.0 or abs(float(text) / x - 1.0) < 1e-15:
        return text if any(c in text for c in ".en") else text + ".0"
    return mf.coef(x)


def row_line(values, integer=None):
    text = "  ".join("%-22s" % v for v in values).rstrip()
    return text if integer is None else "%s  %d" % (text, integer)


def citation(source):
    text = TRANSPORT_CITATIONS.get(source, source).replace("\\&", "&")
    if "!" in text:
        raise ValueError("transport citation contains '!': " + text)
    return text


# ----------------------------------------------------------------------------------------
# The models, in the library's units


class Vs1Model:
    """The blocks of a VS1 (or VS0) section: rows of (a, t) and (a, t, d, p, l)."""

    def __init__(self):
        self.collision_code = "NUL"
        self.sigma = 1.0
        self.epsk = 1.0
        self.dilute_t = 1.0
        self.dilute_scale = 1.0
        self.dilute = []
        self.collision_terms = []
        self.initial_t = 1.0
        self.initial_scale = 1.0
        self.initial = []
        self.residual_t = 1.0
        self.residual_d = 1.0
        self.residual_scale = 1.0
        self.close_packed = []
        self.close_packed_rational = False
        self.power = []
        self.numerator = []
        self.denominator = []
        self.notes = []

    def residual_count(self):
        return len(self.close_packed) + len(self.power) + len(self.numerator) + len(
            self.denominator)

    def rows(self):
        return len(self.dilute) + len(self.initial) + self.residual_count()


def collision_dilute(model, block, sigma_nm, epsk):
    """ln Omega = sum a (ln T*)^t: eta0 = C sqrt(M T) / (sigma^2 Omega)."""
    if any(t != int(t) for t in block["t"]):
        raise ValueError("collision integral with a non-integer exponent")
    model.collision_code = "CI1"
    model.sigma, model.epsk = sigma_nm, epsk
    molar_mass = block["molar_mass"] * 1000.0
    model.dilute = [(block["C"] * MICRO * math.sqrt(molar_mass), 0.0)]
    model.collision_terms = [(a, int(t)) for a, t in zip(block["a"], block["t"])]


def kinetic_dilute(model, eq, sigma_nm, epsk):
    """The Chapman-Enskog form with the Lennard-Jones collision integral (CI0)."""
    model.collision_code = "CI0"
    model.sigma, model.epsk = sigma_nm, epsk
    model.dilute = [(0.026692 * math.sqrt(eq.molar_mass), 0.0)]


def power_dilute(model, pairs, t_red, sigma_nm, epsk):
    """eta0 = sum a (T/Tr)^t. The first row is the collision term, here with coefficient 0."""
    model.sigma, model.epsk = sigma_nm, epsk
    model.dilute_t = t_red
    model.dilute = [(0.0, 0.0)] + [(a * MICRO, t) for a, t in pairs]


def rainwater_friend(model, block, sigma_m, epsk):
    """B_eta = N_A sigma^3 sum b (T/epsk)^t, here in L/mol."""
    model.initial_t = epsk
    model.initial_scale = AVOGADRO * sigma_m ** 3 * 1000.0
    model.initial = list(zip(block["b"], block["t"]))


def batschinski_hildebrand(model, block):
    """Sum a delta^d1 tau^t1 exp(gamma delta^l) + F (1/(delta0 - delta) - 1/delta0).

    Our tau is T/Tr, the data's Tr/T: every temperature exponent changes sign. The free-
    volume part is F delta / (delta0^2 - delta0 delta), a rational term with delta0 the
    close-packed density.
    """
    model.residual_t = block["T_reduce"]
    model.residual_d = block["rhomolar_reduce"] / 1000.0
    if abs(model.residual_d - 1.0) < 0.001:
        raise ValueError("a reducing density of 1 mol/L selects the critical density")
    for a, t, d, gamma, l_exp in zip(block["a"], block["t1"], block["d1"], block["gamma"],
                                     block["l"]):
        if gamma not in (0, -1) or (gamma == -1 and (l_exp != int(l_exp) or l_exp <= 0)):
            raise ValueError("exponential factor with no section form")
        model.power.append((a * MICRO, -t, d, 0.0, int(l_exp) if gamma == -1 else 0))
    if all(f == 0.0 for f in block["f"]):
        return
    g, h, p, q = block["g"], block["h"], block["p"], block["q"]
    if len(p) == 1:
        model.close_packed = [(gi / p[0], q[0] - hi) for gi, hi in zip(g, h)]
    elif len(g) == 1 and h[0] == 0 and q[0] == 0:
        # g / (p0 + sum p tau^q) = (g/p0) / (1 + sum (p/p0) tau^q)
        model.close_packed_rational = True
        model.close_packed = [(g[0] / p[0], 0.0)] + [(pk / p[0], -qk)
                                                     for pk, qk in zip(p[1:], q[1:])]
    else:
        raise ValueError("close-packed density with no section form")
    model.numerator = [(f * MICRO, -t, d + 1.0, 0.0, 0)
                       for f, t, d in zip(block["f"], block["t2"], block["d2"])]
    model.denominator = [(1.0, 0.0, 0.0, 2.0, 0), (-1.0, 0.0, 1.0, 1.0, 0)]


def component_model(eq, entry):
    """A VS1 model from the dilute, initial-density and higher-order blocks of the data."""
    model = Vs1Model()
    sigma_m, epsk = entry["sigma_eta"], entry["epsilon_over_k"]
    sigma_nm = sigma_m * 1e9
    dilute = entry["dilute"]
    kind = dilute.get("type", dilute.get("hardcoded"))
    if kind == "collision_integral":
        collision_dilute(model, dilute, sigma_nm, epsk)
    elif kind == "kinetic_theory":
        kinetic_dilute(model, eq, sigma_nm, epsk)
    elif kind == "powers_of_T":
        power_dilute(model, zip(dilute["a"], dilute["t"]), 1.0, sigma_nm, epsk)
    elif kind == "Ethane":
        ethane_dilute(model, sigma_nm, epsk)
    elif kind == "CarbonDioxideViscosity2017":
        co2_dilute(model, sigma_nm, epsk)
    else:
        raise ValueError("%s: dilute-gas viscosity %s has no VS1 form" % (eq.fluid.data_name, kind))
    initial = entry.get("initial_density")
    if initial is not None:
        rainwater_friend(model, initial, sigma_m, epsk)
    higher = entry["higher_order"]
    kind = higher.get("type", higher.get("hardcoded"))
    if kind == "modified_Batschinski_Hildebrand":
        batschinski_hildebrand(model, higher)
    elif kind == "Ethane":
        ethane_residual(model)
    elif kind == "CarbonDioxideViscosity2017":
        co2_residual(model, eq)
    else:
        raise ValueError("%s: residual viscosity %s has no VS1 form" % (eq.fluid.data_name, kind))
    if model.rows() > MAX_VISCOSITY_ROWS or len(model.collision_terms) > MAX_COLLISION_TERMS:
        raise ValueError("%s: too many viscosity rows" % eq.fluid.data_name)
    return model


# Ethane (1991): eta0 = 12.0085 T*^(1/2) sum C_i T*^((i-1)/3 - 1), T* = T/245 K;
# etar = 15.977 S1 / (1 + S2) in uPa s, tau' = 305.33 K / T, delta' = rho / 6.870 mol/L.
ETHANE_C = (-3.0328138281, 16.918880086, -37.189364917, 41.288861858, -24.615921140,
            8.9488430959, -1.8739245042, 0.20966101390, -9.6570437074e-3)
ETHANE_G = (0.47177003, -0.23950311, 0.39808301, -0.27343335, 0.35192260, -0.21101308,
            -0.00478579, 0.07378129, -0.030435255, -0.30435286, 0.001215675)
ETHANE_R = (1, 1, 2, 2, 2, 3, 3, 4, 4, 1, 1)
ETHANE_S = (0, 1, 0, 1, 1.5, 0, 2, 0, 1, 0, 1)


def ethane_dilute(model, sigma_nm, epsk):
    model.sigma, model.epsk = sigma_nm, epsk
    model.dilute_t = 245.0
    model.dilute = [(0.0, 0.0)] + [(12.0085 * c, i / 3.0 - 0.5) for i, c in enumerate(ETHANE_C)]


def ethane_residual(model):
    model.residual_t, model.residual_d, model.residual_scale = 305.33, 6.870, 15.977
    rows = [(g, -s, float(r), 0.0, 0) for g, r, s in zip(ETHANE_G, ETHANE_R, ETHANE_S)]
    model.numerator = rows[:9]
    model.denominator = [(1.0, 0.0, 0.0, 0.0, 0)] + rows[9:]


# Carbon dioxide (2017), dilute gas: eta0 = 1.0055 sqrt(T) / D(T) mPa s.
CO2_DILUTE_SCALE = 1005.5  # uPa s
CO2_A = (1749.354893188350, -369.069300007128, 5423856.34887691, -2.21283852168356,
         -269503.247933569, 73145.021531826, 5.34368649509278)


def co2_denominator(t):
    a = CO2_A
    c = t ** (1.0 / 3.0)
    return (a[0] + a[1] * t ** (1.0 / 6.0) + a[2] * math.exp(a[3] * c)
            + (a[4] + a[5] * c) / math.exp(c) + a[6] * math.sqrt(t))


def co2_dilute(model, sigma_nm, epsk):
    """Omega = D(T) / (1005.5 sigma^2) fitted as exp(sum b ln(T/epsk)^k) by least squares."""
    lo, hi = CO2_FIT_RANGE
    samples = []
    for k in range(401):
        t = lo * (hi / lo) ** (k / 400.0)
        u = math.log(t / epsk)
        samples.append([u ** n for n in range(CO2_FIT_DEGREE + 1)]
                       + [math.log(co2_denominator(t) / (CO2_DILUTE_SCALE * sigma_nm ** 2))])
    b = mf._least_squares(samples, range(CO2_FIT_DEGREE + 1))
    worst = 0.0
    for row in samples:
        fitted = sum(bk * x for bk, x in zip(b, row))
        worst = max(worst, abs(math.expm1(row[-1] - fitted)))
    model.collision_code = "CI1"
    model.sigma, model.epsk = sigma_nm, epsk
    model.dilute = [(1.0, 0.0)]
    model.collision_terms = [(bk, n) for n, bk in enumerate(b)]
    model.notes.append(
        "The published dilute gas, eta0 = 1.0055 sqrt(T)/D(T) mPa s with D(T) = a0 + a1 "
        "T^(1/6) + a2 exp(a3 T^(1/3)) + (a4 + a5 T^(1/3)) exp(-T^(1/3)) + a6 sqrt(T), has no "
        "section form: the collision integral CI1 below is our least-squares fit of ln(D(T)/"
        "(1005.5 sigma^2)) in powers 0 to %d of ln(T/epsk), from %s K to %s K, within %.1e of "
        "the published value there." % (CO2_FIT_DEGREE, mf.const(lo), mf.const(hi), worst))


def co2_residual(model, eq):
    """eta_tL (c1 Tr rho_r^3 + (rho_r^2 + rho_r^gamma)/(Tr - c2)), Tr = T/Tt, rho_r = rho/rho_tL."""
    t_t, rho_tl = 216.592, 1178.53
    molar_mass = eq.molar_mass / 1000.0
    eta_tl = (rho_tl ** (2.0 / 3.0) * math.sqrt(eq.gas_constant * t_t)
              / (molar_mass ** (1.0 / 6.0) * 84446887.43579945))
    c1, c2, gamma = 0.360603235428487, 0.121550806591497, 8.06282737481277
    model.residual_t, model.residual_d = t_t, rho_tl / eq.molar_mass
    model.residual_scale = eta_tl * MICRO
    model.power = [(c1, 1.0, 3.0, 0.0, 0)]
    model.numerator = [(1.0, 0.0, 2.0, 0.0, 0), (1.0, 0.0, gamma, 0.0, 0)]
    model.denominator = [(1.0, 1.0, 0.0, 0.0, 0), (-c2, 0.0, 0.0, 0.0, 0)]
    model.notes.append(
        "Residual: eta_tL (c1 Tr rho_r^3 + (rho_r^2 + rho_r^gamma)/(Tr - c2)) with Tr = T/Tt, "
        "rho_r = rho/rho_tL (Tt = 216.592 K, rho_tL = 1178.53 kg/m^3) and eta_tL = rho_tL^(2/3) "
        "sqrt(R Tt)/(M^(1/6) N_A^(1/3)) = %s uPa s, the reducing viscosity below."
        % decimal(eta_tl * MICRO))


# ----------------------------------------------------------------------------------------
# Section writers


def viscosity_limits(eq):
    t_min = NARROW_RANGE.get(eq.fluid.data_name)
    if t_min is None:
        return mf.limits_lines(eq), []
    _, rho_liquid, _ = eq._saturation(t_min)
    rho_max = mf.round_up(rho_liquid)
    note = ("Limits: our choice; below %s K the correlation leaves its range (its close-packed "
            "density meets the liquid), so the lower limit is %s K and the density limit the "
            "saturated liquid there, %s mol/L." % (mf.const(t_min), mf.const(t_min),
                                                   mf.const(rho_max)))
    return [mf.value_line([mf.const(t_min)], "lower temperature limit [K]", 20),
            mf.value_line([mf.const(eq.t_max)], "upper temperature limit [K]", 20),
            mf.value_line([mf.const(eq.p_max)], "upper pressure limit [kPa]", 20),
            mf.value_line([mf.const(rho_max)], "maximum density [mol/L]", 20)], [note]


def section_head(keyword, marker, code, title, texts):
    lines = ["%s%-3s               !%s" % (marker, keyword, title), "%s  %s" % (code, texts[0])]
    for text in texts[1:]:
        lines += mf.comment_lines(text)
    lines.append("!end of info")
    return lines


def dilute_lines(model):
    lines = [mf.value_line([model.collision_code], "collision integral model", 20),
             mf.value_line([decimal(model.sigma)], "Lennard-Jones sigma [nm]", 20),
             mf.value_line([decimal(model.epsk)], "Lennard-Jones epsilon/k [K]", 20),
             mf.value_line([decimal(model.dilute_t), decimal(model.dilute_scale)],
                           "reducing temperature [K], viscosity [uPa s]")]
    return lines + [row_line([decimal(a), decimal(t)]) for a, t in model.dilute]


def residual_lines(model):
    counts = [len(model.close_packed) * (-1 if model.close_packed_rational else 1),
              len(model.power), len(model.numerator), len(model.denominator), 0, 0]
    lines = [mf.value_line([str(c) for c in counts],
                           "close-packed, power, numerator, denominator, exp numerator, "
                           "exp denominator rows")]
    if model.residual_count() == 0:
        return lines
    lines.append(mf.value_line([decimal(model.residual_t), decimal(model.residual_d),
                                decimal(model.residual_scale)],
                               "reducing temperature [K], density [mol/L], viscosity [uPa s]"))
    lines += [row_line([decimal(a), decimal(t)]) for a, t in model.close_packed]
    for a, t, d, p, l_exp in model.power + model.numerator + model.denominator:
        lines.append(row_line([decimal(a), decimal(t), decimal(d), decimal(p)], l_exp))
    return lines


def vs1_section(eq, model, texts):
    limits, notes = viscosity_limits(eq)
    lines = section_head("ETA", "#", "VS1", "viscosity model", texts + model.notes + notes + [
        "eta = eta0 (1 + eta1 rho) + etar. eta0 = a1 sqrt(T*)/(sigma^2 Omega) plus the power "
        "rows a T*^t after the first, T* = T/Tr; eta1 = B sum b (T/Tr)^t [L/mol]; etar = sum "
        "of a tau^t delta^d rho0^p (times exp(-delta^l) where l > 0) plus numerator/"
        "denominator, tau = T/Tr, delta = rho/rho_r; rho0 = the close-packed rows, as a sum "
        "or, for a negative count, as r1/(1 + sum of the rows after the first)."])
    lines += limits
    lines.append(mf.value_line([str(len(model.dilute))], "dilute-gas rows", 20))
    if model.dilute:
        lines += dilute_lines(model)
    lines.append(mf.value_line([str(len(model.initial))], "initial-density rows", 20))
    if model.initial:
        lines.append(mf.value_line([decimal(model.initial_t), decimal(model.initial_scale)],
                                   "reducing temperature [K], B [L/mol]"))
        lines += [row_line([decimal(b), decimal(t)]) for b, t in model.initial]
    lines += residual_lines(model)
    lines.append(mf.value_line(["NUL"], "no critical enhancement", 20))
    return lines + collision_section(eq, model)


def collision_section(eq, model):
    if model.collision_code != "CI1":
        return []
    lines = mf.separator() + section_head(
        "AUX", "#", "CI1", "collision integral model",
        ["collision integral of the viscosity of %s" % eq.fluid.short_name,
         "Omega = exp(sum of b ln(T/epsk)^n), epsk of the viscosity section."])
    lines += mf.limits_lines(eq)
    lines.append(mf.value_line([str(len(model.collision_terms))], "terms", 20))
    return lines + [row_line([decimal(b)], n) for b, n in model.collision_terms]


def vs4_section(eq, entry, texts):
    """Methane (2006): powers of Tr for the dilute gas, friction theory for the residual."""
    dilute, higher = entry["dilute"], entry["higher_order"]
    if (higher["c1"], higher["c2"]) != (1, 1) or abs(higher["T_reduce"] / eq.t_crit - 1) > 1e-12:
        raise ValueError("friction theory with no VS4 form")
    exponents = {"Aa": 1, "Ar": 1, "Ai": 1, "Aaa": 3, "Adrdr": 3, "Aii": 3}
    for key, n in (("Aa", "Na"), ("Ar", "Nr"), ("Aaa", "Naa"), ("Adrdr", "Nrr"), ("Aii", "Nii")):
        if higher[n] != exponents[key]:
            raise ValueError("friction-theory exponent with no VS4 form")
    model = Vs1Model()
    power_dilute(model, zip(dilute["a"], dilute["t"]), dilute["T_reducing"],
                 entry["sigma_eta"] * 1e9, entry["epsilon_over_k"])
    lines = section_head("ETA", "#", "VS4", "viscosity model", texts + [
        "Friction theory: etar = 1000 (ka pa + kaa pa^2 + ki pid + kii pid^2 + kr (pr - pid) + "
        "krr (pr - pid)^2) with the pressures in bar and k = (k0 + k1 (exp(G) - 1) + k2 "
        "(exp(G^2) - 1)) G^n, G = Tc/T, n = 1 for ka, kr, ki and 3 for kaa, krr, kii; the "
        "coefficient lines hold k0 to k4 in mPa s/bar^n."])
    lines += mf.limits_lines(eq)
    lines.append(mf.value_line([str(len(model.dilute)), "0", "0", "0", "0", "0"],
                               "dilute-gas rows, 5 dilute correction counts"))
    lines += dilute_lines(model)
    lines.append(mf.value_line(["0"], "initial-density rows", 20))
    for key, name in (("Aa", "ka"), ("Ar", "kr"), ("Ai", "ki"), ("Aaa", "kaa"), ("Adrdr", "krr"),
                      ("Aii", "kii")):
        values = [decimal(a * 1000.0) for a in higher[key]] + ["0.0"] * (5 - len(higher[key]))
        lines.append(mf.value_line(values, name))
    lines.append(mf.value_line(["0.0"] * 5, "krrr"))
    lines.append(mf.value_line(["0.0"] * 5, "kaaa"))
    lines.append(mf.value_line(["NUL"], "no critical enhancement", 20))
    return lines


def vs0_section(eq, fluid_code, counts, texts, dilute=None, residual_head=None, rows=(),
                enhancement="NUL"):
    """A section of the library's built-in forms: the fluid code, counts and rows."""
    lines = section_head("ETA", "#", "VS0", "viscosity model", texts)
    lines += mf.limits_lines(eq)
    lines.append(mf.value_line([fluid_code], "built-in form", 20))
    lines.append(mf.value_line([str(c) for c in counts], "row counts"))
    if dilute is not None:
        lines += dilute_lines(dilute)
    if residual_head is not None:
        lines.append(mf.value_line([decimal(v) for v in residual_head[0]], residual_head[1]))
        for values, comment in rows:
            lines.append(mf.value_line([decimal(v) for v in values] + ["0"], comment))
    lines.append(mf.value_line([enhancement], "critical enhancement", 20))
    return lines


def water_section(eq, source):
    rows = [((h / 100.0, float(i), 0.0, 0.0), "H%d/100" % i) for i, h in enumerate(WATER_DILUTE)]
    rows += [((h, float(i), float(j), 0.0), "H%d%d" % (i, j)) for i, j, h in WATER_RESIDUAL]
    return vs0_section(
        eq, "H2O", (0, 0, len(WATER_DILUTE), len(WATER_RESIDUAL), 0, 0, 0, 0),
        ["viscosity of water (2008): " + citation(source),
         "eta = eta0 eta1 eta2 [uPa s]: eta0 = sqrt(Tr)/sum of (H_i/100)/Tr^i, eta1 = "
         "exp(rho_r sum H_ij (1/Tr - 1)^i (rho_r - 1)^j), eta2 the critical enhancement I08 of "
         "the same publication."],
        residual_head=((eq.t_crit, eq.rho_crit, 1.0),
                       "reducing temperature [K], density [mol/L], viscosity [uPa s]"),
        rows=rows, enhancement="I08")


def r23_section(eq, source):
    d = R23_DILUTE
    model = Vs1Model()
    model.collision_code, model.sigma, model.epsk = "CI1", d["sigma"], d["epsk"]
    model.dilute = [(d["scale"] * math.sqrt(d["molar_mass"]), 0.0)]
    model.collision_terms = [(a, n) for n, a in enumerate(d["a"])]
    lines = vs0_section(
        eq, "R23", (1, 0, 0, len(R23_ROWS), 0, 0, 0, 0),
        ["viscosity of R23 (2000): " + citation(source),
         "eta = ((rho_L - rho)/rho_L)^C1 eta_DG + (rho/rho_L)^C1 eta_L + Delta eta_c [uPa s]; "
         "eta_DG the dilute row, eta_L = C2 rho_L^2 sqrt(T) exp(rho/(rho_L - rho) Delta G*/(R "
         "T))/(rho_L - rho), Delta eta_c = 4 Delta eta_max/((exp(X) + exp(-X)) (exp(Y) + "
         "exp(-Y))), X = rho - rho_c, Y = T - T_c. R is the gas constant of the equation of "
         "state, 8.314472 J/(mol K), the publication's 8.31451."],
        dilute=model,
        residual_head=((R23_CENTRE[0], R23_CENTRE[1], 1.0), "T_c [K], rho_c [mol/L], (not used)"),
        rows=[((v, 0.0, 0.0, 0.0), name) for name, v in R23_ROWS])
    return lines + collision_section(eq, model)


def trn_section(eq, marker, ecs, texts):
    """The corresponding-states section: limits, reference fluid, Lennard-Jones values,
    f_int, psi and chi terms, enhancement code."""
    lines = section_head("TRN", marker, "ECS", "transport model", texts + [
        "eta = eta0 + eta_ref(T0, rho0 psi) sqrt(f M/M_ref) h^(-2/3), with T0 = T/f and rho0 = "
        "rho h the conformal state of the reference fluid and eta0 the Lennard-Jones dilute "
        "gas; psi and chi = sum of c Tr^a rho_r^b (Tr = T/Tc, rho_r = rho/rho_c); f_int = sum "
        "of c T^a."])
    lines += mf.limits_lines(eq)
    lines += [
        # no file name: the fluid takes no reference fluid of its own
        "FEQ %s.fld" % ecs["reference"] if ecs["reference"] else "FEQ",
        mf.value_line([ecs.get("models", REFERENCE_MODELS)[1]],
                      "viscosity model of the reference fluid", 20),
        mf.value_line([ecs.get("models", REFERENCE_MODELS)[2]],
                      "conductivity model of the reference fluid", 20),
        mf.value_line(["1"], "Lennard-Jones values given", 20),
        mf.value_line([decimal(ecs["sigma"])], "Lennard-Jones sigma [nm]", 20),
        mf.value_line([decimal(ecs["epsk"])], "Lennard-Jones epsilon/k [K]", 20),
        mf.value_line([str(len(ecs["fint"]))], "f_int terms", 20)]
    lines += [row_line([decimal(c), decimal(a), "0.0", "0.0"]) for c, a in ecs["fint"]]
    for name in ("psi", "chi"):
        terms = ecs[name]
        if len(terms) > MAX_ECS_TERMS or len(ecs["fint"]) > MAX_ECS_TERMS:
            raise ValueError("%s: too many ECS terms" % eq.fluid.data_name)
        lines.append(mf.value_line([str(len(terms)), "0", "0"], "%s terms, 2 spare" % name, 20))
        lines += [row_line([decimal(c), "0.0", decimal(b), "0.0"]) for c, b in terms]
    lines.append(mf.value_line(["TK6"], "critical enhancement", 20))
    return lines


def density_terms(eq, psi):
    """sum a (rho/rho_red)^t in terms of rho/rho_c; zero terms dropped."""
    if psi is None:
        return []
    ratio = eq.rho_crit * 1000.0 / psi["rhomolar_reducing"]
    return [(a * ratio ** t, float(t)) for a, t in zip(psi["a"], psi["t"]) if a != 0.0]


def ecs_values(eq, viscosity, conductivity):
    """The TRN data of a published ECS viscosity entry and conductivity block."""
    ecs = {"reference": REFERENCE_FILES[viscosity["reference_fluid"]],
           "sigma": viscosity["sigma_eta"] * 1e9, "epsk": viscosity["epsilon_over_k"],
           "psi": density_terms(eq, viscosity["psi"]), "chi": [], "fint": []}
    if isinstance(conductivity, dict) and conductivity.get("type") == "ECS":
        if REFERENCE_FILES[conductivity["reference_fluid"]] != ecs["reference"]:
            raise ValueError("%s: two reference fluids" % eq.fluid.data_name)
        ecs["chi"] = density_terms(eq, conductivity["psi"])
        fint = conductivity["f_int"]
        ecs["fint"] = [(a / fint["T_reducing"] ** t, float(t))
                       for a, t in zip(fint["a"], fint["t"]) if a != 0.0]
    return ecs


def estimated_ecs(eq, reference):
    """Lennard-Jones values estimated from the reducing point; psi = chi = 1."""
    return {"reference": REFERENCE_FILES[reference],
            "sigma": 0.809 * eq.rho_red ** (-1.0 / 3.0), "epsk": eq.t_red / 1.2593,
            "psi": [], "chi": [], "fint": []}


# ----------------------------------------------------------------------------------------
# Per fluid


def viscosity_entries(data):
    visc = data["transport"].get("viscosity")
    if visc is None:
        return []
    return visc if isinstance(visc, list) else [visc]


def transport_sections(eq):
    """The viscosity and TRN sections of one fluid, each after a separator."""
    name = eq.fluid.data_name
    entries = viscosity_entries(eq.data)
    conductivity = eq.data["transport"].get("conductivity")
    sections = []
    if not entries or name in WITHOUT_VISCOSITY_FORM:
        if entries:
            why = ("The published viscosity correlation of this fluid, %s, uses %s, which has "
                   "no section form" % (citation(entries[0]["source"]),
                                        WITHOUT_VISCOSITY_FORM[name]))
            why += (", and its thermal conductivity has its own section:" if conductivity
                    else "; no thermal conductivity correlation is published in our data:")
        else:
            why = ("No viscosity or thermal conductivity correlation of this fluid is published "
                   "in our data:")
        reference = ESTIMATE_REFERENCE.get(name, DEFAULT_REFERENCE)
        sections.append(trn_section(eq, "#", estimated_ecs(eq, reference), [
            "extended corresponding states for %s" % eq.fluid.short_name,
            why + " corresponding states with %s as reference fluid, psi = chi = 1, f_int "
            "the model's default 0.00132, and Lennard-Jones values estimated from the reducing "
            "point of the equation of state, sigma = 0.809 rho_r^(-1/3) nm and epsilon/k = "
            "T_r/1.2593." % reference]))
        return [line for s in sections for line in mf.separator() + s]
    first = entries[0]
    used = first
    texts = []
    if first.get("type") == "rhosr-CS":
        used = entries[1]
        form = "corresponding states" if used.get("type") == "ECS" else "the component form"
        texts.append(
            "The published model of first choice, residual-entropy scaling (%s), has no section "
            "form; this section holds the fluid's other published correlation, %s, which "
            "differs from it by up to %d %% (most in the cold liquid and near the critical "
            "point)." % (citation(first["source"]), form, FIRST_CHOICE_DIFFERENCE[name]))
    kind = used.get("type", used.get("hardcoded"))
    if kind == "ECS":
        ecs = ecs_values(eq, used, conductivity)
        if name in ("r1234yf", "r1234zee"):
            texts.append("The thermal conductivity of this fluid has its own correlation; chi "
                         "is left at 1.")
        sections.append(trn_section(eq, "#", ecs, [
            "extended corresponding states for %s: %s" % (eq.fluid.short_name,
                                                          citation(used["source"]))] + texts))
    elif kind == "Water":
        sections.append(water_section(eq, used["source"]))
    elif kind == "Helium":
        sections.append(vs0_section(eq, "HE ", (0,) * 8, [
            "viscosity of helium-4 (1998): " + citation(used["source"]),
            "The library's built-in helium form."]))
    elif kind == "R23":
        sections.append(r23_section(eq, used["source"]))
    elif used["higher_order"].get("hardcoded") == "Hydrogen":
        sections.append(vs0_section(eq, "H2A", (0,) * 8, [
            "viscosity of normal hydrogen (2013): " + citation(used["source"]),
            "The library's built-in form of this correlation (collision-integral dilute gas, "
            "Rainwater-Friend initial density, the residual c1 rho_r^2 exp(c2 Tr + c3/Tr + c4 "
            "rho_r^2/(c5 + Tr) + c6 rho_r^6)); its constants are held to single precision."]))
    elif used["higher_order"].get("type") == "friction_theory":
        sections.append(vs4_section(eq, used, ["viscosity of %s: %s" % (
            eq.fluid.short_name, citation(used["source"]))] + texts))
    else:
        model = component_model(eq, used)
        sections.append(vs1_section(eq, model, ["viscosity of %s: %s" % (
            eq.fluid.short_name, citation(used["source"]))] + texts))
    if name in REFERENCE_FLUIDS:
        ecs = {"reference": None, "sigma": used["sigma_eta"] * 1e9,
               "epsk": used["epsilon_over_k"], "psi": [], "chi": [], "fint": []}
        sections.append(trn_section(eq, "@", ecs, [
            "extended corresponding states for %s" % eq.fluid.short_name,
            "A reference fluid of the corresponding-states mixture model: its limits and "
            "Lennard-Jones values (those of its viscosity correlation). The section names no "
            "reference fluid of its own."]))
    return [line for s in sections for line in mf.separator() + s]
