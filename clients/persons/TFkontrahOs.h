#pragma once
// TFkontrahOs, the person editor ("Osoby"): creates one contact person or changes one. A caller
// sets OpenMode ("N" new, other values change PersonID), ClientID and ClientAlias (the client of
// a new person, or the client a changed person moves to), shows it modally and reloads its own
// list after OK. The client fields are emptied whenever the dialog closes.
#include "core/forms/EntryDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace trovela {

class TLinkLabel;

class TFkontrahOs : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString PersonID MEMBER PersonID)
    Q_PROPERTY(QString ClientID MEMBER ClientID)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
    Q_PROPERTY(QString ClientArea MEMBER ClientArea)
public:
    explicit TFkontrahOs(QWidget* parent = nullptr);

    QString OpenMode = "N";
    QString PersonID, ClientID, ClientAlias, ClientArea;
    QString Kind, Position;

    QLineEdit* Ekl = nullptr;
    QPushButton* Bwyb = nullptr;
    QLineEdit* Ena = nullptr;
    QLineEdit* Ei = nullptr;
    QLineEdit* Et = nullptr;
    QLineEdit* Et2 = nullptr;
    QLineEdit* Ee = nullptr;
    QCheckBox* Ca = nullptr;
    QCheckBox* Cb = nullptr;
    QCheckBox* Cc = nullptr;
    QCheckBox* CBdef = nullptr;
    QLineEdit* Ekp = nullptr;
    QLineEdit* Emi = nullptr;
    QLineEdit* Eul = nullptr;
    QComboBox* CBceg = nullptr;
    QComboBox* CBak = nullptr;
    QPlainTextEdit* Mo = nullptr;
    QLabel* ST = nullptr;
    QListWidget* SGr = nullptr;
    QListWidget* SGs = nullptr;
    QComboBox* CBod = nullptr;
    QComboBox* CBspe = nullptr;
    TLinkLabel* Ljkb = nullptr;
    TLinkLabel* HTMLabel1 = nullptr;
    TLinkLabel* HTMLabel2 = nullptr;
    TLinkLabel* HTMLabel3 = nullptr;

    void BzapClick() override;
    void BwybClick();
    void LjkbAnchorClick(const QString& target);
    void done(int result) override;

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillKinds();
    void FillPositions();
    void ShowKindAndPosition();
};

}  // namespace trovela
