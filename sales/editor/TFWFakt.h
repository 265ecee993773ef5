#pragma once
// TFWFakt "Wystaw dokument": a page of links to every document the program issues, grouped under
// "Sprzedaż", "Dokumenty magazynowe", "Zakup", "Płatności" and "Specjalne". A link carries out its
// action itself (the sales editor for a new document of that kind, for the chooser's client, or a
// command of the main window) and the chooser stays open; it reports nothing back. Closing it
// forgets the client.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace trovela {

class TLinkLabel;

// What both choosers do with a link: a new sales document of the kind for the client, or a
// command of the main window.
void OpenNewSalesDocument(const QString& kind, const QString& clientId);
void RunMainCommand(const QString& code);

class TFWFakt : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ClientID MEMBER ClientID)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
    Q_PROPERTY(QString ChosenCode MEMBER ChosenCode)
  public:
    explicit TFWFakt(QWidget* parent = nullptr);

    QString ClientID, ClientAlias;
    QString ChosenCode;  // always empty: the chooser acts itself
    QLabel* La;
    TLinkLabel* PanWyst;
    QPushButton* Bkon;

    void PanWystAnchorClick(const QString& code);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
};

}  // namespace trovela
