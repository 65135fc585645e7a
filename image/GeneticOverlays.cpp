#include "image/GeneticOverlays.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/WorldView.h"
#include "genetics/Tree.h"
#include "image/ImageLog.h"
#include "image/SegmentDrawing.h"
#include "network/Drainage.h"

namespace vandrel::image {

void drawActiveDemes(Canvas& canvas, const MapTransform& transform, const World& world, Rgb colour,
                     std::optional<int32_t> width) {
    for (const TSegment* segment : WorldView(world).activeDemeSegments()) {
        if (!width || !drawSegment(canvas, transform, *segment, colour, *width))
            logSegmentNotDisplayed(segment->id);
    }
}

namespace {

// The segment a genealogy node stood on: its first recorded location, a cell of the database.
const TSegment* segmentOf(const TNode& node, const WorldView& view) {
    if (!node.locations || node.locations->count() == 0) return nullptr;
    return view.segmentOfCell((*node.locations)[0]);
}

}  // namespace

void drawGenealogy(Canvas& canvas, const MapTransform& transform, const World& world) {
    const WorldView view(world);
    const TNode* root = view.genealogyRoot();
    if (!root || !view.hasDatabase()) return;
    canvas.setPen(kGenealogyRed);
    // Depth first, left child before right, each line drawn on the way down to its child: an
    // explicit stack of (parent, node), as genealogies of thousands of genes are deep.
    std::vector<std::pair<const TNode*, const TNode*>> stack{{nullptr, root}};
    while (!stack.empty()) {
        const auto [parent, node] = stack.back();
        stack.pop_back();
        const TSegment* from = parent ? segmentOf(*parent, view) : nullptr;
        const TSegment* to = segmentOf(*node, view);
        if (from && to) {
            canvas.moveTo(transform.toPixelX(from->lon), transform.toPixelY(from->lat));
            canvas.lineTo(transform.toPixelX(to->lon), transform.toPixelY(to->lat));
        }
        if (node->right) stack.emplace_back(node, node->right);
        if (node->left) stack.emplace_back(node, node->left);
    }
}

}  // namespace vandrel::image
