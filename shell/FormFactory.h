#pragma once
// The form factory. Screens are not made at start-up: each form class has one program-wide form,
// made the first time somebody asks for it and kept for the rest of the run, so that its state
// (filters, sizes, last choices) survives between openings. Closing a form only hides it.
//
// The shell does not know the screens of the business folders. Each folder registers the creator
// of every form it owns, by class name, and everybody else reaches the form by that name:
//
//   // goods/GoodsForms.cpp: the folder's one registration routine, run by main at start-up
//   void RegisterGoodsForms() {
//       RegisterForm<TFtowar>();
//       RegisterForm<TFtowarAdd>();
//   }
//
//   // any folder
//   QDialog* card = EnsureFtowarAdd();
//   SetField(card, "OpenMode", "N");
//   if (ShowModal(card) == QDialog::Accepted) id = Field(card, "RecordID").toString();
//
// A form's public fields are Qt properties over plain members, so that its own folder uses them
// as members and the others through SetField / Field:
//
//   QString OpenMode;
//   Q_PROPERTY(QString OpenMode MEMBER OpenMode)
//
// and its public operations that other folders call are Q_INVOKABLE (CallMethod).
//
// Registering from a static object (TROVELA_REGISTER_FORM) works only in a source file that the
// program links for another reason: the folders are linked from one static library, and the
// linker drops an object file that nothing refers to, registrar and all. The registration
// routine called by main is the safe place.
#include <QDialog>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace trovela {

using FormCreator = std::function<QDialog*()>;

// The class name a form is registered and asked for under: the meta-object's class name without
// its namespace ("TFKontrah").
QString FormClassName(const QMetaObject& meta);

// Registers the creator of a form class. The meta-object, when given, lets the dispatcher check
// the fields and operations it uses (CheckCommandTable) without making the form. Registering a
// name again replaces its creator; a form already made stays.
void RegisterForm(const QString& className, FormCreator creator, const QMetaObject* meta = nullptr);
template <class T>
void RegisterForm() {
    RegisterForm(
        FormClassName(T::staticMetaObject), [] { return new T; }, &T::staticMetaObject);
}
// Forgets the creator (and destroys the form when made). For tests.
void UnregisterForm(const QString& className);

// True when the class has a creator: its screen exists in this build.
bool IsFormRegistered(const QString& className);
// The registered meta-object of the class, or nullptr.
const QMetaObject* RegisteredMetaObject(const QString& className);

// The form of the class, made on the first call (its constructor runs then) and the same form on
// every later call; nullptr when the class is not registered. A form gets its class name as
// object name when its constructor gave it none. The factory neither shows, fills nor frees it.
QDialog* EnsureForm(const QString& className);
template <class T>
T* EnsureForm() {
    return qobject_cast<T*>(EnsureForm(FormClassName(T::staticMetaObject)));
}
// The form variable: the form when it has been made, else nullptr. Never makes one.
QDialog* ExistingForm(const QString& className);
// Destroys every form made so far, the last made first (end of the run; tests). The creators
// stay registered.
void DestroyForms();

// The form classes of the program, in the order of their factory routines below.
const QStringList& FactoryFormClasses();
bool IsFactoryFormClass(const QString& className);

// Registers a creator when the program starts (see the note above on where it works).
struct FormRegistrar {
    FormRegistrar(const QString& className, FormCreator creator,
                  const QMetaObject* meta = nullptr) {
        RegisterForm(className, std::move(creator), meta);
    }
};
#define TROVELA_FORM_REGISTRAR_CAT2(a, b) a##b
#define TROVELA_FORM_REGISTRAR_CAT(a, b) TROVELA_FORM_REGISTRAR_CAT2(a, b)
#define TROVELA_REGISTER_FORM(Class)                                                            \
    static const ::trovela::FormRegistrar TROVELA_FORM_REGISTRAR_CAT(formRegistrar_, __LINE__)( \
        ::trovela::FormClassName(Class::staticMetaObject), [] { return new Class; },            \
        &Class::staticMetaObject)

// ---- Public fields and operations of a form ----------------------------------------------------

// True when the form declares the field as a property.
bool HasField(const QObject* form, const char* field);
// Sets a declared field (the value converted to its type); false, with a warning in the log,
// when the form has no such field or the value does not convert. Never adds a field.
bool SetField(QObject* form, const char* field, const QVariant& value);
// Sets a declared field to its type's empty value ("" for a text).
bool ClearField(QObject* form, const char* field);
// The field's value; an invalid QVariant when the form has no such field.
QVariant Field(const QObject* form, const char* field);
// True when the form offers the operation, without arguments or with one text argument.
bool HasMethod(const QMetaObject& meta, const char* method, bool withText);
// Calls a Q_INVOKABLE operation of the form without arguments; false when it has none of that
// name.
bool CallMethod(QObject* form, const char* method);
// The same with one text argument.
bool CallMethod(QObject* form, const char* method, const QString& text);

// ---- The factory routines ------------------------------------------------------------------

// One routine per form class, named Ensure + the class name without its leading "T"
// (EnsureFKontrah for TFKontrah); each answers EnsureForm of its class, as a QDialog, or as the
// form's own class for a caller that knows it (EnsureFKontrah<TFKontrah>()). A folder may offer
// a typed routine of the same name for its own forms (TFslowniki* EnsureFslowniki()); a plain
// call then takes that one. It must answer the factory's form (EnsureForm<TFslowniki>()).
// clang-format off
#define TROVELA_FACTORY_FORMS(X) \
    X(Fslowniki) X(FKontrah) X(FKontrahAdd) X(FKontrahN) X(FKontrahAddN) X(Ftowar) X(FtowarN) \
    X(FtowarAdd) X(FtowarAddN) X(Ffaktury) X(FfakturyN) X(FfakturyBu) X(FfakturyPro) \
    X(FfakturyRR) X(FfakturyEx) X(FNotaKor) X(FCyklF) X(FDowM) X(FwybKor) X(FNotaKorAdd) \
    X(FwybZal) X(FwybWZ) X(FwybRWZ) X(Farc) X(Fimp) X(Fimpo) X(Fexpo) X(FParam) X(FUzyt) \
    X(FNotat) X(FInf) X(FRejSp) X(FRejMarza) X(FRejSpRR) X(FRejSpWew) X(FRejZak) X(FRejZakWNT) \
    X(FRankKl) X(FRankSp) X(Fupdate) X(FSerDrukFakt) X(Fetykiety) X(FetykietyT) X(Fcennik) \
    X(Fcenniktow) X(FCyklFPoz) X(FkwAdd) X(FCyklFAdd) X(FKorPoz) X(FrfAdd) X(FakZap) X(FkbAdd) \
    X(FSlownikiAdd) X(FsvAdd) X(FmgAdd) X(FodsAdd) X(FdpAdd) X(Fbu) X(FbuAdd) X(FwybTow) \
    X(FCyklWyst) X(Fzak) X(FzakAdd) X(FzakPoz) X(FAnaliSP) X(Fplatn) X(FPlatnAdd) X(FPlatnBAdd) \
    X(FPlatnVAdd) X(FPlatnMAdd) X(FRapK) X(FRapB) X(FRapV) X(FRapM) X(FRoz) X(FRozD) X(FRapKAdd) \
    X(FRapBAdd) X(FkalOds) X(FfaktPDru) X(Fzams) X(FzamsAdd) X(Fzamz) X(FZamzAdd) X(FZamsPoz) \
    X(Fua2) X(Fwyb) X(FimpXL) X(FdWZ) X(FdWZAdd) X(FdRWZ) X(FkplAdd) X(FdKPL) X(FCen) X(FCenAdd) \
    X(FofAdd) X(FofPoz) X(FOferty) X(FfunSIEC) X(FDrukFakKontrah) X(FUzytAdd) X(FRejVKO) X(FUW) \
    X(FTeksty) X(Fprzelew) X(Fprzel) X(FkoStan) X(FRejPrac) X(FRejPracAdd) X(FfakturyMar) \
    X(FInw) X(FInwAdd) X(FWiz) X(FwizAdd) X(FplanAdd) X(Fplantyg) X(FRejVZA) X(FkontrahOs) \
    X(FRejSpEx) X(FPotrz) X(FPotrzAdd) X(Fpotencjal) X(FOsoby) X(FopcjeDef) X(Ffirmy) \
    X(FfirmyAdd) X(FfirmyAddN) X(FfaktAddL) X(FfaktAddK) X(FpozAdd) X(Fimpkar) X(Fprzet) \
    X(FprzetP) X(FprzetAdd) X(FprzetProd) X(FimpkarV) X(FaktAddP) X(FImport) X(FWFakt) X(Fwal) \
    X(Flogo) X(Fstopka) X(Fpan) X(FdMM) X(FdMMAdd) X(FdRW) X(FdRWAdd) X(FdPW) X(FdPWAdd) X(FdPZ) \
    X(FdPZAdd) X(FStart) X(FWSp) X(Flog) X(Fexfa) X(FexfaSymf) X(FWDan) X(FWFa) X(Fods) \
    X(Fobrot) X(FobrotCW) X(Fwezw) X(FwezwAdd) X(Fno) X(FNOAdd) X(FRejRycz) X(FfaktAddKZ) \
    X(FStanDz) X(FImpSymfTOWopcje) X(FExpSymfTOWopcje) X(FPSSklep) X(Fzuz) X(FSpRent) X(FSpCzas) \
    X(FfaktLat) X(FtowarSI) X(FtowarPS) X(Fgrd) X(FfaktWzor) X(FfunCopy) X(Frefa) X(FInfopyt) \
    X(FZapl) X(FanKlTow) X(Fsync) X(FsyncDef) X(FwybWysFa) X(Fdfs) X(Fmarginesy) X(Fdos) \
    X(Fkart) X(Fnarz) X(Fanal) X(Fkomis) X(Fumkom) X(FUmKomAdd) X(FAnalKGO) X(Fpa) X(FfiskMar) \
    X(FtowarK) X(FWyst) X(FwystVWE) X(Fwyco) X(FTowarAddK) X(FAnSpDz) X(FdokPZW) X(FKliNW) \
    X(Fzlec) X(FzlecAdd) X(FzlecPoz) X(Fwylog) X(FDrKart) X(FimpWP) X(FimpMIS) X(FimpSB) \
    X(FnarzBD) X(FnarzIM) X(FPozAddK) X(FRapVAdd) X(FaktNr) X(FTowarNW) X(Fdep) X(FdepAdd) \
    X(FopcSz) X(FanKlTowZa) X(FzlecT) X(FzlecTAdd) X(FzlecTFak) X(FzlecTWys) X(FbokAdd) X(Fbok) \
    X(FwybOZ) X(FwybzWZ) X(FDF) X(Fpodgl) X(FAnFreq) X(FzamsT) X(FfaktRoz) X(FfaktRozAdd) \
    X(FSpUtarg) X(FkontrahSub) X(FWys) X(Fsvzm) X(FKPiR) X(FKPiRAdd) X(FSN) X(FARM) X(FFaktZ) \
    X(FdNK) X(FdNKAdd) X(FTaxFAdd) X(FTaxF) X(Fulub)
// clang-format on

#define TROVELA_DECLARE_ENSURE(name)                                    \
    template <class T = QDialog>                                        \
    T* Ensure##name() {                                                 \
        return qobject_cast<T*>(EnsureForm(QStringLiteral("T" #name))); \
    }
TROVELA_FACTORY_FORMS(TROVELA_DECLARE_ENSURE)
#undef TROVELA_DECLARE_ENSURE

// TFdKPL has a second routine that shares its form.
template <class T = QDialog>
T* EnsureFdKPLSecond() {
    return EnsureFdKPL<T>();
}

}  // namespace trovela
