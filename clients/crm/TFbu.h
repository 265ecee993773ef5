#pragma once
// TFbu, the reminders list ("Przypomnienie"): the open reminders due from a chosen day on, with
// change and delete on each and the removal of all. Other subsystems add a reminder through
// AddReminder.
#include "core/forms/ListWindow.h"

class QDateEdit;
class QPushButton;

namespace trovela {

class TFbu : public TListWindow {
    Q_OBJECT
  public:
    explicit TFbu(QWidget* parent = nullptr);

    QDateEdit* DTPod = nullptr;
    QPushButton* Bdod = nullptr;
    QPushButton* SBuw = nullptr;

    // A reminder due at the moment ("yyyyMMddHHmm") for the current user, about the alias.
    Q_INVOKABLE bool AddReminder(const QString& due, const QString& text, const QString& alias);
    Q_INVOKABLE void RefreshList() { Refresh(); }
    void EditReminder(const QString& id);
    void DeleteReminder(const QString& id);
    void NewReminder();
    void DeleteAll();

  protected:
    void LoadList() override;
    void ActionClick(const QString& code, const QString& id) override;
    void DefaultAction(const QString& id) override { EditReminder(id); }
    void AddClick() override { NewReminder(); }
};

}  // namespace trovela
