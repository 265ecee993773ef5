#pragma once
// The address-label and loyalty-card printout of the labels window.
#include <QFont>
#include <QStringList>

namespace trovela {

// Lays the entries on the label sheet of the preview and shows it.
void BuildAddressLabels(const QStringList& entries, int columns, bool cards, bool frame,
                        const QFont& font, int labelMargin, int leftRight, int topBottom,
                        int rows);
// Installs BuildAddressLabels in PrintBuilders().
void InstallAddressLabelPrints();

}  // namespace trovela
