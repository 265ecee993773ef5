#pragma once
// TFfaktWzor "Wzorce faktur": invoice templates listed, made, renamed and deleted, with the lines
// of the chosen one; lines are added in the goods card editor. Opened from the sales editor (Mode
// "F") it also takes the multiplier and the price change and closes with 1 for the editor to add
// the lines.
#include <QDialog>
#include <QList>

#include "sales/editor/SalesImport.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QWidget;

namespace trovela {

class TFfaktWzor : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(QString Selection MEMBER Selection)
  public:
    explicit TFfaktWzor(QWidget* parent = nullptr);

    QString Mode;       // "F": opened from the sales editor
    QString Selection;  // the ID of the chosen template

    QTableWidget* SG;
    QLabel* ST;
    QTreeWidget* LVp;
    QWidget* PanB;
    QLineEdit *Ei, *Epr;
    QPushButton *Bzap, *Bdodw, *BdodPoz, *Bkon;

    void Refresh();
    void Choose(int row);
    // The links of a template row: "W" choose, "Z" rename, "U" delete.
    void SGAnchorClick(int row, const QString& code);
    void BdodwClick();
    void BdodPozClick();
    void BzapClick();
    const QList<TTemplate>& Templates() const { return templates_; }
    // What the sales editor takes after the result 1.
    const QList<TTemplateLine>& ChosenLines() const { return lines_; }
    double Multiplier() const;
    double PriceChange() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QList<TTemplate> templates_;
    QList<TTemplateLine> lines_;
};

}  // namespace trovela
