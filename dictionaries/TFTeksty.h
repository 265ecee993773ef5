#pragma once
// The stored texts window "Zdefiniowane teksty": the ready-made texts of the documents' free-text
// fields by group ("TEKST." + code in `defs`), with one default text per group. In pick mode it
// offers "wybierz ten" and closes with the chosen text.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace trovela {

class TLinkTable;

class TFTeksty : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Group MEMBER Group)
    Q_PROPERTY(QString PickMode MEMBER PickMode)
    Q_PROPERTY(QString ChosenText MEMBER ChosenText)
public:
    explicit TFTeksty(QWidget* parent = nullptr);

    QString Group;       // key of the group shown first; cleared on close
    QString PickMode;    // "T": pick mode; cleared on close
    QString ChosenText;  // the text chosen in pick mode

    QListWidget* aLV = nullptr;
    QLabel* Lcount = nullptr;  // "Teksty [n]"
    TLinkTable* SG = nullptr;
    QPushButton* Bzap = nullptr;  // "  Dodaj"
    QPushButton* Bkon = nullptr;

    // The key and caption of the selected category ("" on a heading or none).
    QString SelectedKey() const;
    QString SelectedCaption() const;
    void SelectCategory(int index);
    void LoadGrid();
    void BdodClick();
    // A link of a grid row: "Z", "U", "W" or "D".
    void SGAnchorClick(const QString& code, int row);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace trovela
