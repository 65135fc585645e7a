#!/usr/bin/python3
"""Reads the NEXUS outputs of a genetic run with programs that know nothing of ours.

Usage: read_outputs.py FOLDER

Every *_true.trees / *_mut.trees file under FOLDER is read with dendropy and Bio.Phylo; every data
block of the *.pau and *.paup files, one at a time, with Bio.Nexus, dendropy and IQ-TREE. Checks that
the readers see the same taxa, sites and trees, that true-length trees are ultrametric, that no branch
length is negative or NaN, that the trees block is closed and only the mean line follows it, that each
.pau holds the same tree as the tree file, and that the numbers agree: the mean lines with the trees,
the tree-length comments with their trees, the mutation trees with the hits of the Tolvane files.
Prints one line per problem and exits 1 when there was any, or when there was nothing to read.
"""

import math
import pathlib
import re
import subprocess
import sys
import tempfile
import warnings

import dendropy
from Bio import Phylo
from Bio.Nexus import Nexus

problems = []


def problem(path, text):
    problems.append(f"{path}: {text}")


TAXON = re.compile(r"^\d+\.\d+$")
TREE_LINE = re.compile(r"^\ttree (true_tree_\d+) = \[&U\] (.*;)$")
MEAN_LINE = re.compile(r"^Mean length of the trees : (\S+)( \+- +\S+)?$")
DATA_BLOCK = re.compile(r"\nbegin data;.*?\n end;\n", re.S)
IQTREE = "/usr/bin/iqtree2"


def close(written, computed):
    """Numbers are written with six significant digits and summed over a few branches."""
    return abs(written - computed) <= 1e-4 * max(abs(computed), 1e-6)


def tree_length(tree):
    return sum(node.edge.length or 0 for node in tree.preorder_node_iter() if node.parent_node is not None)


def tree_lines(path):
    """The (name, bracketed text) of every tree line, and what follows the closing end;."""
    lines = path.read_text().split("\n")
    trees = [m.groups() for m in map(TREE_LINE.match, lines) if m]
    if "end;" not in lines:
        problem(path, "the trees block is not closed with end;")
        return trees, []
    after = lines[lines.index("end;") + 1:]
    return trees, after


def check_tree_file(path, ultrametric):
    trees, after = tree_lines(path)
    if not path.read_text().startswith("#NEXUS\nbegin trees;"):
        problem(path, "does not open with #NEXUS and a trees block")
    rest = [line for line in after if line]
    mean_line = MEAN_LINE.match(rest[0]) if len(rest) == 1 else None
    if not mean_line:
        problem(path, f"after end; expected the mean line, found {rest!r}")

    tree_list = dendropy.TreeList.get(path=str(path), schema="nexus", preserve_underscores=True)
    phylo_trees = list(Phylo.parse(str(path), "nexus"))
    if not (len(tree_list) == len(phylo_trees) == len(trees)):
        problem(path, f"tree counts differ: dendropy {len(tree_list)}, Bio.Phylo {len(phylo_trees)}, "
                      f"lines {len(trees)}")
    if not trees:
        problem(path, "holds no tree")

    lengths = [tree_length(tree) for tree in tree_list]
    if mean_line and lengths and not close(float(mean_line.group(1)), sum(lengths) / len(lengths)):
        problem(path, f"mean line {mean_line.group(1)}, but the trees average {sum(lengths) / len(lengths)}")

    taxa = None
    for tree, phylo_tree, (name, _) in zip(tree_list, phylo_trees, trees):
        labels = sorted(leaf.taxon.label for leaf in tree.leaf_node_iter())
        phylo_labels = sorted(t.name for t in phylo_tree.get_terminals())
        if labels != phylo_labels:
            problem(path, f"{name}: dendropy sees {labels}, Bio.Phylo {phylo_labels}")
        if any(not TAXON.match(label) for label in labels):
            problem(path, f"{name}: taxon names not of the form gene.sample: {labels}")
        if taxa is not None and labels != taxa:
            problem(path, f"{name}: taxa differ from the first tree")
        taxa = taxa or labels
        if phylo_tree.name != name:
            problem(path, f"Bio.Phylo names the tree {phylo_tree.name}, the file {name}")
        for node in tree.preorder_node_iter():
            if node.parent_node is None:
                continue
            length = node.edge.length
            if length is None or math.isnan(length) or length < 0:
                problem(path, f"{name}: branch length {length}")
        for clade in phylo_tree.find_clades():
            if clade is not phylo_tree.root and (clade.branch_length is None or clade.branch_length < 0):
                problem(path, f"{name}: Bio.Phylo branch length {clade.branch_length}")
        if ultrametric:
            depths = [phylo_tree.distance(leaf) for leaf in phylo_tree.get_terminals()]
            # Six significant digits per branch: allow that much rounding along every path.
            if max(depths) - min(depths) > 1e-5 * max(max(depths), 1e-12) * 10 + 1e-9:
                problem(path, f"{name}: not ultrametric, root-to-leaf depths {min(depths)} ... {max(depths)}")
        else:
            for clade in phylo_tree.find_clades():
                length = clade.branch_length
                if clade is not phylo_tree.root and length is not None and length != int(length):
                    problem(path, f"{name}: mutation count {length} is not whole")
    return {name: text for name, text in trees}, taxa, dict(zip((name for name, _ in trees), lengths))


def iqtree_reads(where, block, newick, symbols):
    """IQ-TREE fits the block's own tree to its data; it needs at least two states to do so."""
    states = set("".join(symbols)) - set("?-")
    if len(states) < 2:
        return
    if states <= set("acgtACGT"):
        options = ["-m", "JC"]
    elif states <= set("01"):
        options = ["-m", "JC2"]
    else:
        options = ["-m", "MK"]
    with tempfile.TemporaryDirectory() as work:
        alignment = pathlib.Path(work, "block.nex")
        alignment.write_text("#NEXUS\n" + block)
        tree = pathlib.Path(work, "tree.nwk")
        tree.write_text(newick + "\n")
        run = subprocess.run([IQTREE, "-s", str(alignment), "-te", str(tree), *options, "-nt", "1", "-quiet",
                              "-redo", "-pre", str(pathlib.Path(work, "fit"))],
                             capture_output=True, text=True, timeout=300)
        report = pathlib.Path(work, "fit.log")
        log = report.read_text() if report.exists() else run.stdout + run.stderr
    if run.returncode != 0:
        errors = [line for line in log.splitlines() if "ERROR" in line]
        problem(where, f"IQ-TREE refuses the data block: {errors or log[-300:]}")
    elif not re.search(r"Alignment has \d+ sequences with \d+ columns", log):
        problem(where, "IQ-TREE read no alignment")


def read_with(where, reader, read):
    """A reader's refusal is a problem of the file, not a crash of this script."""
    try:
        return read()
    except Exception as error:  # noqa: BLE001 - each reader raises its own kinds
        problem(where, f"{reader} refuses the data block: {error}")
        return None


def check_data_block(where, block, newick):
    """One data block, read alone by Bio.Nexus, dendropy and IQ-TREE."""
    datatype = re.search(r"format datatype=(\w*)", block).group(1)
    declared = re.search(r'symbols="([^"]*)"', block)
    if datatype not in ("dna", "standard") or (datatype == "standard" and not declared):
        problem(where, f"datatype {datatype} {'with' if declared else 'without'} symbols")
    text = "#NEXUS\n" + block
    nexus = read_with(where, "Bio.Nexus", lambda: Nexus.Nexus(text))
    matrix_type = dendropy.DnaCharacterMatrix if datatype == "dna" else dendropy.StandardCharacterMatrix
    matrix = read_with(where, "dendropy",
                       lambda: matrix_type.get(data=text, schema="nexus", preserve_underscores=True))
    rows = block.split("\n\tmatrix\n", 1)[-1].split("\n\t;")[0].split("\n")
    sequences = rows[1::2]  # taxon names and rows alternate
    iqtree_reads(where, block, newick, sequences)
    if nexus is None or matrix is None:
        return None

    labels = list(nexus.taxlabels)
    dendropy_labels = [t.label for t in matrix.taxon_namespace]
    if labels != dendropy_labels:
        problem(where, f"Bio.Nexus sees taxa {labels}, dendropy {dendropy_labels}")
    ntax = int(re.search(r"ntax=(\d+)", block).group(1))
    nchar = int(re.search(r"nchar=(\d+)", block).group(1))
    if len(labels) != ntax or nexus.nchar != nchar:
        problem(where, f"{len(labels)} taxa and {nexus.nchar} sites, dimensions say {ntax} and {nchar}")
    allowed = set("acgtACGT") if datatype == "dna" else set(declared.group(1) if declared else "01") | {"?"}
    sequences = []
    for label in labels:
        sequence = str(nexus.matrix[label])
        sequences.append(sequence)
        if len(sequence) != nchar or len(matrix[label]) != nchar:
            problem(where, f"{label}: {len(sequence)} sites (dendropy {len(matrix[label])}), expected {nchar}")
        if not set(sequence) <= allowed:
            problem(where, f"{label}: states {sorted(set(sequence) - allowed)} beyond the declared {allowed}")
    labelled = getattr(nexus, "statelabels", None) or {}
    for site, names in labelled.items():
        used = {sequence[site] for sequence in sequences if site < len(sequence)} - {"?"}
        if any(int(state, 36) >= len(names) for state in used):
            problem(where, f"site {site + 1}: states {sorted(used)} but only {len(names)} state labels")
    return labels


def check_pau_file(path, true_trees, taxa):
    text = path.read_text()
    blocks = DATA_BLOCK.findall(text)
    names = re.findall(r"\ttree (true_tree_(\d+)) = \[&U\] (.*;)", text)
    if len(blocks) != 1 or len(names) != 1:
        problem(path, f"{len(blocks)} data blocks and {len(names)} trees, expected one of each")
        return
    labels = check_data_block(path, blocks[0], names[0][2])
    if labels is not None and taxa is not None and sorted(labels) != taxa:
        problem(path, f"taxa {labels} differ from the tree file's {taxa}")

    trees = dendropy.TreeList.get(path=str(path), schema="nexus", preserve_underscores=True)
    if len(trees) != 1:
        problem(path, f"{len(trees)} trees, expected 1")
    for tree in trees:
        tree_labels = sorted(leaf.taxon.label for leaf in tree.leaf_node_iter())
        if labels is not None and tree_labels != sorted(labels):
            problem(path, f"the tree's taxa {tree_labels} differ from the matrix's {sorted(labels)}")
        for node in tree.preorder_node_iter():
            length = node.edge.length
            if node.parent_node is not None and (length is None or math.isnan(length) or length < 0):
                problem(path, f"branch length {length} in the tree")
        comment = re.search(r"\[Tree length = (\S+)", text)
        if comment and not close(float(comment.group(1)), tree_length(tree)):
            problem(path, f"tree length comment {comment.group(1)}, but its tree is {tree_length(tree)} long")
    number = int(re.search(r"_(\d+)\.pau$", path.name).group(1))
    if int(names[0][1]) != number:
        problem(path, f"tree name {names[0][0]}, expected true_tree_{number}")
    elif true_trees is not None:
        # The PAUP files count replicates from 2; the tree files from 1.
        same = true_trees.get(f"true_tree_{number - 1}")
        if same != names[0][2]:
            problem(path, f"tree differs from true_tree_{number - 1} of the tree file")
    if not text.endswith("\nbegin paup;  [footer to stop]\n\tlog stop;\nend;\nquit;\n"):
        problem(path, "does not end with the footer")


def check_paup_file(path):
    """The combined file: every replicate's data block, one at a time, with the tree that follows it."""
    text = path.read_text()
    blocks = DATA_BLOCK.findall(text)
    trees = re.findall(r"\ttree true_tree_\d+ = \[&U\] (.*;)", text)
    if not blocks or len(blocks) != len(trees):
        problem(path, f"{len(blocks)} data blocks and {len(trees)} trees")
    for number, (block, newick) in enumerate(zip(blocks, trees), start=1):
        check_data_block(f"{path} block {number}", block, newick)


def tolvane_hits(arp):
    """Mutation hits of a replicate: the sum of its #Hits row, or for SNPs its polymorphic sites."""
    text = arp.read_text()
    hits = re.search(r"\n#Hits +([ 0-9]+)\n", text)
    if hits is None:
        return None
    if "\n#Data type: SNP" not in text:
        return sum(int(h) for h in hits.group(1).split())
    rows = [row.replace(" ", "") for row in re.findall(r"^ *(?:\d+_\d+ 1  )?((?:[01] ?)+)$", text, re.M)]
    return sum(1 for site in zip(*rows) if len(set(site)) > 1)


def check_mutation_counts(mut_path, mut_lengths):
    """Each replicate's mutation tree carries every mutation its Tolvane file counts."""
    base = mut_path.name[: -len("_mut.trees")]
    for arp in mut_path.parent.glob(base + "_*-*.arp"):
        found = re.fullmatch(re.escape(base) + r"_\d+-0*(\d+)\.arp", arp.name)
        expected = tolvane_hits(arp) if found else None
        total = mut_lengths.get(f"true_tree_{found.group(1)}") if found else None
        if expected is not None and total is not None and round(total) != expected:
            problem(mut_path, f"true_tree_{found.group(1)} carries {total:g} mutations, {arp.name} counts {expected}")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    folder = pathlib.Path(sys.argv[1])
    warnings.simplefilter("ignore")
    tree_files = sorted(folder.rglob("*_true.trees"))
    pau_files = sorted(folder.rglob("*.pau"))
    checked = 0
    for true_path in tree_files:
        base = str(true_path)[: -len("_true.trees")]
        mut_path = pathlib.Path(base + "_mut.trees")
        true_trees, taxa, _ = check_tree_file(true_path, ultrametric=True)
        checked += 1
        if mut_path.exists():
            mut_trees, mut_taxa, mut_lengths = check_tree_file(mut_path, ultrametric=False)
            checked += 1
            if sorted(mut_trees) != sorted(true_trees) or mut_taxa != taxa:
                problem(mut_path, "trees or taxa differ from the _true.trees file")
            check_mutation_counts(mut_path, mut_lengths)
        else:
            problem(true_path, "has no _mut.trees companion")
        for pau in pau_files:
            if re.fullmatch(re.escape(pathlib.Path(base).name) + r"_\d+\.pau", pau.name):
                check_pau_file(pau, true_trees, taxa)
                checked += 1
    for pau in pau_files:
        if not any(re.fullmatch(re.escape(t.name[: -len("_true.trees")]) + r"_\d+\.pau", pau.name)
                   for t in tree_files):
            check_pau_file(pau, None, None)
            checked += 1
    for paup in sorted(folder.rglob("*.paup")):
        check_paup_file(paup)
        checked += 1
    if checked == 0:
        problem(folder, "no tree or PAUP file to read")
    for line in problems:
        print(line)
    print(f"{checked} files read, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
