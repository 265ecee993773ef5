#pragma once
// TFdos "Dostosuj": the customisation of the desktop. It edits two tagged settings:
//
//   STARTV  the links of the start panels: under the panel tags WYS ("Wystaw"), PRZ
//           ("Przeglądaj"), SYS ("System") and ZAA ("Zaawansowane") the panel's items, each a
//           tag holding "T" (shown) or "N"; an empty panel list means the panel's default text.
//   PRZYC   the toolbar: under each button tag (PUL, WYS, PRZ, ZAK, OFE, ZLE, DOW, FAK, KAR, KLI,
//           KAS, NAR, ANA, FIR, WYG, MEN) "T" or "N" ("N" switches the button off).
//
// Both are the firm's settings (`defs`, text in Nazw4) unless a user keeps a copy of his own in
// his rights text (`uzyt`.`Prawa`, tags STARTV and PRZYC), which replaces the firm's for him. The
// dialog shows what the logged-in user sees and saves either for the whole firm (dropping the
// user's own copy, so that he sees what he saved) or as the user's own copy; the session follows
// at once, so the main window's next ApplyDesktopPanels shows the new layout.
//
// FillDesktopPanel builds a panel's HTML from its item list; the main window uses it for the
// start panels.
#include <QMap>
#include <QString>
#include <QStringList>

#include "core/forms/EntryDialog.h"

class QCheckBox;
class QListWidget;
class QRadioButton;
class QWidget;

namespace trovela {

class TFdos : public TEntryDialog {
    Q_OBJECT

  public:
    explicit TFdos(QWidget* parent = nullptr);

    // The panels the dialog edits (the tags of STARTV) and the toolbar tags of PRZYC, in order.
    static const QStringList& PanelTags();
    static const QStringList& ToolbarTags();
    // The items a panel offers, in the panel's fixed order: WYS, PRZ, SYS, ZAA and the panels
    // ZAP and KOM of the other desktop styles; empty for another tag.
    static const QStringList& PanelItems(const QString& panelTag);
    // The caption of an item's link.
    static QString ItemCaption(const QString& code);
    // "<BR>" followed by one link (code, caption) per item of the panel whose tag in the item
    // list holds "T", each followed by "<BR>", in the panel's fixed order; with an empty item
    // list the panel's default text.
    static QString DesktopPanelHtml(const QString& panelTag, const QString& items);
    // Sets the panel's HTML (a QLabel, or a widget with an "html" or "text" property).
    Q_INVOKABLE void FillDesktopPanel(const QString& panelTag, const QString& items,
                                      QWidget* panel) const;

    // Controls: per panel tag its list of items (checkable, the code as the item's data) and its
    // "Domyślny układ panelu" box; per toolbar tag its box; the scope of the save.
    QMap<QString, QListWidget*> LVpanel;
    QMap<QString, QCheckBox*> CBdomyslny;
    QMap<QString, QCheckBox*> CBprzycisk;
    QRadioButton* RBfirma = nullptr;
    QRadioButton* RBuzyt = nullptr;

    void BzapClick() override;

  protected:
    void FormShow() override;

  private:
    QString StartvText() const;
    QString PrzycText() const;
    bool SaveForFirm(const QString& startv, const QString& przyc);
    bool SaveForUser(const QString& startv, const QString& przyc);

    QString userRights_;  // Prawa of the logged-in user's row as read on show
    bool userRowFound_ = false;
    bool userHasOwnCopy_ = false;
};

}  // namespace trovela
