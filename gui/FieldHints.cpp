/*
 * Gives controls their tooltips from one table of texts keyed by object name. The table is built
 * once and then shared read-only; a walk over the widget tree looks each control up in it and sets
 * the text where the control has no tooltip yet. Two things must therefore come first: the
 * controls need their object names, and pages that set tooltips of their own must have done so. A
 * mismatch raises no error: a control missing from the table, or an entry without a control, is
 * passed over.
 */
#include "gui/FieldHints.h"

#include <QHash>
#include <QWidget>

namespace vandrel::gui {

namespace {

// By the control's object name; the texts follow the user guide's account of the project file.
const QHash<QString, QString>& hints() {
    // A function-local static is built at the first call, which keeps the hash and its strings out
    // of the program's start-up. The keys must equal the object names letter for letter, case
    // included; renaming a control without its entry loses the hint with no error. If a key stood
    // twice, the later text would replace the earlier one. Fields whose page sets its own tooltip,
    // such as EditTotMutRate, need no entry.
    static const QHash<QString, QString> table{
        // Demographic simulation: model
        {"NbGeneration", "Number of generations to simulate (project file line 9)."},
        {"GenerationDuration", "Years per generation (line 10)."},
        {"RealTimeBP", "Years before present at the start of the simulation (line 11)."},
        {"EditInitialPopFile", "The source populations: where the colonisation starts (line 1)."},
        {"overflowcheck",
         "Source populations larger than a segment's room spill into neighbouring segments (line 13)."},
        {"FillingRateKEdit",
         "Fraction of K that fills a segment before a source spills over (0-1, line 14)."},
        {"GrowthREdit", "Growth rate r of the Beverton-Holt growth (line 12)."},
        {"EditCarrCap",
         "Carrying capacity K of every segment (at most 32767; leave room for migrants, line 7)."},
        {"EditmigrCol", "Emigration rate of an almost empty segment (0-1, line 37)."},
        {"EditmigrOcc", "Emigration rate of a full segment (0-1, line 38)."},
        {"EditmigrUpDown", "Weight of upstream against downstream moves (1: both alike, line 39)."},
        // Demographic simulation: environment
        {"CheckBoxDynamicEnvironment", "Read the dynamic environment file and apply its maps (line 15)."},
        {"ComboBoxDynamicEnvironment",
         "The maps of the dynamic environment; choosing one moves the slider to the generation it takes "
         "effect."},
        {"EditDynamicEnvironmentFile", "The dynamic environment file (line 5)."},
        {"EditNodeFile", "The node file of the drainage (line 3)."},
        {"EditSegmentFile", "The segment file of the drainage (line 4)."},
        {"EditSegmentLength",
         "When not 0, the drainage is cut into segments of this length in metres after reading (line 40)."},
        // Demographic simulation: output
        {"GenerateBMPEdit1", "Generations between two pictures of the image series."},
        {"GenerateBMPCheckBox1", "Write a picture of the population density at each step of the series."},
        {"EditMaxDensityDensity",
         "Density at the top of the colour ramp (0: the largest of the generation)."},
        {"GenerateMigrationBMPCheckBox1", "Write a picture of the migrants at each step of the series."},
        {"EditMaxDensityMigration",
         "Migrant count at the top of the colour ramp (0: the largest of the generation)."},
        {"GenerateOccupationBitmapCheckBox", "Write a picture of the occupied segments at each step."},
        // Genetic simulation
        {"EditInputFileNameCoalSims", "The genetic sample file: the samples and their positions (line 2)."},
        {"ComboBoxDataType", "The kind of marker simulated (line 19)."},
        {"EditSnpMinFreq", "Smallest frequency of a SNP over all samples (0: not considered, line 29)."},
        {"EditSNPInSamp",
         "Smallest frequency of a SNP within at least one sample (0: not considered, line 30)."},
        {"EditGeometricDistribution",
         "Parameter of the geometric distribution of the generalised stepwise model (0: one step, line 28)."},
        {"EditNoIndepLoci", "Number of independent (unlinked) loci (line 20)."},
        {"EditMaxsimGenCoal", "Largest number of backward generations of one coalescent (line 18)."},
        {"EditNumSimulations", "Genetic simulations (replicates) per demographic simulation (line 17)."},
        {"EditDivergenceTime",
         "Generations before the start after which the lineages of several sources merge (line 36)."},
        {"CheckBoxTolvane", "Write the Tolvane (.arp) file of every replicate (line 31)."},
        {"CheckBoxGenotypicData", "Write genotypes (pairs of genes) rather than haplotypes (line 22)."},
        {"CheckBoxCoalescenceTimesFile", "Write the coalescence times of every replicate (line 33)."},
        {"CheckBoxTreesFile", "Write the genealogy of every replicate as a tree (line 34)."},
        {"CheckBoxMRCAFile", "Write the times of the most recent common ancestors (line 35)."},
        {"CheckBoxPaup", "Write the sequences as PAUP data blocks."},
        {"CheckBoxSumStats", "Write a table of summary statistics, one row per replicate."},
        {"CoalescenceOutputFileCheckBox", "Write a picture of where the lineages coalesced (line 32)."},
        {"CheckBoxGeneticBitmap", "Write pictures of the lineages during the coalescent."},
        {"CheckBoxGenealogy", "Draw the genealogy during the coalescent."},
        {"CheckBoxImmigrants", "Draw the immigrants during the coalescent."},
        {"StaticTextCoalTime", "Backward generations of the running coalescent."},
        {"StaticTextKorvathTime", "Generation of the demographic history the coalescent has reached."},
        {"StaticTextNumActiveDemes", "Segments that hold lineages now."},
        {"StaticTextNumRemainingLineages", "Lineages not yet coalesced."},
        {"StaticTextCoalEvents", "Coalescent events so far."},
        {"StaticTextMigrationEvents", "Migration events of lineages so far."},
        // File & Image
        {"ComboBoxImageZoom", "Size of the map, in percent of the box it is shown in."},
        {"EditSegWidth", "Width of a segment on the map, in pixels."},
        {"CheckBoxRefreshBitmap", "Redraw the map during a simulation, every so many generations."},
        {"CheckBoxImageRatio", "Keep the map's width and height in the proportions of the drainage."},
        // Time Series
        {"CheckBox3DEnabled", "Tilt the chart in view."},
        {"ScrollBar3DZoom", "Zoom of the tilted chart."},
        {"ScrollBar3DRotation", "Rotation of the tilted chart."},
        {"ScrollBar3DElevation", "Elevation of the tilted chart."},
        {"CheckBoxStaticYaxis",
         "Fix the vertical axis at the largest value of the generations the slider spans."},
        {"BitBtnDrawCummulativeDensity", "Compute the population of the whole drainage per generation."},
        // The lower region
        {"ActiveSeg", "The segment whose details and charts are shown; also chosen by a click on the map."},
        {"ScrollBoxImage", "The map of the drainage: click on a segment to select it."},
        {"ScrollBoxLegend", "The values of the map's colours."},
    };
    // The reference stays valid for the rest of the run, since the table is static.
    return table;
}

}  // namespace

// Call this after the pages are built and before a field is marked as unreadable. markField saves
// the tooltip it finds and puts it back later: a hint given first is saved and returns with the
// unmarking, whereas a field marked first already has a tooltip, is skipped here and ends up
// without its hint.
void giveFieldHints(QWidget* root) {
    const QHash<QString, QString>& table = hints();
    // findChildren goes through all depths, so fields inside groups and tab pages are reached from
    // the window; root itself is not among them.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // A second call changes nothing for controls that got their hint in the first: their
        // tooltip is no longer empty.
        if (!w->toolTip().isEmpty()) continue;
        // find does not insert, unlike operator[] on a mutable hash, so names without an entry
        // leave the shared table as it was.
        const auto hint = table.find(w->objectName());
        // For a QHash iterator, *hint is the value, here the text, and not a key-value pair as in
        // std::unordered_map.
        if (hint != table.end()) w->setToolTip(*hint);
    }
}

}  // namespace vandrel::gui
