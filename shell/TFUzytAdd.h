#pragma once
// The user editor "Użytkownik": a new user or the change of one, with the login, the level, the
// password (kept as a hash; left empty on a change it stays as it was), the contact data, the
// rights and the user's warehouses, price level and sales agent.
#include <QMap>

#include "core/forms/EntryDialog.h"
#include "shell/UserAdmin.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace trovela {

class TFUzytAdd : public TEntryDialog {
    Q_OBJECT
    // "N" a new user, "E" the change of the user UserID.
    Q_PROPERTY(QString OpenMode MEMBER Mode)
    Q_PROPERTY(QString UserID MEMBER EntryId)
  public:
    explicit TFUzytAdd(QWidget* parent = nullptr);

    // The session's right flags from a rights text, and every right (levels above 3).
    Q_INVOKABLE void ApplyRights(const QString& rights);
    Q_INVOKABLE void GrantAllRights();

    // Page " Dane użytkownika "
    QLineEdit* Ealias = nullptr;  // "Login"
    QLineEdit* Eimie = nullptr;
    QLineEdit* Enazw = nullptr;
    QLineEdit* Eh = nullptr;   // "Hasło"
    QLineEdit* Eh2 = nullptr;  // "Powtórz hasło"
    QComboBox* CBup = nullptr;  // "Rodzaj": Operator 2, Koordynator 3, Administrator 4
    QComboBox* CBtu = nullptr;  // kind of account: H, P, S
    QCheckBox* CBna = nullptr;  // "Aktywny"
    QComboBox* CBprof = nullptr;
    QComboBox* CBkoord = nullptr;  // the coordinator (a user of level 3)
    QLineEdit* Email = nullptr;
    QLineEdit* Et1 = nullptr;
    QLineEdit* Egg = nullptr;  // "Podpis na fakturze"
    QLineEdit* Eko = nullptr;
    QLineEdit* Emi = nullptr;
    QLineEdit* Eul = nullptr;
    // Page " Uprawnienia ": one box per right tag, and the easy-mode lock LAT.
    QMap<QString, QCheckBox*> CBright;
    // Page " Magazyny, ceny, akwizytor "
    QListWidget* LBmag = nullptr;  // the user's warehouses ("MAGUZ"), none ticked: all
    QComboBox* CBcen = nullptr;    // price level ("CEGUZ")
    QComboBox* CBak = nullptr;     // sales agent ("AKWUZ")

    void BzapClick() override;

    // The user as the fields show it.
    TUserData FieldsData() const;

  protected:
    void FormShow() override;

  private:
    void LoadFields(const TUserData& d);
    TUserData loaded_;
};

}  // namespace trovela
