#pragma once
// TFwylog ("Wyloguj"): the small dialog of the main window's close button. The caller shows it
// modally and reads Choice: "L" log out, "Z" end the program, "" nothing chosen.
#include <QDialog>
#include <QString>

class QPushButton;

namespace trovela {

class TFwylog : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Choice MEMBER Choice)
  public:
    explicit TFwylog(QWidget* parent = nullptr);

    QString Choice;

    QPushButton* Bwyl = nullptr;  // "Wyloguj"
    QPushButton* Bzak = nullptr;  // "Zakończ" (Esc, default)
    QPushButton* Bkon = nullptr;  // "   Zamknij"

    void BwylClick();
    void BzakClick();
    void BkonClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace trovela
