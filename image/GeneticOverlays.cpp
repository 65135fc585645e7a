#include "image/GeneticOverlays.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/World.h"
#include "demography/StateDB.h"
#include "genetics/TDemeCollection.h"
#include "image/ImageLog.h"
#include "image/SegmentDrawing.h"
#include "network/Drainage.h"

namespace vandrel::image {

void drawActiveDemes(Canvas& canvas, const MapTransform& transform, const World& world, Rgb colour,
                     std::optional<int32_t> width) {
    const TDemeCollection& demes = world.demes;
    const std::size_t count = std::min(std::size_t(std::max(demes.activeCount, 0)), demes.activeDemes.size());
    for (std::size_t i = 0; i < count; ++i) {
        const TDeme* deme = demes.activeDemes[i];
        if (!deme || !deme->segment) continue;
        if (!width || !drawSegment(canvas, transform, *deme->segment, colour, *width)) {
            logSegmentNotDisplayed(deme->segment->id);
        }
    }
}

namespace {

// The segment a genealogy node stood on: its first recorded location, a cell of the database.
const TSegment* segmentOf(const TNode& node, const StateDB& db) {
    if (!node.locations || node.locations->count() == 0) return nullptr;
    const int cell = (*node.locations)[0];
    if (cell < 0 || std::size_t(cell) >= db.cells.size() || !db.cells[std::size_t(cell)]) return nullptr;
    return db.cells[std::size_t(cell)]->segment;
}

}  // namespace

void drawGenealogy(Canvas& canvas, const MapTransform& transform, const World& world) {
    const TNode* root = world.demes.tree.root();
    if (!root || !world.stateDB) return;
    const StateDB& db = *world.stateDB;
    canvas.setPen(kGenealogyRed);
    // Depth first, left child before right, each line drawn on the way down to its child: an
    // explicit stack of (parent, node), as genealogies of thousands of genes are deep.
    std::vector<std::pair<const TNode*, const TNode*>> stack{{nullptr, root}};
    while (!stack.empty()) {
        const auto [parent, node] = stack.back();
        stack.pop_back();
        const TSegment* from = parent ? segmentOf(*parent, db) : nullptr;
        const TSegment* to = segmentOf(*node, db);
        if (from && to) {
            canvas.moveTo(transform.toPixelX(from->lon), transform.toPixelY(from->lat));
            canvas.lineTo(transform.toPixelX(to->lon), transform.toPixelY(to->lat));
        }
        if (node->right) stack.emplace_back(node, node->right);
        if (node->left) stack.emplace_back(node, node->left);
    }
}

}  // namespace vandrel::image
