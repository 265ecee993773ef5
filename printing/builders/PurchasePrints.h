#pragma once
// The printouts of purchases: the goods receipt PZ (of a purchase or of a stand-alone receipt),
// the purchase correction and the purchase register of a list.
#include <QString>
#include <QVariantList>

namespace trovela {

// source "zakupy": the ID is a purchase's; any other: a `dok` receipt's.
void BuildGoodsReceipt(const QString& id, const QString& source, int option);
void BuildPurchaseCorrection(const QString& id);
void BuildPurchaseRegister(const QString& sql, const QVariantList& params, const QString& title);
// Installs the three in PrintBuilders().
// The register of purchases from abroad: each row's value in its currency, the rate and the value
// in the home currency; sums of both.
void BuildImportPurchaseRegister(const QString& sql, const QVariantList& params, const QString& title);
void InstallPurchasePrints();

}  // namespace trovela
