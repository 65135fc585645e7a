// Builders of the window's regions; each creates its controls as children of `parent` and records
// them in the controls record.
#pragma once

class QWidget;

namespace vandrel::gui {

struct Controls;

QWidget* buildFilePage(Controls& controls, QWidget* parent);
QWidget* buildNetworkPage(Controls& controls, QWidget* parent);
QWidget* buildDemographyPage(Controls& controls, QWidget* parent);
QWidget* buildGeneticPage(Controls& controls, QWidget* parent);
QWidget* buildLowerRegion(Controls& controls, QWidget* parent);

// Gives every caption of the window an access key of its own within its page (or the lower region).
void assignAccessKeys(Controls& controls);

}  // namespace vandrel::gui
