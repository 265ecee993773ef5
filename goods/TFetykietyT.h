#pragma once
// "Etykiety towarów": sheets of goods labels. Goods are ticked in the grid of the firm's goods
// into the chosen list; the sheet geometry, the first free place, the copies and the barcode
// options are set beside; "Drukuj" hands the labels to the label report of the preview. The
// geometry and barcode options live in the settings file "etykietyT.ust".
#include <QDialog>
#include <QList>

#include "goods/GoodsLabels.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTreeWidget;

namespace trovela {

class TFetykietyT : public QDialog {
    Q_OBJECT

public:
    explicit TFetykietyT(QWidget* parent = nullptr);

    Q_INVOKABLE void LoadGoods();
    Q_INVOKABLE void Print();
    void LayoutSheetPreview();
    void TickRow(int row, bool ticked);
    void TickAll(bool ticked);
    void Clear();
    LabelSettings Settings() const;
    void ApplySettings(const LabelSettings& s);
    void LinksAnchorClick(const QString& anchor);
    static QString DefaultSettingsFile();
    const QList<ChosenGoodsItem>& Chosen() const { return chosen_; }
    // A caller's own list of labels in place of the chosen one (the purchase editor's goods).
    void SetChosen(const QList<ChosenGoodsItem>& items) { chosen_ = items; }
    // What the last print handed to the preview, in the report's order.
    QStringList LastEntries;

    QPushButton* Bdru = nullptr;
    QPushButton* Bkon = nullptr;
    QComboBox* CBNB = nullptr;
    QComboBox* CBrc = nullptr;
    QComboBox* CBgr = nullptr;
    QComboBox* CBm = nullptr;
    QCheckBox* CBzer = nullptr;
    QLineEdit* Esz = nullptr;
    QComboBox* CBidx = nullptr;
    QSpinBox* ilK = nullptr;
    QSpinBox* ilW = nullptr;
    QSpinBox* SMTB = nullptr;
    QSpinBox* SMLR = nullptr;
    QSpinBox* SMT = nullptr;
    QSpinBox* Efont = nullptr;
    QCheckBox* CBram = nullptr;
    QCheckBox* CBkk = nullptr;
    QComboBox* CBean = nullptr;
    QComboBox* CBkod = nullptr;
    QSpinBox* SDrukOd = nullptr;
    QSpinBox* Eile = nullptr;
    QTableWidget* SG = nullptr;
    QLabel* Lust = nullptr;
    QTableWidget* SGt = nullptr;
    QLabel* Lzazn = nullptr;
    QTreeWidget* LVw = nullptr;
    QPushButton* Bruk = nullptr;
    QPushButton* Bczy = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RefreshChosenList();
    QString fontText_;
    QList<ChosenGoodsItem> chosen_;
    bool filling_ = false;
};

}  // namespace trovela
