/*
 * Holds the lines of a sales document for a Qt table view and turns their fields into the text,
 * HTML, alignment or colour the view asks for. CellText is the source of the plain text; data()
 * passes requests on to it and adds the markup of the name and actions cells. Changes to the list
 * are announced through Qt's begin and end calls or dataChanged, so attached views stay in step. A
 * row number is only a position and shifts on removal, so edits find their row by line ID through
 * RowOf.
 */
#include "sales/editor/SalesLineModel.h"

#include <QColor>

#include "core/Texts.h"
#include "core/Values.h"
#include "sales/editor/SalesTotals.h"

namespace trovela {

TSalesLineModel::TSalesLineModel(QObject* parent) : QAbstractTableModel(parent) {}

// The order must match the first ten values of Column, since headerData looks a text up by its
// section number.
const QStringList& TSalesLineModel::HeaderTexts() {
    static const QStringList texts = {"Poz",        "Kod / Nazwa", "Ilość",          "JM",
                                      "Cena netto", "Cena brutto", "Wartość brutto", "Rabat%",
                                      "VAT%",       "AKCJA"};
    return texts;
}

// The full reset makes views drop their selection and current cell; AppendLine and ReplaceLine
// spare them that.
void TSalesLineModel::SetLines(const QList<TSalesLine>& lines) {
    beginResetModel();
    lines_ = lines;
    endResetModel();
}

void TSalesLineModel::AppendLine(const TSalesLine& line) {
    const int row = int(lines_.size());
    // Qt wants the first and last new row, both inclusive, before the list grows: with 3 lines
    // held, the new one is row 3 to 3.
    beginInsertRows({}, row, row);
    lines_ << line;
    endInsertRows();
}

// Searches from the top, so the first match wins; -1 means no such line, and ReplaceLine and
// RemoveLine then do nothing.
int TSalesLineModel::RowOf(const QString& lineId) const {
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].ID == lineId) return i;
    return -1;
}

void TSalesLineModel::ReplaceLine(const TSalesLine& line) {
    const int row = RowOf(line.ID);
    if (row < 0) return;
    lines_[row] = line;
    // The whole row is announced, because a changed quantity or price also changes the computed
    // value cell.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TSalesLineModel::RemoveLine(const QString& lineId) {
    const int row = RowOf(lineId);
    if (row < 0) return;
    beginRemoveRows({}, row, row);
    lines_.removeAt(row);
    endRemoveRows();
    // The numbers of the rows below change.
    if (row < lines_.size()) emit dataChanged(index(row, 0), index(int(lines_.size()) - 1, 0));
}

void TSalesLineModel::SetPriceBasis(const QString& basis) {
    beginResetModel();
    // Anything but "B" is held as "N", an empty basis included.
    basis_ = basis == "B" ? "B" : "N";
    endResetModel();
}

// The actions cell of rows with a negative quantity depends on the mode, so rows already shown
// must be read again.
void TSalesLineModel::SetOpenMode(const QString& mode) {
    beginResetModel();
    mode_ = mode;
    endResetModel();
}

QString TSalesLineModel::CellText(int row, int column) const {
    if (row < 0 || row >= lines_.size()) return {};
    const TSalesLine& l = lines_[row];
    // A '$' at the start of dwaz marks livestock: sn and dwaz then appear under ColLivestock and
    // ColHeadCount, and the serial and expiry columns stay empty. With dwaz "$12", ColHeadCount
    // gives "$12" and ColExpiry nothing.
    const bool livestock = l.dwaz.startsWith('$');
    switch (column) {
        case ColPoz:
            return QString::number(row + 1);
        // The code and serial number form the first text line and the first line of the name the
        // second; without a code the serial number is left out as well.
        case ColName: {
            QString s;
            if (!l.Kod.isEmpty())
                s = l.Kod + (l.sn.isEmpty() ? QString() : "        (S/N " + l.sn + " )") + "\n";
            return s + FirstLine(l.Nazw);
        }
        case ColQuantity:
            return FormatQuantity(l.il);
        case ColUnit:
            return l.JM;
        case ColNet:
            return FormatSalePrice(l.CN);
        case ColGross:
            return FormatSalePrice(l.CB);
        case ColValue:
            // The column is titled "Wartość brutto": the gross value in either price basis.
            return FormatAmount(LineValue(l, "B"));
        case ColDiscount:
            return FormatAmount(l.PrRab);
        case ColVatLabel:
            return l.NVat;
        case ColActions:
            return mode_ == "NK" && l.il < 0 ? QString("Zmień  Usuń  Rozl")
                                             : QString("Zmień  Usuń");
        case ColVatRate:
            return FormatGrouped1(l.Vat);
        case ColVatClass:
            return QString::number(l.stVAT);
        case ColPriceLevel:
            return {};
        case ColPurchase:
            return FormatPurchasePrice(l.Cz);
        case ColListPrice:
            return FormatSalePrice(l.Cena);
        case ColPkw:
            return l.PKW;
        case ColKat:
            return l.Kat;
        case ColKind:
            return l.TU;
        case ColLineId:
            return l.ID;
        case ColWeight:
            return FormatQuantity(l.Waga);
        case ColGrossWeight:
            return l.Op1;
        case ColSpare:
            return l.Wa1;
        case ColStockMark:
            return l.Op2;
        case ColLocation:
            return l.Wa2;
        case ColWarehouse:
            // A line that names no warehouse reads as warehouse 1.
            return l.Mag.isEmpty() ? QString("1") : l.Mag;
        case ColCode:
            return l.Kod;
        case ColFullName:
            return l.Nazw;
        case ColGroup:
            return l.Gr;
        case ColAlias:
            return l.Alias;
        case ColSerial:
            return livestock ? QString() : l.sn;
        case ColExpiry:
            return livestock ? QString() : l.dwaz;
        case ColLivestock:
            return livestock ? l.sn : QString();
        case ColHeadCount:
            return livestock ? l.dwaz : QString();
        default:
            return {};
    }
}

int TSalesLineModel::rowCount(const QModelIndex& parent) const {
    // Qt asks for the children of a cell through a valid parent; a table has none, so the answer
    // must be 0.
    return parent.isValid() ? 0 : int(lines_.size());
}

int TSalesLineModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TSalesLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines_.size()) return {};
    const int c = index.column();
    const TSalesLine& l = lines_[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            // With HTML cells on, the name and actions columns fall through to the HtmlRole
            // branch; the other columns still answer plain text.
            if (!html_ || (c != ColName && c != ColActions)) return CellText(index.row(), c);
            [[fallthrough]];
        case HtmlRole:
            if (c == ColName) {
                QString s;
                if (!l.Kod.isEmpty())
                    s = "<FONT COLOR=\"#000099\"><b>" + l.Kod.toHtmlEscaped() + "</b></FONT>" +
                        (l.sn.isEmpty() ? QString()
                                        : "        (S/N " + l.sn.toHtmlEscaped() + " )") +
                        "<BR>";
                // Stored text is escaped before it joins the markup, so a name such as "A<B" is
                // shown as typed and not read as a tag.
                return s + FirstLine(l.Nazw).toHtmlEscaped();
            }
            // The links carry the letters E, U and R. R depends on the same condition as "Rozl" in
            // CellText, so the two must be changed together.
            if (c == ColActions)
                return QString(" <CENTER><a href=\"E\">Zmień</a>    <a href=\"U\">Usuń</a>") +
                       (mode_ == "NK" && l.il < 0 ? "  <a href=\"R\">Rozl</a>" : "") + "</CENTER>";
            return CellText(index.row(), c);
        case Qt::TextAlignmentRole:
            if (c == ColQuantity || c == ColNet || c == ColGross || c == ColValue ||
                c == ColDiscount)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        case Qt::BackgroundRole:
            // A quantity above the stock.
            if (c == ColQuantity && l.Op2 == "-1") return QColor(0xFF, 0x99, 0x99);
            return {};
        default:
            return {};
    }
}

QVariant TSalesLineModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    // There are 10 texts for 33 columns, so sections from 10 up get an empty value.
    return section < HeaderTexts().size() ? QVariant(HeaderTexts()[section]) : QVariant();
}

}  // namespace trovela
