#pragma once
// The users list "Użytkownicy": the firm's users and sales representatives with their log-in
// state, filtered by level, profile, activity and removal; adding, changing and removing users
// through the user editor, logging users out, and the firm's log-in requirement.
#include "core/forms/ListWindow.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace trovela {

class TLinkLabel;

class TFUzyt : public TListWindow {
    Q_OBJECT
  public:
    explicit TFUzyt(QWidget* parent = nullptr);

    // Filters (" Filtrowanie").
    QComboBox* CBro = nullptr;    // "Rodzaj": "", "Operator", "Koordynator", "Administrator"
    QComboBox* CBob = nullptr;    // "Obszar" (offered, not a filter)
    QComboBox* CBprof = nullptr;  // "Profil"
    QCheckBox* CBna = nullptr;    // "Pokaż nieaktywnych"
    QCheckBox* CBus = nullptr;    // "Pokaż usuniętych"
    QPushButton* Bflt = nullptr;  // "Filtruj"
    QComboBox* CBidx = nullptr;   // order and search field: "Login", "Nazwisko"
    QCheckBox* CBlog = nullptr;   // "Logowanie do programu"
    TLinkLabel* HLB = nullptr;    // " Dane kontaktowe" of the current user

    // The operations ("ADD", "ED", "DEL", "WYL", "WYLALL", "SYNCDEF").
    void APoperacjeAnchorClick(const QString& code);
    void AddUser();
    void ChangeUser();
    void DeleteUser();
    void LogOutUser();
    void LogOutAll();
    void CBlogClick();
    // Refills the contact panel from the current row.
    void DS1DataChange();

  protected:
    void LoadList() override;
    void FormShow() override;
    void ActionClick(const QString& code, const QString& id) override;
    void OperationClick(const QString& code) override { APoperacjeAnchorClick(code); }
    void AddClick() override { AddUser(); }
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // A user other than the built-in account below level 3 may not change users.
    bool MayManageUsers() const;
    QString CurrentAlias() const;
};

}  // namespace trovela
