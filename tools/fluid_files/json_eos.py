"""Evaluation of an equation of state as published in a reference-data JSON file.

The fluid files need a few constants that the data do not list (normal boiling point,
saturated liquid at the lowest temperature, density at the pressure limit, the critical
pressure of an alternative equation). They follow from the residual Helmholtz energy and
its density derivatives, computed here term by term from the published coefficients.
"""

import math


class ResidualEquation:
    """Residual Helmholtz energy of one equation: terms, reducing values, gas constant."""

    def __init__(self, terms, t_red, rho_red, gas_constant):
        self.terms = terms
        self.t_red = t_red
        self.rho_red = rho_red
        self.gas_constant = gas_constant

    def alphar(self, tau, delta):
        """Returns (alphar, delta * alphar_delta, delta^2 * alphar_delta_delta)."""
        a0 = a1 = a2 = 0.0
        for block in self.terms:
            f0, f1, f2 = _BLOCK_EVALUATORS[block["type"]](block, tau, delta)
            a0 += f0
            a1 += f1
            a2 += f2
        return a0, a1, a2

    def pressure(self, t, rho):
        """Pressure in kPa at t (K) and rho (mol/L)."""
        _, a1, _ = self.alphar(self.t_red / t, rho / self.rho_red)
        return rho * self.gas_constant * t * (1.0 + a1)

    def density(self, t, p, rho_start):
        """Density (mol/L) at t and p by Newton's method from rho_start, or None."""
        rho = rho_start
        tau = self.t_red / t
        for _ in range(200):
            _, a1, a2 = self.alphar(tau, rho / self.rho_red)
            rt = self.gas_constant * t
            f = rho * rt * (1.0 + a1) - p
            dpdrho = rt * (1.0 + 2.0 * a1 + a2)
            if dpdrho <= 0.0:
                return None
            step = f / dpdrho
            step = max(min(step, 0.2 * rho), -0.2 * rho)
            rho -= step
            if abs(step) < 1e-13 * rho:
                return rho
        return None

    def saturation(self, t, rho_liquid, rho_vapour):
        """Saturated liquid and vapour density and pressure at t from starting densities.

        Equal pressure and Gibbs energy by Newton's method in the two reduced densities.
        Returns (p, rho_liquid, rho_vapour) or None.
        """
        tau = self.t_red / t
        dl = rho_liquid / self.rho_red
        dv = rho_vapour / self.rho_red
        for _ in range(200):
            al0, al1, al2 = self.alphar(tau, dl)
            av0, av1, av2 = self.alphar(tau, dv)
            jl, jv = dl * (1.0 + al1), dv * (1.0 + av1)
            kl, kv = al1 + al0 + math.log(dl), av1 + av0 + math.log(dv)
            jdl, jdv = 1.0 + 2.0 * al1 + al2, 1.0 + 2.0 * av1 + av2
            kdl, kdv = jdl / dl, jdv / dv
            det = jdv * kdl - jdl * kdv
            if det == 0.0:
                return None
            step_l = ((kv - kl) * jdv - (jv - jl) * kdv) / det
            step_v = ((kv - kl) * jdl - (jv - jl) * kdl) / det
            dl += step_l
            dv += step_v
            if dl <= 0.0 or dv <= 0.0 or abs(dl - dv) < 1e-6:
                return None
            if abs(step_l) < 1e-12 * dl and abs(step_v) < 1e-12 * dv:
                p = dv * self.rho_red * self.gas_constant * t * (1.0 + self.alphar(tau, dv)[1])
                return p, dl * self.rho_red, dv * self.rho_red
        return None


def _powers(delta, d, l_exponent, g):
    """delta-factor delta^d exp(-g delta^l): value, and the two reduced derivatives."""
    x = g * delta ** l_exponent if l_exponent > 0 and g != 0 else 0.0
    lx = l_exponent * x
    value = delta ** d * math.exp(-x)
    r1 = d - lx
    r2 = (d - lx) * (d - 1.0 - lx) - l_exponent * lx
    return value, r1, r2


def _power_block(block, tau, delta):
    return _exponential_sum(block, tau, delta, [1.0] * len(block["n"]), [0.0] * len(block["n"]))


def _exponential_block(block, tau, delta):
    return _exponential_sum(block, tau, delta, block["g"], [0.0] * len(block["n"]))


def _double_exponential_block(block, tau, delta):
    return _exponential_sum(block, tau, delta, [1.0] * len(block["n"]), block["m"])


def _exponential_sum(block, tau, delta, g_list, m_list):
    s0 = s1 = s2 = 0.0
    for n, d, t, l_exp, g, m in zip(block["n"], block["d"], block["t"], block["l"], g_list, m_list):
        value, r1, r2 = _powers(delta, d, l_exp, g)
        tau_factor = tau ** t * (math.exp(-tau ** m) if m != 0 else 1.0)
        term = n * tau_factor * value
        s0 += term
        s1 += term * r1
        s2 += term * r2
    return s0, s1, s2


def _gaussian_block(block, tau, delta):
    s0 = s1 = s2 = 0.0
    for n, d, t, eta, eps, beta, gam in zip(block["n"], block["d"], block["t"], block["eta"],
                                            block["epsilon"], block["beta"], block["gamma"]):
        term = n * delta ** d * tau ** t * math.exp(-eta * (delta - eps) ** 2 - beta * (tau - gam) ** 2)
        h = d - 2.0 * eta * delta * (delta - eps)
        s0 += term
        s1 += term * h
        s2 += term * (h * h - d - 2.0 * eta * delta * delta)
    return s0, s1, s2


def _non_analytic_block(block, tau, delta):
    s0 = s1 = s2 = 0.0
    for n, a, b, beta, big_a, big_b, big_c, big_d in zip(block["n"], block["a"], block["b"], block["beta"],
                                                         block["A"], block["B"], block["C"], block["D"]):
        # the term is singular at delta = 1; a nearby point gives its limit
        dm1 = delta - 1.0 if abs(delta - 1.0) > 1e-10 else 1e-10
        sq = dm1 * dm1
        psi = math.exp(-big_c * sq - big_d * (tau - 1.0) ** 2)
        psi_d = -2.0 * big_c * dm1 * psi
        psi_dd = (2.0 * big_c * sq - 1.0) * 2.0 * big_c * psi
        theta = (1.0 - tau) + big_a * sq ** (1.0 / (2.0 * beta))
        dd = theta * theta + big_b * sq ** a
        dd_d = dm1 * (big_a * theta * 2.0 / beta * sq ** (1.0 / (2.0 * beta) - 1.0)
                      + 2.0 * big_b * a * sq ** (a - 1.0))
        dd_dd = dd_d / dm1 + sq * (4.0 * big_b * a * (a - 1.0) * sq ** (a - 2.0)
                                   + 2.0 * (big_a / beta) ** 2 * (sq ** (1.0 / (2.0 * beta) - 1.0)) ** 2
                                   + big_a * theta * 4.0 / beta * (1.0 / (2.0 * beta) - 1.0)
                                   * sq ** (1.0 / (2.0 * beta) - 2.0))
        db = dd ** b
        db_d = b * dd ** (b - 1.0) * dd_d
        db_dd = b * (dd ** (b - 1.0) * dd_dd + (b - 1.0) * dd ** (b - 2.0) * dd_d ** 2)
        f0 = n * db * delta * psi
        f_d = n * (db * (psi + delta * psi_d) + db_d * delta * psi)
        f_dd = n * (db * (2.0 * psi_d + delta * psi_dd) + 2.0 * db_d * (psi + delta * psi_d)
                    + db_dd * delta * psi)
        s0 += f0
        s1 += delta * f_d
        s2 += delta * delta * f_dd
    return s0, s1, s2


_BLOCK_EVALUATORS = {
    "ResidualHelmholtzPower": _power_block,
    "ResidualHelmholtzExponential": _exponential_block,
    "ResidualHelmholtzDoubleExponential": _double_exponential_block,
    "ResidualHelmholtzGaussian": _gaussian_block,
    "ResidualHelmholtzNonAnalytic": _non_analytic_block,
}


def ancillary(curve, t):
    """Value of a saturation ancillary (pS in Pa, rhoL/rhoV in mol/m3) at t."""
    theta = 1.0 - t / curve["T_r"]
    s = sum(n * theta ** e for n, e in zip(curve["n"], curve["t"]))
    if curve["type"] == "rhoLnoexp":
        return curve["reducing_value"] * (1.0 + s)
    factor = curve["T_r"] / t if curve["using_tau_r"] else 1.0
    return curve["reducing_value"] * math.exp(factor * s)
