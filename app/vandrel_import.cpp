// vandrel-import: river lines from a GIS layer into the node and segment files of a drainage.
#include <iostream>

#include "app/import/ImportOptions.h"
#include "app/import/Importer.h"

int main(int argc, char** argv) {
    vandrel::gis::ImportOptions options;
    if (const auto status = vandrel::gis::parseImportOptions(argc, argv, options)) return *status;
    return vandrel::gis::runImport(options, std::cout, std::cerr);
}
