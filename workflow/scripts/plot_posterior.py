#!/usr/bin/python3
"""One PNG per parameter: the prior (every draw of the table) against the adjusted posterior."""
import argparse
import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

from rejection_abc import read_priors, read_rows  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--table", required=True)
    parser.add_argument("--posterior", required=True)
    parser.add_argument("--priors", required=True)
    parser.add_argument("--folder", required=True)
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    table = read_rows(args.table)
    posterior = read_rows(args.posterior)
    weights = np.array([float(r["weight"]) for r in posterior])
    for name, (low, high) in read_priors(args.priors).items():
        prior = np.array([float(r[name]) for r in table])
        drawn = np.array([float(r[name]) for r in posterior])
        bins = np.linspace(low, high, 31)
        figure, axes = plt.subplots(figsize=(5, 3.5))
        axes.hist(prior, bins=bins, density=True, alpha=0.4, label="prior (table)")
        axes.hist(drawn, bins=bins, weights=weights, density=True, alpha=0.7, label="posterior")
        axes.set_xlabel(name)
        axes.set_ylabel("density")
        axes.legend()
        figure.tight_layout()
        safe = name.replace("(", "_").replace(")", "")
        figure.savefig(os.path.join(args.folder, f"{safe}.png"), dpi=100)
        plt.close(figure)


if __name__ == "__main__":
    main()
