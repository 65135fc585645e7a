#!/usr/bin/python3
"""Reads the NEXUS outputs of a genetic run with programs that know nothing of ours.

Usage: read_outputs.py FOLDER

Every *_true.trees / *_mut.trees file under FOLDER is read with dendropy and Bio.Phylo, and every
*.pau file with Bio.Nexus and dendropy. Checks that both readers see the same taxa and trees, that
true-length trees are ultrametric, that no branch length is negative or NaN, that the trees block is
closed and only the mean line follows it, and that each .pau holds the same tree as the tree file.
Prints one line per problem and exits 1 when there was any, or when there was nothing to read.
"""

import math
import pathlib
import re
import sys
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
    if len(rest) != 1 or not MEAN_LINE.match(rest[0]):
        problem(path, f"after end; expected the mean line, found {rest!r}")

    tree_list = dendropy.TreeList.get(path=str(path), schema="nexus", preserve_underscores=True)
    phylo_trees = list(Phylo.parse(str(path), "nexus"))
    if not (len(tree_list) == len(phylo_trees) == len(trees)):
        problem(path, f"tree counts differ: dendropy {len(tree_list)}, Bio.Phylo {len(phylo_trees)}, "
                      f"lines {len(trees)}")
    if not trees:
        problem(path, "holds no tree")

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
    return {name: text for name, text in trees}, taxa


def check_pau_file(path, true_trees, taxa):
    text = path.read_text()
    datatype = re.search(r"format datatype=(\w*);", text).group(1)
    if datatype == "standard":
        # NEXUS gives standard data the symbols 0 and 1 by default, but Bio.Nexus insists on an
        # explicit list; it gets the digits, the only symbols the file can hold.
        nexus = Nexus.Nexus(text.replace("datatype=standard;", 'datatype=standard symbols="0123456789";'))
    else:
        nexus = Nexus.Nexus(str(path))
    labels = list(nexus.taxlabels)
    matrix_type = dendropy.DnaCharacterMatrix if datatype == "dna" else dendropy.StandardCharacterMatrix
    matrix = matrix_type.get(path=str(path), schema="nexus", preserve_underscores=True)
    dendropy_labels = [t.label for t in matrix.taxon_namespace]
    if labels != dendropy_labels:
        problem(path, f"Bio.Nexus sees taxa {labels}, dendropy {dendropy_labels}")
    ntax = int(re.search(r"ntax=(\d+)", text).group(1))
    nchar = int(re.search(r"nchar=(\d+)", text).group(1))
    if len(labels) != ntax or nexus.nchar != nchar:
        problem(path, f"{len(labels)} taxa and {nexus.nchar} sites, dimensions say {ntax} and {nchar}")
    if taxa is not None and sorted(labels) != taxa:
        problem(path, f"taxa {labels} differ from the tree file's {taxa}")
    for label in labels:
        sequence = str(nexus.matrix[label])
        if len(sequence) != nchar or len(matrix[label]) != nchar:
            problem(path, f"{label}: {len(sequence)} sites (dendropy {len(matrix[label])}), expected {nchar}")
        allowed = set("acgtACGT") if datatype == "dna" else set("0123456789")
        if not set(sequence) <= allowed:
            problem(path, f"{label}: unexpected states in {sequence}")

    trees = dendropy.TreeList.get(path=str(path), schema="nexus", preserve_underscores=True)
    if len(trees) != 1:
        problem(path, f"{len(trees)} trees, expected 1")
    for tree in trees:
        tree_labels = sorted(leaf.taxon.label for leaf in tree.leaf_node_iter())
        if tree_labels != sorted(labels):
            problem(path, f"the tree's taxa {tree_labels} differ from the matrix's {sorted(labels)}")
        for node in tree.preorder_node_iter():
            length = node.edge.length
            if node.parent_node is not None and (length is None or math.isnan(length) or length < 0):
                problem(path, f"branch length {length} in the tree")
    names = re.findall(r"\ttree (true_tree_(\d+)) = \[&U\] (.*;)", text)
    number = int(re.search(r"_(\d+)\.pau$", path.name).group(1))
    if len(names) != 1 or int(names[0][1]) != number:
        problem(path, f"tree names {[n[0] for n in names]}, expected true_tree_{number}")
    elif true_trees is not None:
        # The PAUP files count replicates from 2; the tree files from 1.
        same = true_trees.get(f"true_tree_{number - 1}")
        if same != names[0][2]:
            problem(path, f"tree differs from true_tree_{number - 1} of the tree file")
    if not text.endswith("\nbegin paup;  [footer to stop]\n\tlog stop;\nend;\nquit;\n"):
        problem(path, "does not end with the footer")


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
        true_trees, taxa = check_tree_file(true_path, ultrametric=True)
        checked += 1
        if mut_path.exists():
            mut_trees, mut_taxa = check_tree_file(mut_path, ultrametric=False)
            checked += 1
            if sorted(mut_trees) != sorted(true_trees) or mut_taxa != taxa:
                problem(mut_path, "trees or taxa differ from the _true.trees file")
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
    if checked == 0:
        problem(folder, "no tree or PAUP file to read")
    for line in problems:
        print(line)
    print(f"{checked} files read, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
