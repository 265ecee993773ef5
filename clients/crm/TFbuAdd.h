#pragma once
// TFbuAdd, the reminder editor ("Przypominacz"): the due day and hour, the client it is about,
// the text and its importance.
#include "core/forms/EntryDialog.h"

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace trovela {

class TFbuAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString ReminderID MEMBER ReminderID)
  public:
    explicit TFbuAdd(QWidget* parent = nullptr);

    QString OpenMode = "N";
    QString ReminderID;

    QCalendarWidget* MC = nullptr;
    QTimeEdit* DTPt = nullptr;
    QComboBox* CBuz = nullptr;
    QLineEdit* Ealias = nullptr;
    QPushButton* Bwyb = nullptr;
    QPlainTextEdit* Mkli = nullptr;
    QPlainTextEdit* M1 = nullptr;
    QCheckBox* CBwa = nullptr;

    void LoadClient();
    void BwybClick();
    void BzapClick() override;

  protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString lastAlias_;
};

}  // namespace trovela
