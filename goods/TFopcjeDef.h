/*
 * Declares the dialog around one selection shared by its views: SelectFeature sets it, LoadValues
 * reads it, and a deletion clears it. The widgets are public, while the lists and ids behind them
 * are private.
 */
#pragma once
// "Definiowanie cech": the goods features and their values, listed, added, renamed, ordered and
// deleted, with the tree of all of them.
#include <QDialog>
#include <QList>

#include "goods/GoodsFeatures.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTreeWidget;

namespace trovela {

class TFopcjeDef : public QDialog {
    Q_OBJECT

public:
    explicit TFopcjeDef(QWidget* parent = nullptr);

    Q_INVOKABLE void LoadFeatures();
    void SelectFeature(int row);
    void LoadValues();
    void BuildTree();
    Q_INVOKABLE void BdopcClick();
    void FeatureAnchor(int row, const QString& anchor);
    void ValueAnchor(int row, const QString& anchor);
    void OpenValueEditor(const FeatureRow& value);
    void BZapClick();
    QString SelectedFeature() const { return selectedName_; }

    QTableWidget* LVo = nullptr;
    QPushButton* Bdopc = nullptr;
    QLabel* Lcecha = nullptr;
    QTableWidget* LVw = nullptr;
    QPushButton* BdodWa = nullptr;
    QFrame* Pan = nullptr;
    QLabel* Lpan = nullptr;
    QSpinBox* Enr = nullptr;
    QLineEdit* Ewar = nullptr;
    QPushButton* BZap = nullptr;
    QLabel* Lzamknij = nullptr;
    QTreeWidget* TVg = nullptr;
    QPushButton* Bkon = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Row r of LVo stands for features_[r] and row r of LVw for values_[r].
    QList<FeatureRow> features_, values_;
    QString selectedId_, selectedName_;
    // Set by OpenValueEditor and used by BZapClick, apart from the selection, which may move
    // meanwhile.
    QString editId_, editDoId_;
};

}  // namespace trovela
