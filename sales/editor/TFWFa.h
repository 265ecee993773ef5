#pragma once
// TFWFa "Wystaw Dokument ...": the links to the documents issued for one client. Each link
// carries out its action itself (the sales editor, the quick sale, the offer and goods-issue
// editors preset with the client's alias, a command of the main window); errors of an action are
// kept inside it. The chooser stays open and reports nothing; closing it forgets the client.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace trovela {

class TLinkLabel;

class TFWFa : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ClientID MEMBER ClientID)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
  public:
    explicit TFWFa(QWidget* parent = nullptr);

    QString ClientID, ClientAlias;
    QLabel* La;
    TLinkLabel* HLkli;
    QPushButton* Bkon;

    void FormShow();
    void HLkliAnchorClick(const QString& code);

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
};

}  // namespace trovela
