/*
 * Lets a user choose the links of the desktop panels and the toolbar buttons, and saves the choice
 * for the whole firm or for that user alone. The choice is held as two tagged texts, STARTV for
 * the panels and PRZYC for the buttons. DesktopPanelHtml turns a panel's part of STARTV into
 * links, and FormShow reads its ticks from that same HTML, so the dialog agrees with the panel.
 * FormShow must run before BzapClick, because it sets the user's rights text and the two flags
 * that the saving relies on.
 */
#include "shell/TFdos.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// One link of a default panel text; a caption of its own, or nullptr for the item's caption.
struct DefaultLink {
    const char* code;
    const char* caption = nullptr;
};

// The links of a panel with no stored layout, in the order shown. The tags "ZAP" and "KOM" have
// texts here without being in PanelTags, so the dialog has no list for them, though
// DesktopPanelHtml can build them.
const QHash<QString, QList<DefaultLink>>& DefaultTexts() {
    static const QHash<QString, QList<DefaultLink>> texts = {
        {"WYS", {{"VATN"}, {"VAT"}, {"PRO"}, {"PAR"}, {"BUF"}, {"WZ"}, {"ZAK"}, {"ZLEC"}}},
        {"PRZ",
         {{"SP"},
          {"VZAK"},
          {"VWZ"},
          {"VPW"},
          {"VRW"},
          {"VMM"},
          {"VPZ"},
          {"VBUF"},
          {"VPLAT"},
          {"ZAP", "Harmonogram Zapłat"},
          {"OBR"}}},
        {"SYS",
         {{"UST"},
          {"SLO"},
          {"AKT"},
          {"ARC"},
          {"BU"},
          {"SYNC", "USB"},
          {"WYMDAPL", "Plikami"}}},
        {"ZAA",
         {{"VPOT"},
          {"POT", "Dodaj..."},
          {"VOFE"},
          {"VZLEC"},
          {"VZAS"},
          {"VZAZ"},
          {"ROZO"},
          {"SI"}}},
        {"ZAP", {{"VPOT"}, {"POT", "Dodaj..."}, {"VOFE"}, {"VZAS"}, {"ZAP", "Do Zapłaty"}}},
        {"KOM",
         {{"VKOM"},
          {"KOM", "Dodaj..."},
          {"VTOWK"},
          {"KLI", "Komitenci"},
          {"KLIN", "Dodaj..."},
          {"ETYTOW"},
          {"SI"}}},
    };
    return texts;
}

// One caption per code, whichever panel shows it. A default text that needs another wording brings
// its own, as "KLI" does in the "KOM" panel with "Komitenci".
const QHash<QString, QString>& Captions() {
    static const QHash<QString, QString> captions = {
        // issuing
        {"VAT", "Fakturę VAT"},
        {"VATN", "Fakturę VAT ( Łatwo )"},
        {"PAR", "Paragon"},
        {"RAC", "Rachunek"},
        {"PRO", "Fakturę Pro-Forma"},
        {"EXP", "Faktura Exportowa  (WDT)"},
        {"VZA", "Faktura Zaliczkowa"},
        {"SPZAL", "Faktura Końcowa"},
        {"RMA", "Faktura VAT Marża"},
        {"VMP", "VAT MP"},
        {"BUF", "Rezerwacja"},
        {"ZAK", "Zakup"},
        {"WZ", "Dowód WZ"},
        {"MM", "Dowód MM"},
        {"PW", "Dowód PW"},
        {"RW", "Dowód RW"},
        {"OFE", "Oferta dla odbiorcy"},
        {"ZAS", "Zamówienie od odbiorcy"},
        {"ZAZ", "Zamówienie do dostawcy"},
        {"ZLEC", "Zlecenie serwisowe"},
        {"ZLECTRANS", "Zlecenie transportowe"},
        {"POT", "Dodaj Potrzebę"},
        {"PLAN", "Zaplanuj Kontakt"},
        {"WIZ", "Zapisz Kontakt nieplanowany"},
        // browsing
        {"SP", "Faktury Sprzedaży"},
        {"VZAK", "Faktury Zakupów"},
        {"VWZ", "WZ"},
        {"VMM", "MM"},
        {"VRW", "RW"},
        {"VPW", "PW"},
        {"VPZ", "PZ"},
        {"VBUF", "Rezerwacje"},
        {"VPLAT", "Wpłaty"},
        {"OBR", "Analizuj obroty"},
        {"VZLEC", "Zlecenia"},
        {"VZLECTRANS", "Zlecenia transportowe"},
        {"ZAP", "Harmonogram zapłat"},
        // system
        {"UST", "Ustawienia programu"},
        {"SLO", "Słowniki  (j.m., banki)"},
        {"AKT", "Aktualizuj program"},
        {"ARC", "Archiwum"},
        {"BU", "Dodaj Przypomnienie"},
        {"SYNC", "Synchronizacja danych"},
        {"WYMDAPL", "Plikami"},
        // advanced
        {"VPOT", "Potrzeby klientów"},
        {"VOFE", "Oferty"},
        {"VZAS", "Zamówienia od odbiorców"},
        {"VZAZ", "Zamówienia do dostawców"},
        {"ROZO", "Rozrachunki z odbiorcami"},
        {"ROZD", "Rozrachunki z Dostawcami"},
        {"SI", "Sklep internetowy"},
        // consignment
        {"VKOM", "Umowy komisowe"},
        {"KOM", "Dodaj..."},
        {"VTOWK", "Kartoteka komisu"},
        {"KLI", "Klienci (  placówki )"},
        {"KLIN", "Dodaj..."},
        {"ETYTOW", "Etykiety"},
    };
    return captions;
}

// Kept apart from Captions because the same tag can mean something else on the toolbar: "ZAK" is
// "Zakupy" here and "Zakup" as a link.
const QHash<QString, QString>& ToolbarCaptions() {
    static const QHash<QString, QString> captions = {
        {"PUL", "Pulpit"},      {"WYS", "Wystaw"},         {"PRZ", "Przeglądaj"},
        {"ZAK", "Zakupy"},      {"OFE", "Oferty"},         {"ZLE", "Zlecenia"},
        {"DOW", "Dowody magazynowe"}, {"FAK", "Faktury"},  {"KAR", "Kartoteka towarów"},
        {"KLI", "Klienci"},     {"KAS", "Kasa"},           {"NAR", "Narzędzia"},
        {"ANA", "Analizy"},     {"FIR", "Dane firmy i ulubione"},
        {"WYG", "Zmiana wyglądu pulpitu"}, {"MEN", "Menu główne"},
    };
    return captions;
}

const QHash<QString, QString>& PanelCaptions() {
    static const QHash<QString, QString> captions = {
        {"WYS", "Wystaw"}, {"PRZ", "Przeglądaj"}, {"SYS", "System"}, {"ZAA", "Zaawansowane"}};
    return captions;
}

}  // namespace

// ---- Panels ------------------------------------------------------------------------------------

const QStringList& TFdos::PanelTags() {
    // The order is that of the columns in the dialog and of the parts in STARTV. A tag added here
    // also needs entries in PanelCaptions, PanelItems and DefaultTexts.
    static const QStringList tags = {"WYS", "PRZ", "SYS", "ZAA"};
    return tags;
}

const QStringList& TFdos::ToolbarTags() {
    static const QStringList tags = {"PUL", "WYS", "PRZ", "ZAK", "OFE", "ZLE", "DOW", "FAK",
                                     "KAR", "KLI", "KAS", "NAR", "ANA", "FIR", "WYG", "MEN"};
    return tags;
}

// The links that can be ticked for a panel. Their order is also the order on the desktop, since
// DesktopPanelHtml walks this list and not the stored text.
const QStringList& TFdos::PanelItems(const QString& panelTag) {
    static const QHash<QString, QStringList> items = {
        {"WYS", {"VAT",  "VATN", "PAR", "RAC", "PRO", "EXP", "VZA",   "SPZAL",
                 "RMA",  "VMP",  "BUF", "ZAK", "WZ",  "MM",  "PW",    "RW",
                 "OFE",  "ZAS",  "ZAZ", "ZLEC", "ZLECTRANS", "POT", "PLAN", "WIZ"}},
        {"PRZ",
         {"SP", "VZAK", "VWZ", "VMM", "VRW", "VPW", "VBUF", "VPLAT", "OBR", "VZLEC",
          "VZLECTRANS"}},
        {"SYS", {"UST", "SLO", "AKT", "ARC", "BU", "SYNC", "WYMDAPL"}},
        {"ZAA", {"VPOT", "VOFE", "VZAS", "VZAZ", "ROZO", "ROZD", "VZLEC", "SI"}},
        {"ZAP", {"VPOT", "VOFE", "VZAS", "VZAZ", "ROZO", "ROZD", "SI"}},
        {"KOM", {"VPOT", "VOFE", "VZLEC", "VZAS", "VZAZ", "ROZO", "ROZD", "SI"}},
    };
    // A reference is returned, so an unknown tag needs an empty list that outlives the call.
    static const QStringList none;
    const auto it = items.constFind(panelTag);
    return it == items.constEnd() ? none : *it;
}

// A code without a caption is shown as the code itself, so a missing entry stays visible.
QString TFdos::ItemCaption(const QString& code) { return Captions().value(code, code); }

// An empty or blank items text means the default layout. Otherwise only codes flagged "T" appear:
// for "PRZ" with "SP" alone flagged, the result is <BR>, the link "Faktury Sprzedaży" and another
// <BR>. A layout with every flag off isn't an empty text, so it gives a panel without links and
// not the default one.
QString TFdos::DesktopPanelHtml(const QString& panelTag, const QString& items) {
    QString html = "<BR>";
    if (items.trimmed().isEmpty()) {
        for (const DefaultLink& l : DefaultTexts().value(panelTag)) {
            const QString code = QString::fromLatin1(l.code);
            html += HtmlLink(code, l.caption ? QString::fromUtf8(l.caption) : ItemCaption(code)) +
                    "<BR>";
        }
        return html;
    }
    for (const QString& code : PanelItems(panelTag))
        if (GetTagValue(items, code) == "T") html += HtmlLink(code, ItemCaption(code)) + "<BR>";
    return html;
}

// The kind of widget is found at run time: a QLabel gets its text, a widget with an "html"
// property gets that, and any other gets "text". A null panel is skipped.
void TFdos::FillDesktopPanel(const QString& panelTag, const QString& items, QWidget* panel) const {
    if (!panel) return;
    const QString html = DesktopPanelHtml(panelTag, items);
    if (auto* label = qobject_cast<QLabel*>(panel))
        label->setText(html);
    else if (panel->metaObject()->indexOfProperty("html") >= 0)
        panel->setProperty("html", html);
    else
        panel->setProperty("text", html);
}

// ---- The dialog --------------------------------------------------------------------------------

TFdos::TFdos(QWidget* parent) : TEntryDialog(parent) {
    // The rows and boxes are built once here; FormShow only sets their state. It finds them again
    // by tag through CBdomyslny, LVpanel and CBprzycisk.
    SetTitle("Dostosuj");
    resize(900, 600);

    RBfirma = AddRow({}, new QRadioButton("Dla wszystkich użytkowników firmy"));
    RBfirma->setObjectName("RBfirma");
    RBuzyt = AddRow({}, new QRadioButton("Tylko dla mnie"));
    RBuzyt->setObjectName("RBuzyt");
    RBfirma->setChecked(true);

    AddPage("Panele pulpitu");
    auto* panels = new QWidget;
    auto* row = new QHBoxLayout(panels);
    row->setContentsMargins(0, 0, 0, 0);
    for (const QString& tag : PanelTags()) {
        auto* box = new QGroupBox(PanelCaptions().value(tag), panels);
        auto* col = new QVBoxLayout(box);
        auto* def = new QCheckBox("Domyślny układ panelu", box);
        def->setObjectName("CBdomyslny" + tag);
        auto* list = new QListWidget(box);
        list->setObjectName("LV" + tag);
        for (const QString& code : PanelItems(tag)) {
            auto* item = new QListWidgetItem(ItemCaption(code), list);
            // The code travels with the row, so reading the ticks back doesn't depend on the
            // caption.
            item->setData(Qt::UserRole, code);
            // Without the selectable flag a row can be ticked but not highlighted.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            // Qt draws the check box only once a check state has been set.
            item->setCheckState(Qt::Unchecked);
        }
        // A panel on the default layout ignores its rows, so they are locked. The list is the
        // context object, which ends the connection when the list is destroyed.
        connect(def, &QCheckBox::toggled, list, [list](bool on) { list->setEnabled(!on); });
        col->addWidget(def);
        col->addWidget(list, 1);
        row->addWidget(box);
        CBdomyslny.insert(tag, def);
        LVpanel.insert(tag, list);
    }
    AddRow({}, panels);

    AddPage("Przyciski");
    for (const QString& tag : ToolbarTags()) {
        QCheckBox* b = AddCheckBox(ToolbarCaptions().value(tag));
        b->setObjectName("CB" + tag);
        CBprzycisk.insert(tag, b);
    }
    Pages->setCurrentIndex(0);
}

void TFdos::FormShow() {
    if (!dane) {
        CloseUnread("Nie otwarto żadnej firmy");
        return;
    }
    for (const QString& tag : PanelTags()) {
        const QString items = dane->Tag("STARTV", tag);
        const bool byDefault = items.trimmed().isEmpty();
        // Taking the ticks from the finished HTML covers both cases: a stored layout shows its own
        // links, and a default panel shows its default ones. Switching the default off therefore
        // starts from the default choice.
        const QStringList shown = LinkCodes(DesktopPanelHtml(tag, items));
        QListWidget* list = LVpanel.value(tag);
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            item->setCheckState(shown.contains(item->data(Qt::UserRole).toString())
                                    ? Qt::Checked
                                    : Qt::Unchecked);
        }
        CBdomyslny.value(tag)->setChecked(byDefault);
        // Set directly as well, because toggled isn't sent when the box already had this state.
        list->setEnabled(!byDefault);
    }
    // Only "N" hides a button, so a button with no stored flag counts as shown.
    for (const QString& tag : ToolbarTags())
        CBprzycisk.value(tag)->setChecked(dane->Tag("PRZYC", tag) != "N");

    TDataSet ds;
    // False when no user ID is known, the query fails or the row is missing; the query isn't run
    // at all for an empty ID. Saving for the user alone is then disabled below.
    userRowFound_ = !CurrentUserRecordId.isEmpty() &&
                    OpenQuery(ds, "SELECT Prawa FROM " + Tab("uzyt") + " WHERE ID = ?",
                              {CurrentUserRecordId}) &&
                    !ds.Eof();
    userRights_ = userRowFound_ ? ds.Str("Prawa") : QString();
    // Either of the two tags is enough to count as a layout of the user's own.
    userHasOwnCopy_ = !GetTagValue(userRights_, "STARTV").isEmpty() ||
                      !GetTagValue(userRights_, "PRZYC").isEmpty();
    RBuzyt->setText("Tylko dla użytkownika " + CurrentUserAlias);
    RBuzyt->setEnabled(userRowFound_);
    // The caption warns that saving for the firm also removes the user's own layout, which
    // SaveForFirm does.
    RBfirma->setText(userHasOwnCopy_ ? "Dla wszystkich użytkowników firmy (usuwa własny układ "
                                       "użytkownika " +
                                           CurrentUserAlias + ")"
                                     : QString("Dla wszystkich użytkowników firmy"));
    (userHasOwnCopy_ ? RBuzyt : RBfirma)->setChecked(true);
}

// A default panel gets an empty tag, which DesktopPanelHtml reads as the default. For the others a
// flag is made for each row, ticked or not, so that a panel with nothing ticked differs from a
// default one.
QString TFdos::StartvText() const {
    QString text;
    for (const QString& tag : PanelTags()) {
        QString items;
        if (!CBdomyslny.value(tag)->isChecked()) {
            const QListWidget* list = LVpanel.value(tag);
            for (int i = 0; i < list->count(); ++i)
                items += MakeFlagTag(list->item(i)->checkState() == Qt::Checked,
                                     list->item(i)->data(Qt::UserRole).toString());
        }
        text += MakeTag(items, tag);
    }
    return text;
}

QString TFdos::PrzycText() const {
    QString text;
    for (const QString& tag : ToolbarTags())
        text += MakeFlagTag(CBprzycisk.value(tag)->isChecked(), tag);
    return text;
}

// The user's row has to exist for a private save; in any other case the firm's layout is written.
// The dialog closes only after a successful save.
void TFdos::BzapClick() {
    if (!dane) return;
    const QString startv = StartvText(), przyc = PrzycText();
    const bool ok = RBuzyt->isChecked() && userRowFound_ ? SaveForUser(startv, przyc)
                                                         : SaveForFirm(startv, przyc);
    if (ok) CloseSaved();
}

// Writes both texts to the firm's settings and takes the user's own copy out of the rights text,
// all in one transaction, so a failure at any step leaves no half-changed layout. The members and
// the overrides in dane change only after the commit.
bool TFdos::SaveForFirm(const QString& startv, const QString& przyc) {
    // Works on a copy, so userRights_ still matches the stored text if the save fails.
    QString rights = userRights_;
    if (userHasOwnCopy_) {
        TakeTagValue(rights, "STARTV");
        TakeTagValue(rights, "PRZYC");
    }
    bool ok = false, noticed = false;
    {
        // tx lives only within this block, so the transaction is over before a notice waits for
        // the user and before the settings are read again.
        Transaction tx;
        ok = tx.Started();
        ok = ok && dane->SaveSettingMemo("STARTV", startv) && dane->SaveSettingMemo("PRZYC", przyc);
        // Marks a failure of SaveSettingMemo, for which no further notice is shown below. It is
        // taken before the user's row and the commit are tried, so a failure of those is still
        // reported.
        noticed = tx.Started() && !ok;
        // Exactly one changed row counts as success; 0 means that the user's row is gone, and the
        // firm's texts aren't committed either.
        if (ok && userHasOwnCopy_)
            ok = UpdateRowById("uzyt", {{"Prawa", rights}}, CurrentUserRecordId) == 1;
        ok = ok && tx.Commit();
    }
    if (!ok) {
        if (!noticed) ShowNotice("Nie zapisano wyglądu pulpitu\n\n" + LastExecError);
        // Brings the settings in memory back to what is stored after the failed attempt.
        dane->LoadSettings();
        return false;
    }
    if (userHasOwnCopy_) {
        userRights_ = rights;
        userHasOwnCopy_ = false;
        // Without clearing these, the session would go on holding the layout that was just removed
        // from the user's row.
        dane->SetUserSettingOverride("STARTV", {});
        dane->SetUserSettingOverride("PRZYC", {});
    }
    dane->LoadSettings();
    return true;
}

// Puts both texts into the user's rights text and writes it with a single update, so no
// transaction is needed. The firm's settings stay untouched.
bool TFdos::SaveForUser(const QString& startv, const QString& przyc) {
    const QString rights = AppendTag(AppendTag(userRights_, "STARTV", startv), "PRZYC", przyc);
    if (UpdateRowById("uzyt", {{"Prawa", rights}}, CurrentUserRecordId) != 1) {
        ShowNotice("Nie zapisano wyglądu pulpitu użytkownika " + CurrentUserAlias + "\n\n" +
                   LastExecError);
        return false;
    }
    // Reached only after the row was written. The overrides bring the new layout into the running
    // session without reading the settings again.
    userRights_ = rights;
    userHasOwnCopy_ = true;
    dane->SetUserSettingOverride("STARTV", startv);
    dane->SetUserSettingOverride("PRZYC", przyc);
    return true;
}

}  // namespace trovela
