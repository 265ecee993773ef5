#pragma once
// The firm list "Firmy" (" Zarządzanie firmami - Dane własnej firmy"): the firms kept in the
// database; adding and changing a firm through the firm data editor, removing a firm's entry only,
// and deleting a firm with all its tables; links to the other management screens.
#include "core/forms/ListWindow.h"

class QComboBox;
class QLabel;

namespace trovela {

class TLinkLabel;

class TFfirmy : public TListWindow {
    Q_OBJECT
    // "T": the editor of a new firm opens as soon as the list is shown; cleared when it closes.
    Q_PROPERTY(QString AddOnOpen MEMBER AddOnOpen)
  public:
    explicit TFfirmy(QWidget* parent = nullptr);

    QString AddOnOpen;

    QComboBox* CBidx = nullptr;  // "uporządkuj wg"
    QLabel* STafi = nullptr;     // the open firm's name
    TLinkLabel* PanSys = nullptr;  // links to the management screens

    // The operations ("DOD", "EDY", "USU", "ANUL").
    void APoperacjeAnchorClick(const QString& code);
    void PanSysAnchorClick(const QString& code);
    void AddFirm();
    void ChangeFirm();
    void DeleteFirm();
    void RemoveFirmEntryOnly();
    // The first activation after a show with AddOnOpen "T" adds a firm, once per show.
    void FormActivate();

    void done(int result) override;

  protected:
    void LoadList() override;
    void FormShow() override;
    void ActionClick(const QString& code, const QString& id) override;
    void OperationClick(const QString& code) override { APoperacjeAnchorClick(code); }
    void AddClick() override { AddFirm(); }

  private:
    // Reads the list again with the cursor on the firm of the short name.
    void ReadList(const QString& shortName);
    QString CurrentField(const QString& field) const;
    bool addPending_ = false;
};

}  // namespace trovela
