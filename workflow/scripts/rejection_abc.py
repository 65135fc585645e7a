#!/usr/bin/python3
"""Rejection ABC with Beaumont's local-linear regression adjustment (Beaumont, Zhang and Balding 2002,
Genetics 162:2025-2035), on a Vandrel reference table and an observed row of vandrel-stats.

Every parameter is taken to the logit scale within its prior's bounds, so that no adjusted draw leaves
its prior. The table holds many statistics (every sample's and every pair's); a regression of the
adjustment on all of them over a few hundred accepted rows would fit noise and give intervals far too
narrow. So the statistics are first reduced to one per parameter: its linear prediction from all the
statistics, fitted over the whole table (semi-automatic ABC, Fearnhead and Prangle 2012, JRSS B
74:419-474). The `tolerance` share of rows whose predictions lie closest to the observed row's (each
scaled by its standard deviation) is accepted, weighted by the Epanechnikov kernel, and adjusted by a
weighted linear regression on the predictions.
"""
import argparse
import csv
import math
import sys

import numpy as np


def read_priors(name):
    """The drawn parameters of a priors file with their bounds; fixed ones are left out."""
    priors = {}
    with open(name) as f:
        for line in f:
            words = line.split("#")[0].split()
            if len(words) >= 4 and words[1] in ("uniform", "loguniform"):
                priors[words[0]] = (float(words[2]), float(words[3]))
    return priors


def read_rows(name):
    with open(name, newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def number(text):
    return math.nan if text == "NA" else float(text)


def usable_statistics(rows, observed, wanted):
    """The statistics the observed row defines and that vary over the table: the table's columns from
    `n` on (those before it are the draw and its parameters)."""
    columns = list(rows[0])
    statistic_columns = columns[columns.index("n"):]
    names = wanted or [s for s in statistic_columns if observed.get(s, "NA") != "NA"]
    kept = []
    for s in names:
        if s not in observed or observed[s] == "NA":
            raise ValueError(f"statistic {s} is not defined for the observed data")
        values = np.array([number(r[s]) for r in rows])
        values = values[~np.isnan(values)]
        if values.size > 1 and values.std() > 0:
            kept.append(s)
    if not kept:
        raise ValueError("no statistic varies over the table")
    return kept


def logit(x, low, high):
    p = np.clip((x - low) / (high - low), 1e-6, 1 - 1e-6)
    return np.log(p / (1 - p))


def inverse_logit(y, low, high):
    return low + (high - low) / (1 + np.exp(-y))


def abc(rows, observed, priors, tolerance, statistics=None):
    """Adjusted posterior draws {parameter: array} and their weights."""
    stats = usable_statistics(rows, observed, statistics)
    table = np.array([[number(r[s]) for s in stats] for r in rows])
    complete = ~np.isnan(table).any(axis=1)
    table = table[complete]
    target = np.array([number(observed[s]) for s in stats])
    centre, scale = table.mean(axis=0), table.std(axis=0)
    scale[scale == 0] = 1
    design = np.column_stack([np.ones(len(table)), (table - centre) / scale])
    point = np.concatenate([[1.0], (target - centre) / scale])
    # One summary per parameter: its prediction from every statistic (least squares over the table).
    thetas = {}
    for p, (low, high) in priors.items():
        thetas[p] = logit(np.array([float(r[p]) for r, ok in zip(rows, complete) if ok]), low, high)
    coefficients = np.column_stack([np.linalg.lstsq(design, thetas[p], rcond=None)[0] for p in priors])
    summaries = design @ coefficients
    observed_summary = point @ coefficients
    spread = summaries.std(axis=0)
    spread[spread == 0] = 1
    differences = (summaries - observed_summary) / spread
    distance = np.sqrt((differences**2).sum(axis=1))
    keep = max(len(priors) + 2, int(math.ceil(tolerance * len(distance))))
    order = np.argsort(distance, kind="stable")[:keep]
    h = distance[order[-1]] or 1.0
    weights = 1 - (distance[order] / h) ** 2
    weights[weights <= 0] = 1e-12
    x = np.column_stack([np.ones(keep), differences[order]])
    root = np.sqrt(weights)[:, None]
    posterior = {}
    for p, (low, high) in priors.items():
        y = thetas[p][order]
        beta, *_ = np.linalg.lstsq(x * root, y * root[:, 0], rcond=None)
        posterior[p] = inverse_logit(y - differences[order] @ beta[1:], low, high)
    return posterior, weights / weights.sum()


def weighted_quantile(values, weights, q):
    order = np.argsort(values)
    cumulative = np.cumsum(weights[order]) - 0.5 * weights[order]
    return float(np.interp(q, cumulative / weights.sum(), values[order]))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--table", required=True)
    parser.add_argument("--observed", required=True)
    parser.add_argument("--priors", required=True)
    parser.add_argument("--tolerance", type=float, default=0.05)
    parser.add_argument("--statistics", default="", help="comma-separated columns (default: all)")
    parser.add_argument("--posterior", required=True)
    parser.add_argument("--summary", required=True)
    args = parser.parse_args()
    rows = read_rows(args.table)
    observed = read_rows(args.observed)[0]
    priors = read_priors(args.priors)
    if not priors:
        sys.exit(f"{args.priors}: no parameter is drawn")
    wanted = [s for s in args.statistics.split(",") if s]
    posterior, weights = abc(rows, observed, priors, args.tolerance, wanted)
    with open(args.posterior, "w") as f:
        f.write("\t".join(list(priors) + ["weight"]) + "\n")
        for k in range(len(weights)):
            f.write("\t".join([repr(float(posterior[p][k])) for p in priors] + [repr(float(weights[k]))]) + "\n")
    with open(args.summary, "w") as f:
        f.write("parameter\tmean\tmedian\tlow95\thigh95\n")
        for p in priors:
            v = posterior[p]
            quantiles = [weighted_quantile(v, weights, q) for q in (0.5, 0.025, 0.975)]
            f.write(f"{p}\t{float((v * weights).sum())!r}\t" + "\t".join(repr(q) for q in quantiles) + "\n")


if __name__ == "__main__":
    main()
