"""Surface-tension (STN) sections of our fluid files.

The published correlations are sums of a (1 - T/Tc)^n in N/m, the form of model ST1. Its
section carries no temperature of its own: the library reduces T by the fluid's critical
temperature. Where the correlation was fitted with another Tc, the section keeps the
published coefficients and says so; near the critical point its values then differ.
"""

import make_fluid_files as mf

MAX_TERMS = 3


def section(eq):
    """The lines of the STN section, or none for a fluid without a correlation."""
    st = eq.data["ancillaries"].get("surface_tension")
    if st is None:
        return []
    terms = list(zip(st["a"], st["n"]))
    if not terms or len(terms) > MAX_TERMS:
        raise ValueError("%s: %d surface-tension terms" % (eq.fluid.data_name, len(terms)))
    source = st["source"]
    if "!" in source:
        raise ValueError("surface-tension source contains '!': " + source)
    lines = ["#STN               !surface tension",
             "ST1  surface tension of %s (%s)" % (eq.fluid.short_name, mf.year_of(source))]
    lines += mf.comment_lines("Surface tension: " + source + ".")
    lines += mf.comment_lines("sigma = sum of s tau^n in N/m, tau = 1 - T/Tc with Tc the critical "
                              "temperature of this file.")
    if abs(st["Tc"] - eq.t_crit) > 1e-9:
        lines += mf.comment_lines(
            "The correlation was fitted with Tc = %s K; this file's Tc is %s K, so its values "
            "differ from the published ones near the critical point."
            % (mf.const(st["Tc"]), mf.const(eq.t_crit)))
    lines.append("!end of info")
    lines += [
        mf.value_line([mf.const(eq.t_min)], "lower temperature limit [K]", 20),
        mf.value_line([mf.const(eq.t_crit)], "upper temperature limit [K]", 20),
        mf.value_line(["0.0"], "(not used)", 20),
        mf.value_line(["0.0"], "(not used)", 20),
        mf.value_line([str(len(terms))], "terms", 20),
        mf.value_line([mf.const(st["Tc"]), "1.0"],
                      "Tc of the correlation [K], reducing value [N/m] (not used)"),
    ]
    for a, n in terms:
        lines.append("%-24s  %s" % (mf.coef(a), mf.coef(n)))
    return lines


def sections(eq):
    """The STN section after a separator, or nothing."""
    lines = section(eq)
    return mf.separator() + lines if lines else []
