#pragma once
// TFTowarNW "Towary i Usługi": the multi-select goods and services picker. A paged list of the
// live goods filtered by producer, kind, group and stock, searched by name (anywhere), code or
// catalogue number (from the start), in which the user ticks any number of rows. "Dodaj
// zaznaczone pozycje" closes with OK whether or not rows are ticked; then ChosenCode (also
// PickedCode) holds the code of the first ticked row from the top, and TickedRows the ticked rows
// in list order, each with the fields ID, Kod, Nazw, Kat, CN1, CB1, CN2, CB2, CN3, CB3, NVat,
// Cz, CzB, JM, Gr, Wal, Opis. A new goods item can be made on the spot with the simplified card.
#include <QSet>
#include <QVariantList>

#include "core/forms/ListWindow.h"
#include "goods/GoodsListQuery.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace trovela {

class TFTowarNW : public TListWindow {
    Q_OBJECT
    Q_PROPERTY(QString ChosenCode MEMBER ChosenCode)
    Q_PROPERTY(QString PickedCode MEMBER ChosenCode)
    Q_PROPERTY(QVariantList TickedRows MEMBER TickedRows)
public:
    explicit TFTowarNW(QWidget* parent = nullptr);

    QString ChosenCode;
    QVariantList TickedRows;

    QComboBox* CBpr = nullptr;   // producer, "--> Wszyscy" first
    QComboBox* CBro = nullptr;   // kind
    QListWidget* LBg = nullptr;  // group, "--> WSZYSTKIE" first
    QCheckBox* CBzer = nullptr;  // "Stan > 0"
    QLineEdit* Eszk = nullptr;   // code search (Esz is the name search)
    QLineEdit* Eszn = nullptr;   // catalogue-number search
    QComboBox* CBNB = nullptr;   // "netto", "brutto"
    QCheckBox* CBcz = nullptr;   // "Pokaż ceny zakupu"
    QLabel* Lf = nullptr;        // rows listed
    QLabel* Lw = nullptr;        // rows ticked
    QPushButton* BklN = nullptr; // new goods

    GoodsListSql ListSql;
    // 0 name, 1 code, 2 catalogue number.
    int SearchMode = 0;

    Q_INVOKABLE void LoadGoods();
    Q_INVOKABLE void NewGoods();
    void SetSearchMode(int mode);
    // Typing into a search box: the first matching row becomes current.
    void SearchTyped(int mode, const QString& text);
    bool IsTicked(const QString& id) const { return ticked_.contains(id); }
    void SetTicked(const QString& id, bool ticked);
    void TickAll(bool ticked);
    int TickedCount() const { return int(ticked_.size()); }
    void BwybClick();

protected:
    void LoadList() override;
    void FormShow() override;
    void DefaultAction(const QString& id) override;
    void AddClick() override { NewGoods(); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyPriceColumns();
    QSet<QString> ticked_;
    qint64 largestCount_ = 0;
};

}  // namespace trovela
