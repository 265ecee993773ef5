#pragma once
// The line grid of the sales editor as a model: one row per line in the document's order, the 33
// columns of the grid (10 shown: number, code and name, quantity, unit, net and gross price, line
// value, discount, VAT label, actions; 23 working values beyond them, which the view hides), each
// as text. The record of every row stays in the model, tied to its `spec` row by the line ID.
#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include "sales/editor/SalesRecord.h"

namespace trovela {

class TSalesLineModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column {
        ColPoz = 0,
        ColName,
        ColQuantity,
        ColUnit,
        ColNet,
        ColGross,
        ColValue,
        ColDiscount,
        ColVatLabel,
        ColActions,
        ColVatRate = 10,
        ColVatClass,
        ColPriceLevel,
        ColPurchase,
        ColListPrice,
        ColPkw,
        ColKat,
        ColKind,
        ColLineId,
        ColWeight,
        ColGrossWeight,
        ColSpare,
        ColStockMark,
        ColLocation,
        ColWarehouse,
        ColCode,
        ColFullName,
        ColGroup,
        ColAlias,
        ColSerial,
        ColExpiry,
        ColLivestock,
        ColHeadCount,
        ColumnCount = 33,
        ShownColumns = 10
    };
    // The HTML of the code-and-name and the actions cells, as their links carry them.
    static constexpr int HtmlRole = Qt::UserRole + 1;

    explicit TSalesLineModel(QObject* parent = nullptr);

    void SetLines(const QList<TSalesLine>& lines);
    void AppendLine(const TSalesLine& line);
    void ReplaceLine(const TSalesLine& line);  // the row with the line's ID
    void RemoveLine(const QString& lineId);
    const QList<TSalesLine>& Lines() const { return lines_; }
    int RowOf(const QString& lineId) const;

    // The document's price basis (the line value column) and opening mode (mode "NK" offers
    // "Rozl" on a deducted advance).
    void SetPriceBasis(const QString& basis);
    void SetOpenMode(const QString& mode);
    // The name and actions cells answer their HTML as their text (for a view that draws links).
    void SetHtmlCells(bool on) { html_ = on; }

    // The text of a cell as the grid holds it.
    QString CellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    static const QStringList& HeaderTexts();

  private:
    QList<TSalesLine> lines_;
    QString basis_ = "N", mode_ = "N";
    bool html_ = false;
};

}  // namespace trovela
