#pragma once
// TFbokAdd, the service-desk editor ("BOK"): a case of a client with its subject, text, what is
// to be done, the due day and hour, importance and addressee. The case is kept in the desk's
// list and its message reaches the addressee's reminders.
#include "core/forms/EntryDialog.h"

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trovela {

class TFbokAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString MessageID MEMBER MessageID)
  public:
    explicit TFbokAdd(QWidget* parent = nullptr);

    QString OpenMode = "N";
    QString MessageID;

    QLineEdit* Ealias = nullptr;
    QPushButton* BWyb = nullptr;
    QLineEdit* Et = nullptr;
    QLineEdit* Ee = nullptr;
    QLabel* La = nullptr;
    QLineEdit* Etem = nullptr;
    QComboBox* CBtodo = nullptr;
    QPlainTextEdit* M1 = nullptr;
    QCalendarWidget* MC = nullptr;
    QLineEdit* Ego = nullptr;
    QComboBox* CBuz = nullptr;
    QCheckBox* CBwa = nullptr;

    void LoadClient(const QString& id, const QString& alias);
    void BWybClick();
    void BzapClick() override;

  protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString lastAlias_;
};

}  // namespace trovela
