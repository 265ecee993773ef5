#pragma once
// TFwyb "Wybierz": a small modal dialog that picks one line of a list the caller fills. The caller
// clears LV, adds one item per choice and shows the dialog; after OK, ChosenText holds the chosen
// caption. Any other result chose nothing and ChosenText keeps its earlier value.
#include <QDialog>

class QListWidget;
class QPushButton;

namespace trovela {

class TFwyb : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ChosenText MEMBER ChosenText)
public:
    explicit TFwyb(QWidget* parent = nullptr);

    QString ChosenText;

    QListWidget* LV = nullptr;
    QPushButton* Bwyb = nullptr;  // "Wybierz"
    QPushButton* Bkon = nullptr;  // "Zamknij"

    // The caller's side: empties the list; adds the captions.
    Q_INVOKABLE void ClearItems();
    Q_INVOKABLE void AddItem(const QString& caption);
    // "Wybierz" or a double click: the selected item's caption, result 1; nothing without one.
    void BwybClick();
};

}  // namespace trovela
