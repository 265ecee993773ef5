#pragma once
// TFwybTow "Wybór towarów": picks one goods row, by default among the finished products only,
// filtered by a group or a producer of the side list and ordered by code, name or catalogue
// number. After OK the chosen row's values are in the fields below (ID, Kod, Nazw, Mag, JM,
// NVAT, Cz, CN1, CB1) and ListValue reads any other column of it; any other result chose nothing.
#include "core/forms/ListWindow.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QRadioButton;

namespace trovela {

class TFwybTow : public TListWindow {
    Q_OBJECT
    Q_PROPERTY(QString ID MEMBER ID)
    Q_PROPERTY(QString Kod MEMBER Kod)
    Q_PROPERTY(QString Nazw MEMBER Nazw)
    Q_PROPERTY(QString Mag MEMBER Mag)
    Q_PROPERTY(QString JM MEMBER JM)
    Q_PROPERTY(QString NVAT MEMBER NVAT)
    Q_PROPERTY(double Cz MEMBER Cz)
    Q_PROPERTY(double CN1 MEMBER CN1)
    Q_PROPERTY(double CB1 MEMBER CB1)
public:
    explicit TFwybTow(QWidget* parent = nullptr);

    QString ID, Kod, Nazw, Mag, JM, NVAT;
    double Cz = 0, CN1 = 0, CB1 = 0;

    QRadioButton* Rg = nullptr;  // "Grupy"
    QRadioButton* Rp = nullptr;  // "Producenci"
    QListWidget* LB = nullptr;
    QComboBox* CBidx = nullptr;  // search order
    QCheckBox* CBWG = nullptr;   // "Tylko Wyroby Gotowe"

    Q_INVOKABLE QVariant ListValue(const QString& field) const;
    // Fills the side list from the groups or the producers and reads the goods.
    void FillSideList();

protected:
    void LoadList() override;
    void FormShow() override;
    bool PickRow(const QString& id) override;
    void done(int result) override;
};

}  // namespace trovela
