#pragma once
// TFplantyg, the weekly plan ("Plan tygodniowy"): one week, Monday to Sunday, with the plan
// entries or the contact reports of every representative or of one; from it a planned contact is
// reported, an entry changed, a client's card opened and a new contact planned.
#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace trovela {

class TLinkTable;

class TFplantyg : public QDialog {
    Q_OBJECT
  public:
    explicit TFplantyg(QWidget* parent = nullptr);

    QDate WeekDate = QDate::currentDate();
    QDate Days[7];
    QString Operator;

    QLabel* L1 = nullptr;
    QPushButton* Bprev = nullptr;
    QLabel* Ltyd = nullptr;
    QPushButton* Bnext = nullptr;
    QPushButton* Bplan = nullptr;
    QPushButton* Bkon = nullptr;
    QCalendarWidget* MC = nullptr;
    QRadioButton* Rp = nullptr;
    QRadioButton* Rw = nullptr;
    QListWidget* LB = nullptr;
    TLinkTable* SG = nullptr;

    void ShowWeek();
    void FillWeek();
    void Plan();
    void GridLink(const QString& code);
    // The first three persons of an entry, each behind a person picture.
    static QString PersonsText(const QString& oss);

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace trovela
